#!/usr/bin/env bash
# Installs what is missing, checks the formatting, configures, builds and runs every test, then
# builds the core alone without the GUI and runs its tests.
#   scripts/test.sh          the default build (warnings are errors)
#   scripts/test.sh --asan   the same under AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
for arg in "$@"; do
  case "$arg" in
    --asan) preset=asan ;;
    -h|--help) sed -n '2,5p' "$0"; exit 0 ;;
    *) echo "test.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# Every source is as clang-format (.clang-format at the root) writes it; a difference fails here,
# before anything is built.
find src tests bench server \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
if [ "$preset" = asan ]; then
  # Qt and the system libraries leak by design at exit; report real errors only.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
ctest --preset "$preset" -j "$jobs"

# The core, its test support and its tests once more without the GUI, the print layer, the
# cloud service or the benchmarks: a widget include or link in the core fails here. ccache
# shares the objects with the build above, so this costs little.
cmake --preset core-only
cmake --build --preset core-only -j "$jobs"
ctest --preset core-only -j "$jobs"
