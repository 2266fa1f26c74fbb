#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite, then fuzzes the file readers
# for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs"
scripts/fuzz.sh 20
