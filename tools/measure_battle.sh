#!/usr/bin/env bash
# Measures what the running battle costs: starts TallowMere under Xvfb with a
# scratch data folder, lets it settle, then over SECONDS reports CPU use, bytes
# written and resident memory, with nothing attached to the process. RUNS such
# passes are made (each a fresh start) and the median CPU figure is given.
# Unless FSYNC=0, one more pass counts fsync calls under strace; a tracer slows
# every system call, so that pass reports no CPU figure.
# The X server's own CPU use over the same time is given beside it.
# WM=openbox runs that window manager in the session; COVER=1 puts a window
# over the whole screen once the program has settled, and DESKTOP=1 (needs a
# window manager) switches to another virtual desktop instead.
# Usage: [WM=openbox] [COVER=1|DESKTOP=1] tools/measure_battle.sh [BINARY] [SECONDS] [RUNS]
set -euo pipefail
bin=${1:-build/rel/host/tallowmere}
secs=${2:-60}
runs=${3:-3}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "load before: $(uptime)"

# One pass: prints "cpu_percent write_bytes_per_min wchar_per_min rss_start_kb rss_end_kb x_cpu_percent".
one_pass() {
  local home=$1 trace=$2
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    WM="${WM:-}" COVER="${COVER:-}" DESKTOP="${DESKTOP:-}" \
    xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
    bin=$1; secs=$2; trace=$3
    xpid=$(pgrep -n -f "^Xvfb $DISPLAY ")
    helpers=()
    if [ -n "$WM" ]; then
      "$WM" >/dev/null 2>&1 & helpers+=($!)
      sleep 1
    fi
    "$bin" & pid=$!
    sleep 5
    if [ "$COVER" = 1 ]; then
      xlogo -geometry 1400x900+0+0 & helpers+=($!)
      sleep 1
    fi
    if [ "$DESKTOP" = 1 ]; then
      xdotool set_num_desktops 2; xdotool set_desktop 1
      sleep 1
    fi
    hz=$(getconf CLK_TCK)
    cpu() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
    xcpu() { awk "{print \$14 + \$15}" /proc/$xpid/stat; }
    wbytes() { awk "/^write_bytes/ {print \$2}" /proc/$pid/io; }
    wchar() { awk "/^wchar/ {print \$2}" /proc/$pid/io; }
    rss() { awk "/^VmRSS/ {print \$2}" /proc/$pid/status; }
    if [ "$trace" = 1 ]; then
      strace -f -c -e trace=fsync,fdatasync -p $pid -o "$HOME/strace.txt" & spid=$!
      sleep "$secs"
      kill -INT $spid; wait $spid 2>/dev/null || true
      kill -TERM $pid; wait $pid
      for h in "${helpers[@]}"; do kill $h 2>/dev/null || true; done
      grep -E "fsync|fdatasync|total" "$HOME/strace.txt" || echo "none"
      exit 0
    fi
    c0=$(cpu); w0=$(wbytes); x0=$(wchar); r0=$(rss); s0=$(xcpu); t0=$(date +%s.%N)
    sleep "$secs"
    c1=$(cpu); w1=$(wbytes); x1=$(wchar); r1=$(rss); s1=$(xcpu); t1=$(date +%s.%N)
    kill -TERM $pid; wait $pid
    for h in "${helpers[@]}"; do kill $h 2>/dev/null || true; done
    awk -v c0=$c0 -v c1=$c1 -v hz=$hz -v t0=$t0 -v t1=$t1 -v w0=$w0 -v w1=$w1 \
        -v x0=$x0 -v x1=$x1 -v r0=$r0 -v r1=$r1 -v s0=$s0 -v s1=$s1 "BEGIN {
      el = t1 - t0;
      printf \"%.3f %.0f %.0f %d %d %.3f\\n\", 100 * (c1 - c0) / hz / el, (w1 - w0) * 60 / el,
             (x1 - x0) * 60 / el, r0, r1, 100 * (s1 - s0) / hz / el }"
  ' _ "$bin" "$secs" "$trace"
}

results=()
for ((i = 1; i <= runs; i++)); do
  home="$scratch/run$i"
  mkdir -p "$home"
  line=$(one_pass "$home" 0)
  results+=("$line")
  read -r c w x r0 r1 xc <<<"$line"
  printf 'run %d: cpu %.2f %% of one core (X server %.2f %%), %s bytes/min written to storage, %s bytes/min to write calls, rss %s -> %s kB\n' \
    "$i" "$c" "$xc" "$w" "$x" "$r0" "$r1"
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mc=$(printf '%s\n' "${results[@]}" | awk '{print $1}' | median)
mw=$(printf '%s\n' "${results[@]}" | awk '{print $2}' | median)
mx=$(printf '%s\n' "${results[@]}" | awk '{print $6}' | median)
printf 'median of %d runs over %s s: cpu %.2f %% of one core (X server %.2f %%), %.0f bytes/min written to storage\n' \
  "$runs" "$secs" "$mc" "$mx" "$mw"

if [ "${FSYNC:-1}" != 0 ]; then
  mkdir -p "$scratch/trace"
  echo "fsync/fdatasync calls over $secs s (separate pass under strace):"
  one_pass "$scratch/trace" 1
fi
echo "load after: $(uptime)"
