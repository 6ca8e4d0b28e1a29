#!/usr/bin/env bash
# Runs the tables of whole runs (the window's and the command line's) on FAT32
# (and FAT16) cards mounted by a real kernel's vfat driver, and on exFAT cards
# mounted by the kernel's own exFAT driver: this machine's kernel has neither,
# so they run inside a user-mode Linux guest that boots as an ordinary process
# with the computer's own root through hostfs. Debian's user-mode kernel has
# no exFAT: the exFAT cases run in the MTP lab's QEMU guest (Debian's own
# kernel) beside them, or in these guests where scripts/build-uml-kernel.sh
# has cached a user-mode kernel with it.
# Three guests, booted once each, share the tables. The guest cannot run AddressSanitizer
# builds (its address space is too small for the shadow memory), so the lab
# has a build of its own without sanitizers; the host runs the sanitized one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

kernel=$(command -v linux.uml || true)
version=$(ls /usr/lib/uml/modules 2>/dev/null | head -n 1)
if [[ $(id -u) -ne 0 ]]; then
    echo "card lab: skipped: the guest's loop devices and mounts need root"
    exit 0
fi
if [[ -z $kernel || -z $version ]]; then
    echo "card lab: skipped: user-mode-linux is not installed"
    exit 0
fi

work=$(mktemp -d /tmp/velbrook-lab.XXXXXX)
trap 'rm -rf "$work"' EXIT
modules=/usr/lib/uml/modules/$version/kernel
filter=${VELBROOK_LAB_FILTER:-*fat32*:*kernelexfat*}
cached=${XDG_CACHE_HOME:-$HOME/.cache}/velbrook/linux-uml-exfat
# Without a user-mode kernel that has exFAT (scripts/build-uml-kernel.sh), the
# kernel-exFAT cases run in the MTP lab's QEMU guest, whose kernel is Debian's
# own with exFAT as a module.
qemu_exfat=
if [[ -x $cached ]]; then
    kernel=$cached
elif [[ -z ${VELBROOK_LAB_FILTER:-} ]]; then
    filter='*fat32*'
    if command -v qemu-system-x86_64 > /dev/null && command -v busybox > /dev/null; then
        qemu_exfat=1
    else
        echo "card lab: the kernel-exFAT cases are skipped: neither a user-mode kernel with exFAT nor QEMU" \
             "(scripts/install-deps.sh test) is here"
    fi
fi

# A guest whose first process cannot start: user-mode Linux 6.1 keeps a
# process's register state in a buffer that a processor with AMX outgrows
# ("ptrace set fp regs failed"). Such a machine runs no guest at all.
cat > "$work/probe" <<GUEST
#!/bin/sh
: > $work/started
mount -t proc proc /proc
echo o > /proc/sysrq-trigger
sleep 60
GUEST
chmod +x "$work/probe"
{ timeout 120 "$kernel" root=/dev/root rootfstype=hostfs rootflags=/ rw mem=256M quiet init="$work/probe" con=null \
    ssl=null con0=fd:0,fd:1 uml_dir="$work/uml-probe" < /dev/null > "$work/probe.log" 2>&1; } 2> /dev/null || true
if [[ ! -f $work/started ]] && grep -q "ptrace set fp regs failed" "$work/probe.log"; then
    echo "card lab: skipped: user-mode Linux cannot start a process on this processor" \
         "(its register state, AMX's among it, outgrows the guest kernel's: \"ptrace set fp regs failed\")"
    exit 0
fi

build=$root/build-lab
# Optimized as RelWithDebInfo, without its debug information: the build is on
# the test command's longest path. (-O3 meets false -Wrestrict alarms of GCC 12.)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DVELBROOK_BENCH=OFF \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON > /dev/null
cmake --build "$build" -j"$(nproc)" --target test_e2e test_command_line_e2e velbrook > /dev/null

# The guests wait on their disks far more than they compute: the tables run
# in three guests at once, each a third of every table (gtest's shards).
shards=3

# A guest's first process: load the card drivers, run its half of the tables,
# note the results on the host's disk, and power off (an init that ends panics).
cat > "$work/init" <<GUEST
#!/bin/sh
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 HOME=$work TMPDIR=/tmp
mount -t proc proc /proc
mount -t sysfs sys /sys
export GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=\$(cat /proc/cmdline | tr ' ' '\n' | sed -n 's/^shard=//p')
# Debian's kernel has the drivers as modules; the cached one has them built in.
if ! grep -qw vfat /proc/filesystems; then
    for module in fs/fat/fat.ko fs/fat/vfat.ko fs/nls/nls_cp437.ko fs/nls/nls_utf8.ko fs/nls/nls_iso8859-1.ko \\
                  drivers/block/loop.ko; do
        insmod $modules/\$module
    done
fi
cd $work
started=\$(cut -d' ' -f1 /proc/uptime)
for test in test_e2e test_command_line_e2e; do
    echo "== \$test, part \$((GTEST_SHARD_INDEX + 1)) of $shards (FAT and exFAT by the kernel's drivers, user-mode Linux)"
    $build/tests/\$test --gtest_filter='$filter' ${VELBROOK_LAB_GTEST:---gtest_brief=1}
    echo "\$test \$?" >> $work/results-\$GTEST_SHARD_INDEX
done
echo "lab \$started \$(cut -d' ' -f1 /proc/uptime)" >> $work/results-\$GTEST_SHARD_INDEX
sync
echo o > /proc/sysrq-trigger
sleep 60
GUEST
chmod +x "$work/init"

if [[ -n $qemu_exfat ]]; then
    cat > "$work/exfat" <<GUEST
#!/bin/sh
export QT_QPA_PLATFORM=offscreen TMPDIR=/tmp HOME=$work/exfat-home
for test in test_e2e test_command_line_e2e; do
    echo "== \$test (exFAT by Debian's own kernel, QEMU)"
    $build/tests/\$test --gtest_filter='*kernelexfat*' ${VELBROOK_LAB_GTEST:---gtest_brief=1}
    echo "\$test \$?" >> $work/results-exfat
done
GUEST
    chmod +x "$work/exfat"
    { code=0
      MTPLAB_CACHE=${MTPLAB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velbrook/mtplab} \
          tests/mtp-lab/run-mtp-guest.sh -t 1800 -m 1536 -w "$work" "$work/exfat" > "$work/guest-exfat.log" 2>&1 ||
          code=$?
      echo "$code" > "$work/exfat-exit"; } &
fi

# The console is a pipe (the guest refuses a regular file for it); no xterms.
for ((shard = 0; shard < shards; ++shard)); do
    timeout 1800 "$kernel" root=/dev/root rootfstype=hostfs rootflags=/ rw mem=1G quiet shard=$shard \
        init="$work/init" con=null ssl=null con0=fd:0,fd:1 uml_dir="$work/uml-$shard" < /dev/null 2>&1 |
        grep -v -e '^ \[<' -e 'sysrq: Power Off' -e 'reboot: Power down' > "$work/guest-$shard.log" &
done
wait || true
cat "$work"/guest-*.log

status=0
for ((shard = 0; shard < shards; ++shard)); do
    for test in test_e2e test_command_line_e2e; do
        result=$(grep "^$test " "$work/results-$shard" 2>/dev/null | cut -d' ' -f2 || true)
        if [[ $result != 0 ]]; then
            echo "card lab: $test, part $((shard + 1)), failed in the guest (${result:-no result})"
            status=1
        fi
    done
    [[ -f $work/results-$shard ]] && awk -v part=$((shard + 1)) \
        '/^lab/ { printf "card lab: part %d of the tables ran in %.0f s after a boot of %.1f s\n", part, $3 - $2, $2 }' \
        "$work/results-$shard"
done
if [[ -n $qemu_exfat ]]; then
    for test in test_e2e test_command_line_e2e; do
        result=$(grep "^$test " "$work/results-exfat" 2>/dev/null | cut -d' ' -f2 || true)
        if [[ $(cat "$work/exfat-exit") == 125 ]]; then
            echo "card lab: the kernel-exFAT cases of $test are skipped: the QEMU guest did not start" \
                 "(its kernel could not be fetched, or QEMU failed)"
        elif [[ $result != 0 ]]; then
            echo "card lab: $test on kernel exFAT failed in the QEMU guest (${result:-no result})"
            status=1
        fi
    done
fi
exit $status
