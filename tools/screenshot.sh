#!/usr/bin/env bash
# Starts TallowMere under Xvfb with a scratch data folder and saves a PNG of
# the screen. Usage: tools/screenshot.sh OUT.png [BINARY] [SECONDS] [SEED_JOURNALS]
# With SEED_JOURNALS, the scratch database is first filled by seed_db.
set -euo pipefail
out=${1:?output png}
bin=${2:-build/dev/host/tallowmere}
wait_s=${3:-4}
seed=${4:-}
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
if [ -n "$seed" ]; then
  seeder="$(dirname "$bin")/../tools/seed_db"
  mkdir -p "$scratch/data/TallowMere/TallowMere/databases"
  "$seeder" "$scratch/data/TallowMere/TallowMere/databases/Tallowmere.db" "$seed" 3 3
fi
xvfb-run -a -s "-screen 0 1400x900x24" bash -c "
  '$bin' & pid=\$!
  sleep $wait_s
  import -window root '$out' || xwd -root -silent | convert xwd:- '$out'
  kill -TERM \$pid; wait \$pid
"
echo "saved $out"
