#!/usr/bin/env bash
# Fails when a file under src/app includes a header of a folder above its own.
# The folders, lowest first; a file may include its own folder and any below.
# Files directly in src/app (async.h, utf8_text.h, ...) are the base.
set -euo pipefail
cd "$(dirname "$0")/.."

layers="base platform widgets data engine editor idle_game export package screens shell"

grep -rn --include='*.h' --include='*.cpp' '^#include "app/' src/app | awk -v layers="$layers" '
  BEGIN {
    n = split(layers, names, " ")
    for (i = 1; i <= n; i++) rank[names[i]] = i
  }
  # "screens/home/x.h" is in screens; "async.h" is in the base.
  function layer(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "base" }
  {
    split($0, parts, ":")
    file = parts[1]; line = parts[2]
    own = layer(substr(file, length("src/app/") + 1))
    header = $0; sub(/^[^"]*"app\//, "", header); sub(/".*$/, "", header)
    target = layer(header)
    if (!(own in rank)) { printf "%s: the folder %s has no place in the order\n", file, own; bad = 1; next }
    if (!(target in rank) || rank[target] > rank[own]) {
      printf "%s:%s: includes app/%s (%s) from below it (%s)\n", file, line, header, target, own
      bad = 1
    }
  }
  END {
    if (bad) { print "Includes must go down the folders: " layers; exit 1 }
  }' >&2
