#!/usr/bin/env bash
# bench/idle_memory.sh [SECONDS]: starts the Release program with a fresh profile (under a
# virtual display when there is none), waits (5 s by default) and reports its resident
# memory and thread count. Goal: at most 40 MiB.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
wait=${1:-5}
exe="${QVX_EXE:-$top/build/release/app/QVX20}"
[ -x "$exe" ] || { echo "build the Release tree first (bash scripts/build release)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ] && [ -z "${QVX_IDLE_INNER:-}" ]; then
  exec env QVX_IDLE_INNER=1 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi
tmp=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$tmp"' EXIT
QVX20_PROFILE="$tmp/QVX20.ini" "$exe" >"$tmp/out.log" 2>&1 &
pid=$!
sleep "$wait"
if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended early:" >&2; cat "$tmp/out.log" >&2; exit 1; fi
rss_kb=$(awk '/^VmRSS:/{print $2}' "/proc/$pid/status")
threads=$(awk '/^Threads:/{print $2}' "/proc/$pid/status")
awk -v kb="$rss_kb" -v t="$threads" -v s="$wait" \
  'BEGIN{printf "idle after %d s: resident memory %.1f MiB, %d threads (goal: at most 40 MiB)\n", s, kb/1024, t}'
