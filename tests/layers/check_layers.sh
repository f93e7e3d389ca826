#!/usr/bin/env bash
# Keeps the layers drawn in CONTRIBUTING.md ("Architecture") true: each folder's sources may
# include our own headers only from the folders the table allows. A new dependency between
# layers is a design change: change the table and the drawing together, on purpose.
# usage: check_layers.sh [SOURCE_ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# files (a path prefix, longest match wins) | folders their includes may name
rules=(
  "stage/swf/|stage/swf/"
  "stage/player/|stage/player/ stage/swf/"
  "stage/render/|stage/render/ stage/swf/"
  "stage/render/cairo_artist.|stage/render/ stage/swf/ stage/player/"
  "stage/sound/|stage/sound/"
  "stage/sound/movie_sound.|stage/sound/ stage/player/ stage/swf/"
  "stage/movie/|stage/movie/ stage/swf/ embedded/"
  "stage/assembly/|stage/assembly/ stage/player/ stage/render/cairo_artist.h stage/sound/movie_sound.h stage/sound/device_note_output.h stage/movie/stored_movie.h"
  "songbook/|songbook/"
  "app/platform/|app/platform/"
  "app/platform/linux_platform.|app/platform/ app/toolkit/menu_view.h"
  "app/toolkit/|app/toolkit/ app/platform/"
  "app/|app/ songbook/"
  "app/stage_view.|app/ stage/player/ stage/assembly/"
  "app/main.cpp|app/ songbook/ stage/"
)

allowed_for() {
  local file=$1 best="" best_len=0 rule prefix
  for rule in "${rules[@]}"; do
    prefix=${rule%%|*}
    if [[ $file == "$prefix"* && ${#prefix} -gt $best_len ]]; then
      best=${rule#*|} best_len=${#prefix}
    fi
  done
  printf '%s' "$best"
}

status=0
while IFS= read -r file; do
  allowed=$(allowed_for "$file")
  [[ -n $allowed ]] || continue
  while IFS= read -r line; do
    included=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
    [[ $included == */* ]] || continue  # a file's own neighbour, named without a folder
    ok=0
    for prefix in $allowed; do
      [[ $included == "$prefix"* ]] && ok=1 && break
    done
    if ((!ok)); then
      echo "$file includes $included, outside its layer (may include: $allowed)"
      status=1
    fi
  done < <(grep -E '^#include "' "$file" || true)
done < <(git ls-files 'app/*' 'songbook/*' 'stage/*' | grep -E '\.(h|cpp|cpp\.in)$')
exit $status
