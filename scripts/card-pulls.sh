#!/usr/bin/env bash
# Pulls a FAT32 card out in the middle of fills, N times (default 20), and
# checks what each pull left: every file under a song's name must be a whole
# song. The card is a FAT32 image mounted by the kernel's vfat driver the way
# desktops mount sticks (utf8, shortname=mixed, flush) in a user-mode Linux
# guest; the pull is the guest killed at a random moment, as a power cut or a
# card pulled from its slot would end it. The card's songs are read back from
# the image with mtools, not through the driver that wrote them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
pulls=${1:-20}

kernel=$(command -v linux.uml || true)
version=$(ls /usr/lib/uml/modules 2>/dev/null | head -n 1)
if [[ $(id -u) -ne 0 || -z $kernel || -z $version ]]; then
    echo "card pulls: skipped: they need root and user-mode-linux"
    exit 0
fi
build=$root/build-lab
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELBROOK_BENCH=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target velbrook > /dev/null

work=$(mktemp -d /tmp/velbrook-pulls.XXXXXX)
trap '[[ -n ${VELBROOK_KEEP:-} ]] || rm -rf "$work"' EXIT
modules=/usr/lib/uml/modules/$version/kernel
mkdir -p "$work/music/Album" "$work/home/.config/velbrook" "$work/card"
for i in $(seq 1 160); do
    head -c $((1500000 + RANDOM * 40)) /dev/urandom > "$work/music/Album/Song $i.mp3"
done
echo "E: $work/card removable" > "$work/home/.config/velbrook/drives"
truncate -s 300M "$work/card.img"
mkfs.fat -F 32 -n CARD "$work/card.img" > /dev/null

cat > "$work/init" <<GUEST
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export XDG_STATE_HOME=$work/home/.local/state XDG_DATA_HOME=$work/home/.local/share
mount -t proc proc /proc
mount -t sysfs sys /sys
for module in fs/fat/fat.ko fs/fat/vfat.ko fs/nls/nls_cp437.ko fs/nls/nls_utf8.ko fs/nls/nls_iso8859-1.ko; do
    insmod $modules/\$module
done
mount -t vfat -o utf8,shortname=mixed,flush /dev/ubda $work/card || echo "the card did not mount" > $work/log
mode=\$(cat $work/mode)
echo started > $work/started
$build/src/app/velbrook fill --source $work/music --destination 'E:\\' \$mode --quiet 2>> $work/log
echo "the run ended with \$?" >> $work/log
echo finished > $work/finished
umount $work/card
echo o > /proc/sysrq-trigger
sleep 60
GUEST
chmod +x "$work/init"

# Every file under a song's name on the image, with its length, and whether its bytes are the source's.
check() {
    local bad=0 songs=0 name size
    while IFS= read -r name; do
        [[ $name == *.mp3 ]] || continue
        songs=$((songs + 1))
        size=$(mcopy -i "$work/card.img" "::/$name" - 2>/dev/null | cmp -s - "$work/music/Album/$name" && echo same || echo differs)
        if [[ $size != same ]]; then
            bad=$((bad + 1))
            echo "    not a whole song: $name ($(mdir -i "$work/card.img" -b "::/$name" >/dev/null 2>&1; \
                mcopy -i "$work/card.img" "::/$name" - 2>/dev/null | wc -c) bytes)"
        fi
    done < <(mdir -i "$work/card.img" -b -/ :: 2>/dev/null | sed 's|^::/||')
    echo "$songs $bad"
}

problems=0
for pull in $(seq 1 "$pulls"); do
    rm -f "$work/started" "$work/finished" "$work/log"
    # Both modes: deleting refills an emptied card, keeping adds to what is there.
    if (( pull % 2 )); then echo "--delete-old" > "$work/mode"; else echo "--keep-old" > "$work/mode"; fi
    setsid "$kernel" ubd0="$work/card.img" root=/dev/root rootfstype=hostfs rootflags=/ rw mem=512M quiet \
        init="$work/init" con=null ssl=null con0=fd:0,fd:1 uml_dir="$work/uml" < /dev/null 2>&1 | cat > "$work/console" &
    guest=$!
    for _ in $(seq 1 300); do [[ -f $work/started ]] && break; sleep 0.1; done
    # A random moment of the fill: scan, deletions, copies, renames.
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 0.2 + r / 32768 * 12 }')"
    pkill -KILL -f "uml_dir=$work/uml" || true
    wait "$guest" 2>/dev/null || true
    # A guest process killed a moment before the guest's kernel ends "with" a signal's code: still a pull.
    pulled=$(grep -qE "ended with (0|1|2)$" "$work/log" 2>/dev/null && echo "after the run" || echo "during the run")
    fsck=$(fsck.fat -n "$work/card.img" > /dev/null 2>&1 && echo clean || echo "needs repair")
    read -r songs bad < <(check | tail -n 1)
    check | head -n -1
    echo "pull $pull ($(cat "$work/mode")): pulled $pulled; $songs songs on the card, $bad not whole; fsck: $fsck"
    [[ -f $work/log ]] && grep -v "ended with" "$work/log" | sed 's/^/    /' || true
    problems=$((problems + bad))
    # What a desktop does with a dirty stick before the next fill.
    fsck.fat -a "$work/card.img" > /dev/null 2>&1 || true
done
echo "card pulls: $pulls pulls, $problems files under songs' names that were not whole songs"
[[ $problems -eq 0 ]]
