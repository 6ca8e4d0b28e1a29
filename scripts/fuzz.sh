#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (address and
# undefined-behaviour sanitizers on) and runs each for FUZZ_SECONDS seconds
# (10 by default). A harness that finds an input breaking its property stops
# and leaves the input in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVELBROOK_FUZZ=ON -DVELBROOK_WINDOW=OFF \
    -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON > /dev/null
cmake --build build-fuzz -j"$(nproc)" > /dev/null

mkdir -p build-fuzz/findings
status=0
for harness in build-fuzz/tests/fuzz/fuzz_*; do
    name=$(basename "$harness")
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    if "$harness" -max_total_time="$seconds" -max_len=512 -artifact_prefix=build-fuzz/findings/"$name"- \
        "$corpus" > "build-fuzz/$name.log" 2>&1; then
        echo "fuzz: $name: $(grep -o 'Done [0-9]* runs' "build-fuzz/$name.log" | tail -n 1) in ${seconds} s, nothing found"
    else
        echo "fuzz: $name found an input that breaks it:"
        grep -E 'property broken|ERROR|SUMMARY' "build-fuzz/$name.log" | head -n 5
        status=1
    fi
done
exit $status
