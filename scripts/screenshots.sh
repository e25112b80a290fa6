#!/usr/bin/env bash
# Pictures of the program: tarvo-cloud --demo on a free port of 127.0.0.1, the program on the
# offscreen platform with the demo shop (its catalogue, members, suppliers and a month of trade)
# in a throw-away database, logged in once as the owner (demo@tarvo.local) and once as the
# cashier (kasir@tarvo.local). Every page and the dialogs that matter go to OUTDIR (default
# build/default/screenshots); the README's pictures are refreshed in docs/screenshots/,
# squeezed with pngquant.
#   scripts/screenshots.sh [OUTDIR]
set -euo pipefail
if [ "$#" -gt 1 ]; then
  echo "usage: $0 [OUTDIR]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
root=$(pwd)
outdir=${1:-build/default/screenshots}
mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)

bash scripts/setup.sh pngquant
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null
cmake --build --preset default --target screenshot_tour tarvo-cloud -j "$(nproc 2>/dev/null || echo 2)"

rm -rf "$outdir/readme"
QT_QPA_PLATFORM=offscreen TARVO_TEST_OUTPUT="$outdir" \
  build/default/tests/integration/screenshot_tour
echo "screenshots.sh: $(find "$outdir" -maxdepth 1 -name '*.png' | wc -l) pictures in $outdir"

# The README's pictures: a palette of 256 colours is plenty for flat screens and keeps each
# file small enough for a repository.
docs="$root/docs/screenshots"
mkdir -p "$docs"
rm -f "$docs"/*.png
for picture in "$outdir"/readme/*.png; do
  name=$(basename "$picture")
  pngquant --quality 70-95 --speed 1 --strip --force --output "$docs/$name" -- "$picture"
done
for picture in "$docs"/*.png; do
  size=$(stat -c %s "$picture")
  if [ "$size" -gt 300000 ]; then
    echo "screenshots.sh: $picture is $size bytes, more than the README should carry" >&2
    exit 1
  fi
done
echo "screenshots.sh: $(find "$docs" -maxdepth 1 -name '*.png' | wc -l) README pictures in $docs"
