#!/usr/bin/env bash
# Builds the fuzz targets of the preset and pack-information readers with clang and the
# sanitizers in build-fuzz (the main gcc build in build/ is untouched), then runs each one for a
# bounded time (first argument, seconds, 20 by default) from the seed corpus of our own files.
# A crash stops the script; the input that caused it is left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPRAX_FUZZ=ON \
    -DSPRAX_BUILD_TESTS=OFF -DSPRAX_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_preset_reader fuzz_pack_info_reader

mkdir -p build-fuzz/artifacts
for target in preset_reader pack_info_reader; do
    echo "== fuzz_$target for ${seconds}s"
    # New inputs go to the working corpus in build-fuzz; the seeds in the repository stay as they are.
    mkdir -p "build-fuzz/corpus/$target"
    "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -dict=fuzz/plist.dict \
        -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=1 \
        "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
