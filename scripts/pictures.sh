#!/usr/bin/env bash
# Draws every page of the editor at scales 0.5, 1 and 1.2 into build/pictures/ on a virtual
# display, over the whole plug-in in its factory state (an empty home folder: no user presets or
# settings). With --docs it also copies the "FM" page at scale 1 to docs/editor-fm.png, the picture
# README shows.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target sprax_editor_pictures

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
rm -rf build/pictures
HOME="$home" xvfb-run -a -s "-screen 0 1920x1080x24" build/sprax_editor_pictures build/pictures

if [ "${1:-}" = "--docs" ]; then
    cp build/pictures/fm-1.png docs/editor-fm.png
fi
