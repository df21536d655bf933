#!/usr/bin/env bash
# Crash test, run by hand: starts TallowMere under Xvfb on one scratch data
# folder RUNS times (100 by default), kills it with SIGKILL at a random moment
# of the battle, and checks the database after each kill with check_store:
# integrity_check must say ok, the saved game must read, and the last commit
# must be no older than 100 ms at the kill.
# SQLite does not rewrite a row whose text is unchanged, so a game whose
# saved values stand still for a while (full pools, no cooldown running)
# leaves the log untouched although its save is current. The scratch game is
# therefore seeded with agility far below a huge maximum: it regenerates, and
# the saved text changes, on every frame.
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
  older() { awk -v a="$1" -v b="$2" "BEGIN { exit !(a < b) }"; }
  plus() { awk -v a="$1" -v b="$2" "BEGIN { printf \"%.6f\", a + b }"; }
  # Waits until the log has been written after the given moment.
  written_after() {
    for _ in $(seq 1 300); do
      if [ -f "$db-wal" ] && older "$1" "$(stat -c %.9Y "$db-wal")"; then return 0; fi
      sleep 0.05
    done
    return 1
  }
  # A first run creates the database; then the game is seeded.
  started=$EPOCHREALTIME
  "$bin" 2>>"$HOME/stderr.txt" & pid=$!
  written_after "$started"; sleep 1; kill -TERM "$pid"; wait "$pid"
  python3 -c "import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute(\"UPDATE IdleGame SET game_state = ? WHERE id = 1\", (sys.argv[2],)); c.commit()" \
    "$db" "{\"player\":{\"agility\":0.0,\"maxAgility\":1000000000.0},\"souls\":0}"
  failures=0; worst=0
  for i in $(seq 1 "$runs"); do
    started=$EPOCHREALTIME
    "$bin" 2>>"$HOME/stderr.txt" & pid=$!
    # The battle runs once saves keep coming: a first one after the start,
    # and more half a second later.
    written_after "$started" && written_after "$(plus "$(stat -c %.9Y "$db-wal")" 0.5)"
    sleep "$(awk -v r=$RANDOM "BEGIN { printf \"%.3f\", 0.1 + 2.9 * r / 32767 }")"
    # Builtins only between the kill and the clock reading.
    kill -9 "$pid"; killed=$EPOCHREALTIME
    wait "$pid" 2>/dev/null || true
    line=$("$check" "$db" "$killed") || failures=$((failures + 1))
    age=$(sed -n "s/.*last commit \([-0-9]*\) ms.*/\1/p" <<<"$line")
    if [ -z "$age" ] || [ "$age" -gt 100 ]; then failures=$((failures + 1)); line="$line  <-- TOO OLD"; fi
    [ -n "$age" ] && [ "$age" -gt "$worst" ] && worst=$age
    printf "run %3d: %s\n" "$i" "$line"
  done
  # One clean run at the end takes away the socket file of the last killed run.
  started=$EPOCHREALTIME
  "$bin" 2>>"$HOME/stderr.txt" & pid=$!
  written_after "$started"; kill -TERM "$pid"; wait "$pid" || true
  echo "kills: $runs; failures: $failures; oldest last commit at a kill: $worst ms"
  [ "$failures" -eq 0 ]
' _ "$bin" "$check" "$db" "$runs"
