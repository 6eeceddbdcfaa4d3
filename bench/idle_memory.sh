#!/usr/bin/env bash
# bench/idle_memory.sh [--runs N] [--compare] [SECONDS]: starts the Release program with a
# fresh profile (under a virtual display when there is none), waits (5 s by default) and
# reports its resident memory and thread count; with --runs, N runs and their median.
# --compare measures bench/bare_window (a bare Qt main window with an MDI area, a menu and a
# toolbar) the same way and breaks both down from /proc/PID/smaps: heap, malloc arenas, thread
# stacks, other anonymous memory, window buffers shared with the X server, fonts, the
# executable and each library (resident and private dirty). Goal: at most 40 MiB.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=1 compare=0 wait=5
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --compare) compare=1; shift ;;
    *) wait=$1; shift ;;
  esac
done
exe="${QVX_EXE:-$top/build/release/app/QVX20}"
bare="${QVX_BARE_EXE:-$top/build/release/bench/bare_window}"
[ -x "$exe" ] || { echo "build the Release tree first (bash scripts/build release)" >&2; exit 2; }
[ "$compare" = 0 ] || [ -x "$bare" ] || { echo "bench/bare_window is not built" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ] && [ -z "${QVX_IDLE_INNER:-}" ]; then
  exec env QVX_IDLE_INNER=1 xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" --runs "$runs" \
    $([ "$compare" = 1 ] && echo --compare) "$wait"
fi
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

# measure EXE TAG: runs EXE for $wait seconds; sets kb and threads to its resident KiB and
# thread count and keeps its smaps and its threads' stack pointers in $tmp/TAG.*
measure() {
  local prog=$1 tag=$2
  QVX20_PROFILE="$tmp/$tag.ini" "$prog" >"$tmp/$tag.log" 2>&1 &
  pid=$!
  sleep "$wait"
  if ! kill -0 "$pid" 2>/dev/null; then echo "$prog ended early:" >&2; cat "$tmp/$tag.log" >&2; exit 1; fi
  cat "/proc/$pid/smaps" >"$tmp/$tag.smaps"
  : >"$tmp/$tag.sp"
  for t in /proc/"$pid"/task/*; do
    read -r -a sc <"$t/syscall" 2>/dev/null || continue
    [ "${#sc[@]}" -ge 8 ] && echo "${sc[7]}" >>"$tmp/$tag.sp"
  done
  read -r kb threads < <(awk '/^VmRSS:/{r=$2} /^Threads:/{t=$2} END{print r, t}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  rm -f "$tmp/$tag.ini"
}

median() { sort -n | awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# classify TAG: one line per mapping with resident memory: KIND NAME RSS PRIVATE_DIRTY (KiB).
classify() {
  local tag=$1 start end name rss pd kind sp
  local -a sps=()
  mapfile -t sps <"$tmp/$tag.sp"
  awk '/^[0-9a-f]+-[0-9a-f]+ /{if (n) print a, b, nm, r, d; split($1, x, "-"); a=x[1]; b=x[2]; n=1;
         nm=(NF>=6)?$6:"-"; for(i=7;i<=NF;i++) nm=nm"_"$i; r=0; d=0; next}
       /^Rss:/{r=$2} /^Private_Dirty:/{d=$2} END{if (n) print a, b, nm, r, d}' "$tmp/$tag.smaps" |
  while read -r start end name rss pd; do
    [ "$rss" -gt 0 ] || continue
    case "$name" in
      "[heap]") kind=heap ;;
      "[stack]") kind=stacks ;;
      -)
        kind=anonymous
        for sp in "${sps[@]}"; do
          if (( 16#$start <= sp && sp < 16#$end )); then kind=stacks; break; fi
        done
        # A thread's malloc arena starts on a 64 MiB boundary.
        [ "$kind" = anonymous ] && (( (16#$start & 0x3ffffff) == 0 )) && kind=arenas
        ;;
      /memfd:*|/SYSV*|/dev/shm/*) kind=window-buffers ;;
      *.ttf|*.otf|*.ttc|*.pfb|*.pfa|*.cache-*) kind=fonts ;;
      "$exe"|"$bare") kind=executable ;;
      *.so|*.so.*) kind=libraries ;;
      *) kind=other-files ;;
    esac
    echo "$kind $name $rss $pd"
  done >"$tmp/$tag.kinds"
}

breakdown() {
  classify qvx
  classify bare
  echo
  echo "breakdown (KiB): resident and private dirty of the program, of the bare window, and the difference"
  awk 'FNR==1{f++} {k=$1; if (f==1) {r1[k]+=$3; d1[k]+=$4} else {r2[k]+=$3; d2[k]+=$4}; seen[k]=1}
       END{printf "  %-16s %9s %9s %9s %9s %9s\n", "", "program", "dirty", "bare", "dirty", "more";
           n=split("heap arenas stacks anonymous window-buffers fonts executable libraries other-files", o, " ");
           for (i=1;i<=n;i++) {k=o[i]; printf "  %-16s %9d %9d %9d %9d %+9d\n", k, r1[k], d1[k], r2[k], d2[k], r1[k]-r2[k];
             t1+=r1[k]; t2+=r2[k]; e1+=d1[k]; e2+=d2[k]}
           printf "  %-16s %9d %9d %9d %9d %+9d\n", "total", t1, e1, t2, e2, t1-t2}' "$tmp/qvx.kinds" "$tmp/bare.kinds"
  echo
  echo "files the program holds more of than the bare window (${QVX_IDLE_MIN_KB:-64} KiB or more; KiB; * = not mapped by the bare window)"
  awk -v min="${QVX_IDLE_MIN_KB:-64}" 'FNR==1{f++} $1=="heap"||$1=="arenas"||$1=="stacks"||$1=="anonymous"{next}
       {n=$2; sub(/.*\//, "", n); if (f==1) {r1[n]+=$3; d1[n]+=$4} else r2[n]+=$3; seen[n]=1}
       END{for (n in seen) if (r1[n]-r2[n] >= min) printf "  %9d %9d %9d %+9d %s%s\n", r1[n], d1[n], r2[n], r1[n]-r2[n], n, (n in r2) ? "" : " *"}' \
    "$tmp/qvx.kinds" "$tmp/bare.kinds" | sort -k4 -rn
  printf "  %9s %9s %9s %9s\n" program dirty bare more
}

: >"$tmp/qvx.runs"
: >"$tmp/bare.runs"
for ((i = 1; i <= runs; i++)); do
  measure "$exe" qvx
  echo "$kb" >>"$tmp/qvx.runs"
  awk -v kb="$kb" -v t="$threads" -v s="$wait" \
    'BEGIN{printf "idle after %d s: resident memory %.1f MiB, %d threads (goal: at most 40 MiB)\n", s, kb/1024, t}'
  if [ "$compare" = 1 ]; then
    measure "$bare" bare
    echo "$kb" >>"$tmp/bare.runs"
    awk -v kb="$kb" -v t="$threads" 'BEGIN{printf "  bare Qt window: %.1f MiB, %d threads\n", kb/1024, t}'
  fi
done
if [ "$runs" -gt 1 ]; then
  awk -v kb="$(median <"$tmp/qvx.runs")" -v n="$runs" 'BEGIN{printf "median of %d runs: %.1f MiB\n", n, kb/1024}'
  if [ "$compare" = 1 ]; then
    awk -v kb="$(median <"$tmp/bare.runs")" 'BEGIN{printf "  bare Qt window: %.1f MiB\n", kb/1024}'
  fi
fi
if [ "$compare" = 1 ]; then breakdown; fi
