#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it without installing it
# on this machine:
#   1. `cmake --install` into a temporary prefix puts the program, the service, the desktop
#      entry and the icon in their places;
#   2. cpack makes the .deb; its control fields and file list are what a Debian 12 system needs;
#   3. the .deb is unpacked into a throwaway root (dpkg -x) and its tarvo-pos --version and
#      tarvo-cloud --version run from there, without a display.
#   scripts/package.sh [BUILD_DIR]     (default build/default; the package lands in BUILD_DIR/package)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "package.sh: $build is not a configured build folder (cmake --preset default)" >&2
  exit 2
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package.sh: $*" >&2; exit 1; }
has() { grep -qxF -- "$2" <<<"$1" || fail "missing $2"; }

cmake --build "$build" --target tarvo-pos tarvo-cloud

# 1. The install tree.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort)
for file in ./bin/tarvo-pos ./bin/tarvo-cloud ./share/applications/tarvo-pos.desktop \
            ./share/icons/hicolor/scalable/apps/tarvo-pos.svg; do
  has "$installed" "$file"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/prefix/share/applications/tarvo-pos.desktop"
fi

# 2. The package.
mkdir -p "$build/package"
(cd "$build/package" && cpack --config ../CPackConfig.cmake -G DEB >/dev/null)
deb="$build/package/tarvo-pos_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package at $deb"
info=$(dpkg-deb --info "$deb")
grep -q '^ Package: tarvo-pos$' <<<"$info" || fail "package name:\n$info"
grep -q "^ Version: ${version}\$" <<<"$info" || fail "package version:\n$info"
depends=$(sed -n 's/^ Depends: //p' <<<"$info" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6sql6 \
               libqt6sql6-sqlite libqt6printsupport6 libqt6charts6 libqt6multimedia6 \
               libqt6svg6 libqt6keychain1 libsodium23 libsecret-1-0 fonts-liberation; do
  has "$depends" "$package"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/tarvo-pos ./usr/bin/tarvo-cloud ./usr/share/applications/tarvo-pos.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tarvo-pos.svg; do
  has "$contents" "$file"
done

# 3. The unpacked package runs (--version needs no display and no data folder).
dpkg -x "$deb" "$work/root"
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$work/home" \
         "$work/root/usr/bin/tarvo-pos" --version)
[ "$answer" = "Tarvo POS $version" ] || fail "tarvo-pos --version said: $answer"
answer=$("$work/root/usr/bin/tarvo-cloud" --version)
[ "$answer" = "tarvo-cloud $version" ] || fail "tarvo-cloud --version said: $answer"

echo "package.sh: $deb"
echo "$info" | sed -n 's/^ \(Depends\|Installed-Size\):/\1:/p'
