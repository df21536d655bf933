#!/usr/bin/env bash
# Crash test, run by hand: starts TallowMere under Xvfb on one scratch data
# folder RUNS times (100 by default), kills it with SIGKILL at a random moment
# of the battle, and checks the database after each kill with check_store:
# integrity_check must say ok, the saved game must read, and the last commit
# must be no older than 100 ms at the kill.
# Usage: tools/crash_test.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build/rel}
runs=${2:-100}
bin=$(realpath "$build/host/tallowmere")
check=$(realpath "$build/tools/check_store")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
db="$scratch/data/TallowMere/TallowMere/databases/Tallowmere.db"
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  bin=$1; check=$2; db=$3; runs=$4
  now() { date +%s.%N; }
  older() { awk -v a="$1" -v b="$2" "BEGIN { exit !(a < b) }"; }
  failures=0; worst=0
  for i in $(seq 1 "$runs"); do
    started=$(now)
    "$bin" 2>>"$HOME/stderr.txt" & pid=$!
    # Wait for this run to save: the log is written after its start.
    for _ in $(seq 1 300); do
      if [ -f "$db-wal" ] && older "$started" "$(stat -c %.9Y "$db-wal")"; then break; fi
      sleep 0.1
    done
    sleep "$(awk -v r=$RANDOM "BEGIN { printf \"%.3f\", 0.1 + 2.9 * r / 32767 }")"
    kill -9 "$pid"; killed=$(now)
    wait "$pid" 2>/dev/null || true
    line=$("$check" "$db" "$killed") || failures=$((failures + 1))
    age=$(sed -n "s/.*last commit \([-0-9]*\) ms.*/\1/p" <<<"$line")
    if [ -z "$age" ] || [ "$age" -gt 100 ]; then failures=$((failures + 1)); line="$line  <-- TOO OLD"; fi
    [ -n "$age" ] && [ "$age" -gt "$worst" ] && worst=$age
    printf "run %3d: %s\n" "$i" "$line"
  done
  echo "kills: $runs; failures: $failures; oldest last commit at a kill: $worst ms"
  [ "$failures" -eq 0 ]
' _ "$bin" "$check" "$db" "$runs"
