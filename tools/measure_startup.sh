#!/usr/bin/env bash
# Start-up of the whole program to its drawn journal list, at several list
# sizes: for each size it seeds a scratch data folder (one entry and one task
# per journal), then starts TallowMere under Xvfb RUNS times and takes the time
# from the process start to the first paint of the list (the program reports
# that paint when TALLOWMERE_LOG_FIRST_LIST_PAINT is set) and the resident
# memory two seconds after it. Prints the medians. Nothing is attached to the
# process.
# Usage: tools/measure_startup.sh [BUILD_DIR] [RUNS] [SIZES...]
#   defaults: build/rel, 5 runs, sizes 0 10000 100000
set -euo pipefail
build=${1:-build/rel}
runs=${2:-5}
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0 10000 100000)
bin="$build/host/tallowmere"
seed="$build/tools/seed_db"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "load before: $(uptime)"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start: prints "<ms to first list paint> <rss kB two seconds later>".
one_start() {
  local data=$1
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" TALLOWMERE_LOG_FIRST_LIST_PAINT=1 \
    xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
    bin=$1; data=$2; log=$3
    start=$(date +%s%6N)
    "$bin" --data-dir "$data" 2>"$log" & pid=$!
    for _ in $(seq 1 600); do
      grep -q "^first list paint:" "$log" && break
      sleep 0.05
    done
    sleep 2
    rss=$(awk "/^VmRSS/ {print \$2}" /proc/$pid/status)
    kill -TERM $pid; wait $pid || true
    painted=$(awk "/^first list paint:/ {print \$4; exit}" "$log")
    [ -n "$painted" ] || { echo "no list paint reported" >&2; cat "$log" >&2; exit 1; }
    echo "$(( (painted - start) / 1000 )) $rss"
  ' _ "$bin" "$data" "$scratch/log.txt"
}

for n in "${sizes[@]}"; do
  data="$scratch/data-$n"
  mkdir -p "$data/databases"
  "$seed" "$data/databases/Tallowmere.db" "$n" 1 1 >/dev/null
  times=()
  rsses=()
  for ((i = 1; i <= runs; i++)); do
    read -r ms rss <<<"$(one_start "$data")"
    times+=("$ms")
    rsses+=("$rss")
  done
  printf '%7d journals: first list paint %s ms (runs: %s), rss %s kB (median of %d)\n' "$n" \
    "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}" \
    "$(printf '%s\n' "${rsses[@]}" | median)" "$runs"
done
echo "load after: $(uptime)"
