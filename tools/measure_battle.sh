#!/usr/bin/env bash
# Measures what the running battle costs: starts TallowMere under Xvfb with a
# scratch data folder, lets it settle, then over SECONDS reports CPU use, bytes
# written, fsync calls and resident memory at the start and end.
# Usage: tools/measure_battle.sh [BINARY] [SECONDS]
set -euo pipefail
bin=${1:-build/rel/host/tallowmere}
secs=${2:-60}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  bin=$1; secs=$2
  "$bin" & pid=$!
  sleep 5
  hz=$(getconf CLK_TCK)
  cpu() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
  wbytes() { awk "/^write_bytes/ {print \$2}" /proc/$pid/io; }
  wchar() { awk "/^wchar/ {print \$2}" /proc/$pid/io; }
  rss() { awk "/^VmRSS/ {print \$2}" /proc/$pid/status; }
  c0=$(cpu); w0=$(wbytes); x0=$(wchar); r0=$(rss); t0=$(date +%s.%N)
  strace -f -c -e trace=fsync,fdatasync -p $pid -o "$HOME/strace.txt" & spid=$!
  sleep "$secs"
  kill -INT $spid; wait $spid 2>/dev/null || true
  c1=$(cpu); w1=$(wbytes); x1=$(wchar); r1=$(rss); t1=$(date +%s.%N)
  kill -TERM $pid; wait $pid
  awk -v c0=$c0 -v c1=$c1 -v hz=$hz -v t0=$t0 -v t1=$t1 -v w0=$w0 -v w1=$w1 -v x0=$x0 -v x1=$x1 -v r0=$r0 -v r1=$r1 "BEGIN {
    el = t1 - t0;
    printf \"seconds measured: %.1f\\n\", el;
    printf \"cpu: %.2f %% of one core\\n\", 100 * (c1 - c0) / hz / el;
    printf \"written to storage: %.0f bytes per minute\\n\", (w1 - w0) * 60 / el;
    printf \"passed to write calls: %.0f bytes per minute\\n\", (x1 - x0) * 60 / el;
    printf \"rss: %d kB at start, %d kB at end\\n\", r0, r1 }"
  echo "fsync/fdatasync calls during the run:"; grep -E "fsync|fdatasync|total" "$HOME/strace.txt" || echo "none"
' _ "$bin" "$secs"
