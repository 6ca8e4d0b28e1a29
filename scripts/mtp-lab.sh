#!/usr/bin/env bash
# Runs the phone tables (tests/phone) against a real MTP device: a QEMU guest
# booting Debian's own kernel, whose software USB controller presents a device
# served by umtp-responder (tests/mtp-lab/run-mtp-guest.sh). The guest runs
# the sanitized test build as it is, from the host's own disk.
# Storages: Z: internal (64 MB), Y: a small card that fills up, X: read-only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-test}

if [[ ! -x $build/tests/test_phone ]]; then
    echo "MTP lab: skipped: $build has no phone tests (built without libmtp)"
    exit 0
fi
for tool in qemu-system-x86_64 umtprd mtp-detect; do
    if ! command -v "$tool" > /dev/null; then
        echo "MTP lab: skipped: $tool is not installed (scripts/install-deps.sh test)"
        exit 0
    fi
done

# The kernel is fetched once with apt-get download and kept with the user's cache.
export MTPLAB_CACHE=${MTPLAB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velbrook/mtplab}
export MTPLAB_UMTPRD_EXTRA='storage "/srv" "Read-only card" "ro"'
code=0
tests/mtp-lab/run-mtp-guest.sh -t 1200 -s "tmpfs:64M tmpfs:6M" -w "$root" \
    -e ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 -e UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/tests/test_phone" --gtest_brief=1 2>&1 |
    grep -v -e 'is UNKNOWN in libmtp' -e 'report this VID/PID' -e 'Android device detected' || code=${PIPESTATUS[0]}
case $code in
    0) echo "MTP lab: the phone tables passed" ;;
    125) echo "MTP lab: skipped: the guest did not start (its kernel could not be fetched, or QEMU failed)"; code=0 ;;
    *) echo "MTP lab: the phone tables failed (exit $code)" ;;
esac
exit "$code"
