#!/usr/bin/env bash
# Builds Tarvo POS and starts it, together with the reference cloud service on 127.0.0.1 and a
# demo account.
#   scripts/run.sh [--xvfb] [--demo-data] [program options...]
# --demo-data first puts the demo account's 30 products, members and suppliers into the local
# database (rows already there are kept).
# Environment: TARVO_DEMO_PASSWORD sets the demo accounts' password (else a random one is
# printed), TARVO_CLOUD_URL points the program at another cloud service instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

use_xvfb=0
demo_data=0
args=()
for arg in "$@"; do
  case "$arg" in
    --xvfb) use_xvfb=1 ;;
    --demo-data) demo_data=1 ;;
    *) args+=("$arg") ;;
  esac
done

bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null
cmake --build --preset default --target tarvo-pos tarvo-cloud -j "$(nproc 2>/dev/null || echo 2)"

app="$root/build/default/src/app/tarvo-pos"
cloud="$root/build/default/server/tarvo-cloud"

if [ "$demo_data" -eq 1 ]; then
  bash scripts/load_demo_data.sh "$app" "$cloud"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$use_xvfb" -eq 0 ]; then
  echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  if [ -t 0 ]; then
    read -r -p "Start the program under a virtual display with xvfb-run? [Y/n] " answer
    case "${answer:-y}" in
      [Yy]*) use_xvfb=1 ;;
      *) echo "run.sh: not started." >&2; exit 1 ;;
    esac
  else
    echo "run.sh: start it under a virtual display with: scripts/run.sh --xvfb" >&2
    exit 1
  fi
fi

cloud_pid=""
cleanup() {
  if [ -n "$cloud_pid" ]; then
    kill "$cloud_pid" 2>/dev/null || true
    wait "$cloud_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT INT TERM

server_args=()
if [ -n "${TARVO_CLOUD_URL:-}" ]; then
  echo "run.sh: using the cloud service at $TARVO_CLOUD_URL"
else
    data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Tarvo POS"
    mkdir -p "$data_dir"
    log="$data_dir/tarvo-cloud.log"
    "$cloud" --db "$data_dir/tarvo-cloud-demo.db" --port 0 --demo >"$log" 2>&1 &
    cloud_pid=$!
    origin=""
    for _ in $(seq 1 100); do
      origin=$(sed -n 's/^tarvo-cloud listening on \(.*\)$/\1/p' "$log" | head -n 1)
      [ -n "$origin" ] && break
      if ! kill -0 "$cloud_pid" 2>/dev/null; then
        echo "run.sh: the cloud service did not start; its log:" >&2
        cat "$log" >&2
        exit 1
      fi
      sleep 0.1
    done
    if [ -z "$origin" ]; then
      echo "run.sh: the cloud service did not report its address; log: $log" >&2
      exit 1
    fi
    grep -v '^tarvo-cloud listening' "$log" || true
    echo "run.sh: cloud service at $origin (log: $log)"
    server_args=(--server "$origin")
fi

status=0
if [ "$use_xvfb" -eq 1 ]; then
  xvfb-run -a -s "-screen 0 1366x768x24" "$app" "${server_args[@]}" "${args[@]}" || status=$?
else
  "$app" "${server_args[@]}" "${args[@]}" || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "run.sh: Tarvo POS exited with status $status" >&2
fi
exit "$status"
