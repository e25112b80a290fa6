#!/usr/bin/env bash
# Saves a PNG of every page and of the dialogs that matter into OUTDIR: tarvo-cloud --demo on a
# free port of 127.0.0.1, the program on the offscreen platform with the demo catalogue in a
# throw-away database, logged in once as the owner (demo@tarvo.local) and once as the cashier
# (kasir@tarvo.local).
#   scripts/screenshots.sh OUTDIR
set -euo pipefail
if [ "$#" -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
mkdir -p "$1"
outdir=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null
cmake --build --preset default --target screenshot_tour tarvo-cloud -j "$(nproc 2>/dev/null || echo 2)"

QT_QPA_PLATFORM=offscreen TARVO_TEST_OUTPUT="$outdir" \
  build/default/tests/integration/screenshot_tour
echo "screenshots.sh: $(find "$outdir" -maxdepth 1 -name '*.png' | wc -l) pictures in $outdir"
