#!/usr/bin/env bash
# Shows, on a real AT-SPI bus, that what TallowMere says without moving the
# focus reaches the desktop's screen readers: the message bar's alert, the
# home search's result count and the editor's find count.
#
# Starts a D-Bus session with the accessibility bus, Xvfb, the program on a
# scratch data folder seeded with journals, and tools/atspi_listen.py; walks
# the keyboard path with xdotool; prints what the listener heard and fails
# when something is missing.
#
# Usage: tools/announcements.sh [BINARY] [SEED_DB]
# Needs: xvfb-run, xdotool, dbus-run-session, at-spi2-core, python3-gi with
# gir1.2-atspi-2.0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != "--inside" ]; then
  bin=$(realpath "${1:-build/dev/host/tallowmere}")
  seeder=$(realpath "${2:-$(dirname "$bin")/../tools/seed_db}")
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/data/TallowMere/TallowMere/databases"
  "$seeder" "$scratch/data/TallowMere/TallowMere/databases/Tallowmere.db" 2 3 3 400
  dbus-run-session -- xvfb-run -a -s "-screen 0 1400x900x24" \
    "$0" --inside "$bin" "$scratch"
  exit $?
fi

bin=$2
scratch=$3
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "at-spi-bus-launcher not found"; exit 2; }
"$launcher" --launch-immediately &
sleep 1
heard="$scratch/heard.txt"
/usr/bin/python3 "$here/atspi_listen.py" 45 > "$heard" 2>&1 &
listener=$!
sleep 1
"$bin" > "$scratch/program.txt" 2>&1 &
program=$!
sleep 6
key() { xdotool key --clearmodifiers "$@"; sleep 0.8; }
type_text() { xdotool type --delay 60 "$1"; sleep 1.5; }
# Home: search for a word of the seeded entries ("N results").
key ctrl+f
type_text river
# Into the results and open the first: the editor, the match selected.
key Down
key Return
sleep 2
# The text's start, Shift+Tab to the title, empty it, save: the alert.
key ctrl+Home
key shift+Tab
key ctrl+a
key BackSpace
key ctrl+s
sleep 1
# The find bar's count ("1 of N"), then the next match ("2 of N").
key ctrl+Home
key ctrl+f
type_text river
key Return
sleep 1
kill -TERM $program 2>/dev/null || true
wait $program || true
kill $listener 2>/dev/null || true
wait $listener 2>/dev/null || true

cat "$heard"
status=0
grep -q "showing notification '[0-9]* results*'" "$heard" || { echo "MISSING: the result count"; status=1; }
grep -q "showing alert 'Please enter a title for your entry.'" "$heard" || { echo "MISSING: the message"; status=1; }
grep -q "showing notification '1 of [0-9]*+*'" "$heard" || { echo "MISSING: the find count"; status=1; }
grep -q "showing notification '2 of [0-9]*+*'" "$heard" || { echo "MISSING: the next find count"; status=1; }
[ $status -eq 0 ] && echo "all announcements heard"
exit $status
