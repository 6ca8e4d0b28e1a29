#!/usr/bin/env bash
# Builds Velbrook with the address and undefined-behaviour sanitizers and runs
# every test; builds the Debian package on the way. The Windows tests under
# Wine (scripts/test-windows.sh) run beside them, and after them the tables
# of whole runs on FAT32 cards in user-mode Linux guests and on kernel-exFAT
# cards in a QEMU guest (scripts/card-lab.sh), the phone tables against a real
# MTP device in a QEMU guest (scripts/mtp-lab.sh) and the fuzz harnesses
# (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# Everything up front: the jobs at the end run side by side, and apt takes one at a time.
scripts/install-deps.sh test windows

# Every source keeps the project's format (.clang-format).
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVELBROOK_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-test -j"$(nproc)"

scripts/package.sh
# The package as Debian's own checker sees it; any error fails the tests.
lintian --fail-on error --tag-display-limit 0 build-release/velbrook_*.deb

# The Windows tests build and run while the tests here wait on their cards,
# on what the tests leave of the processors.
logs=$(mktemp -d)
setsid nice -n 19 scripts/test-windows.sh > "$logs/windows" 2>&1 &
windows=$!

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-test --output-on-failure -j"$(nproc)" --timeout 600
# From here on the Windows tests take their share (raising a priority needs root).
renice -n 0 -g "$windows" > /dev/null 2>&1 || true

# FAT32 cards under the kernel's own vfat driver, in guests that wait on their
# disks more than they compute; beside them, every fuzz harness for a short
# while (FUZZ_SECONDS each). The guests' build goes first: the rest yields to it.
scripts/card-lab.sh > "$logs/lab" 2>&1 &
lab=$!
scripts/mtp-lab.sh > "$logs/mtp" 2>&1 &
mtp=$!
nice -n 10 scripts/fuzz.sh > "$logs/fuzz" 2>&1 &
fuzz=$!
status=()
for job in "lab $lab" "mtp $mtp" "fuzz $fuzz" "windows $windows"; do
    set -- $job
    code=0
    wait "$2" || code=$?
    cat "$logs/$1"
    [[ $code -eq 0 ]] || status+=("$1: exit $code")
done
rm -rf "$logs"
if [[ ${#status[@]} -gt 0 ]]; then
    echo "failed: ${status[*]}"
    exit 1
fi
