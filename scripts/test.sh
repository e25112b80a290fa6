#!/usr/bin/env bash
# Installs what is missing, checks the formatting, configures, builds and runs every test, then
# builds the core alone without the GUI and runs its tests.
#   scripts/test.sh          the default build (warnings are errors)
#   scripts/test.sh --asan   the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test.sh --fuzz   builds the libFuzzer targets (clang) and runs each for
#                            TARVO_FUZZ_SECONDS (20) on its seed corpus; any finding fails
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
for arg in "$@"; do
  case "$arg" in
    --asan) preset=asan ;;
    --fuzz) preset=fuzz ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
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
if [ "$preset" = fuzz ]; then
  # Each target in turn, its seeds from the repository and what it learns kept in the build
  # folder; a crash, a sanitizer report, a time-out or a broken promise (an abort) is a finding,
  # saved under build/fuzz/findings/<target>/ to be replayed with the target's executable.
  seconds="${TARVO_FUZZ_SECONDS:-20}"
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  failed=()
  while read -r name program; do
    [ -n "$name" ] || continue
    seeds="tests/fuzz/corpus/$name"
    learned="build/fuzz/corpus/$name"
    findings="build/fuzz/findings/$name"
    mkdir -p "$learned" "$findings"
    dict="tests/fuzz/$name.dict"
    [ -f "$dict" ] || dict="tests/fuzz/json.dict"
    echo "== fuzz $name: ${seconds}s, $(find "$seeds" -type f | wc -l) seeds"
    if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -dict="$dict" -artifact_prefix="$findings/" \
        "$learned" "$seeds" > "build/fuzz/$name.log" 2>&1; then
      tail -n 60 "build/fuzz/$name.log"
      failed+=("$name")
    else
      grep -E '^(Done|stat::number_of_executed_units)' "build/fuzz/$name.log" || true
    fi
  done < build/fuzz/fuzz_targets.txt
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "test.sh: fuzzing found faults in: ${failed[*]}" >&2
    exit 1
  fi
  exit 0
fi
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
