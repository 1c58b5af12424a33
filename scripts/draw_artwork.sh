#!/usr/bin/env bash
# Redraws the PNG pictures in ui/artwork/ from scripts/artwork/draw_artwork.cpp.
# Run it after changing a drawing, and commit the PNG files it writes.
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -Wall -Wextra -o "$work/draw_artwork" scripts/artwork/draw_artwork.cpp \
  $(pkg-config --cflags --libs Qt6Gui)
"$work/draw_artwork" ui/artwork
