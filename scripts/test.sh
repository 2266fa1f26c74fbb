#!/usr/bin/env bash
# Installs what is missing, builds, fuzzes the file readers for a short while, and runs the whole
# test suite (last, so its summary closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
scripts/fuzz.sh 20
# One virtual display of a fixed size for every test, on a desktop and in CI alike.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure -j "$jobs"
