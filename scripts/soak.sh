#!/usr/bin/env bash
# Runs N fills back to back (default 200) on 64 MB tmpfs, exFAT (FUSE) and,
# in the card lab's guest, FAT32 cards, with options, seeds, Stops and faults
# drawn at random: a pulled card, a card filled by another writer, a source
# song that vanishes, kill -9. After each fill it checks the card and the
# source: every file under a song's name is a whole copy of its song, the
# report's count of copies is what the card gained, no unfinished copy is
# left once the next run has surveyed the card, the card's file system is
# clean (fsck), and the source is unchanged. One line per fill, then a
# summary. Needs root (mounts). Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fills=${1:-200}
kinds=${SOAK_KINDS:-tmpfs exfat fat32}

if [[ $(id -u) -ne 0 ]]; then
    echo "soak: needs root for its cards"
    exit 1
fi

build=$root/build-lab
if [[ ${SOAK_IN_GUEST:-} != yes ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELBROOK_BENCH=OFF > /dev/null
    cmake --build "$build" -j"$(nproc)" --target velbrook > /dev/null
fi
program=$build/src/app/velbrook

work=${SOAK_WORK:-$(mktemp -d /tmp/velbrook-soak.XXXXXX)}
mkdir -p "$work"
music=$work/music
card=$work/card
home=$work/home

make_library() {
    rm -rf "$music"
    for album in 1 2 3 4 5; do
        mkdir -p "$music/Artist $album/Album"
        for song in $(seq 1 40); do
            head -c $((300000 + (RANDOM % 60) * 10000)) /dev/urandom > "$music/Artist $album/Album/Song $album-$song.mp3"
        done
    done
    (cd "$music" && find . -type f -print0 | sort -z | xargs -0 sha1sum) > "$work/source.sums"
}

mount_card() {  # kind
    mkdir -p "$card"
    case $1 in
        tmpfs) mount -t tmpfs -o size=64m soak-card "$card" ;;
        exfat | fat32)
            rm -f "$work/card.img"
            truncate -s 64M "$work/card.img"
            if [[ $1 == exfat ]]; then mkfs.exfat "$work/card.img"; else mkfs.fat -F 32 "$work/card.img"; fi > /dev/null
            loop=$(losetup -f --show "$work/card.img")
            remount_card "$1" ;;
    esac
}

# Unmounts the card and waits for a FUSE driver to have written all out.
unmount_only() {
    umount "$card" 2>/dev/null || true
    for _ in $(seq 1 100); do
        pgrep -f "exfat-fuse $loop " > /dev/null || break
        sleep 0.1
    done
}

unmount_card() {  # kind
    umount "$card" 2>/dev/null || umount -l "$card" 2>/dev/null || true
    [[ $1 != tmpfs ]] && losetup -d "$loop" 2>/dev/null || true
}

fsck_card() {  # kind
    case $1 in
        exfat) fsck.exfat -n "$loop" > /dev/null 2>&1 ;;
        fat32) fsck.fat -n "$loop" > /dev/null 2>&1 ;;
        *) true ;;
    esac
}

repair_card() {  # kind
    case $1 in
        exfat) fsck.exfat -y "$loop" > /dev/null 2>&1 || true ;;
        fat32) fsck.fat -a "$loop" > /dev/null 2>&1 || true ;;
    esac
}

remount_card() {  # kind
    if [[ $1 == exfat ]]; then
        mount.exfat-fuse "$loop" "$card"
    else
        mount -t vfat -o utf8,shortname=mixed,flush "$loop" "$card"
    fi
}

# Songs on the card whose bytes are not their source's.
bad_songs() {
    local name bad=0 source
    # A list in a file: the guest has no /dev/fd for a process substitution.
    find "$card" -type f -iname '*.mp3' -print0 > "$work/songs"
    while IFS= read -r -d '' name; do
        source=$(find "$music" -type f -name "$(basename "$name")" -print -quit)
        if [[ -z $source ]] || ! cmp -s "$name" "$source"; then
            echo "    not a whole song: $name" >&2
            bad=$((bad + 1))
        fi
    done < "$work/songs"
    echo $bad
}

run_kind() {  # kind fills
    local kind=$1 count=$2 problems=0
    mount_card "$kind"
    mkdir -p "$home/.config/velbrook"
    echo "E: $card removable" > "$home/.config/velbrook/drives"
    for fill in $(seq 1 "$count"); do
        local options="" fault="none" before after copied status problem=""
        (( RANDOM % 2 )) && options+=" --delete-old" || options+=" --keep-old"
        (( RANDOM % 3 == 0 )) && options+=" --per-folder $((RANDOM % 20 + 1))"
        (( RANDOM % 3 == 0 )) && options+=" --playlist"
        (( RANDOM % 4 == 0 )) && options+=" --keep-free $((RANDOM % 20))"
        (( RANDOM % 4 == 0 )) && options+=" --no-fresh"
        (( RANDOM % 5 == 0 )) && options+=" --verify"
        options+=" --seed $RANDOM"
        case $((RANDOM % 8)) in
            0) fault=stop ;; 1) fault=kill ;; 2) fault=full ;; 3) fault=vanish ;; 4) fault=pull ;;
        esac
        before=$(find "$card" -type f -iname '*.mp3' | wc -l)
        HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state XDG_DATA_HOME=$home/.local/share \
            "$program" fill --source "$music" --destination 'E:\' $options --quiet 2> "$work/stderr" &
        local pid=$!
        # The fault strikes while songs are being copied: once the first copy is under way.
        for _ in $(seq 1 500); do
            find "$card" -name '.velbrook-*' 2>/dev/null | grep -q . && break
            kill -0 $pid 2>/dev/null || break
            sleep 0.01
        done
        sleep "0.$((RANDOM % 30))"
        case $fault in
            stop) kill -INT $pid 2>/dev/null || true ;;
            kill) kill -KILL $pid 2>/dev/null || true ;;
            full) head -c 64M /dev/zero > "$card/filler.bin" 2>/dev/null || true ;;
            vanish) mv "$music/Artist 1" "$work/away" 2>/dev/null || true ;;
            pull) umount -l "$card" 2>/dev/null || true ;;
        esac
        status=0
        wait $pid || status=$?
        [[ $fault == vanish ]] && mv "$work/away" "$music/Artist 1"
        if [[ $fault == pull ]]; then
            # A pulled card may need the repair a computer offers when it is put back.
            unmount_card "$kind"
            if [[ $kind == tmpfs ]]; then
                mount_card tmpfs
            else
                loop=$(losetup -f --show "$work/card.img")
                repair_card "$kind"
                remount_card "$kind"
            fi
        elif [[ $kind != tmpfs ]]; then
            unmount_only
            fsck_card "$kind" || problem+=" the file system is not clean;"
            remount_card "$kind"
        fi
        rm -f "$card/filler.bin"
        after=$(find "$card" -type f -iname '*.mp3' | wc -l)
        local bad
        bad=$(bad_songs)
        (( bad > 0 )) && problem+=" $bad partial songs;"
        if [[ $fault != kill && $fault != pull && $status -ne 2 ]]; then
            copied=$(sed -n 's/^Songs copied: //p' "$home/.local/state/velbrook/last-run.txt" 2>/dev/null || echo "?")
            deleted=$(sed -n 's/^Songs deleted from the card: //p' "$home/.local/state/velbrook/last-run.txt" 2>/dev/null || echo 0)
            empties=$(grep -c "^  " "$home/.local/state/velbrook/last-run.txt" 2>/dev/null || true)
            if [[ $copied != "?" && $((before - deleted + copied)) -ne $after && $empties -eq 0 ]]; then
                problem+=" the report says $copied copied and $deleted deleted, the card went from $before to $after;"
            fi
        fi
        (cd "$music" && find . -type f -print0 | sort -z | xargs -0 sha1sum) | cmp -s - "$work/source.sums" ||
            problem+=" the source changed;"
        echo "fill $fill ($kind:$options, fault $fault): exit $status, $after songs on the card${problem:+ — PROBLEM:$problem}"
        [[ -n $problem ]] && problems=$((problems + 1))
    done
    # The last run's leftovers go with the next survey: one more fill, then none may be left.
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state XDG_DATA_HOME=$home/.local/share \
        "$program" fill --source "$music" --destination 'E:\' --keep-old --quiet 2>/dev/null || true
    if find "$card" -name '.velbrook-*' | grep -q .; then
        echo "$kind: unfinished copies left after a later run"
        problems=$((problems + 1))
    fi
    [[ $kind != tmpfs ]] && unmount_only
    if ! fsck_card "$kind"; then
        echo "$kind: the file system is not clean after the last run"
        problems=$((problems + 1))
    fi
    unmount_card "$kind"
    echo "$problems" > "$work/problems-$kind"
}

make_library
per_kind=$(( (fills + 2) / 3 ))
[[ ${SOAK_IN_GUEST:-} == yes ]] && per_kind=$fills
total=0
for kind in $kinds; do
    if [[ $kind == fat32 && ${SOAK_IN_GUEST:-} != yes ]]; then
        kernel=$(command -v linux.uml || true)
        cached=${XDG_CACHE_HOME:-$HOME/.cache}/velbrook/linux-uml-exfat
        [[ -x $cached ]] && kernel=$cached
        if ! grep -qw vfat /proc/filesystems && [[ -n $kernel ]]; then
            modules=/usr/lib/uml/modules/$(ls /usr/lib/uml/modules | head -n 1)/kernel
            cat > "$work/init" <<GUEST
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
if ! grep -qw vfat /proc/filesystems; then
    for m in fs/fat/fat.ko fs/fat/vfat.ko fs/nls/nls_cp437.ko fs/nls/nls_utf8.ko fs/nls/nls_iso8859-1.ko drivers/block/loop.ko; do
        insmod $modules/\$m
    done
fi
SOAK_IN_GUEST=yes SOAK_WORK=$work SOAK_KINDS=fat32 $root/scripts/soak.sh $per_kind > $work/guest.out 2>&1
echo o > /proc/sysrq-trigger
sleep 60
GUEST
            chmod +x "$work/init"
            "$kernel" root=/dev/root rootfstype=hostfs rootflags=/ rw mem=1G quiet init="$work/init" con=null \
                ssl=null con0=fd:0,fd:1 uml_dir="$work/uml" < /dev/null > /dev/null 2>&1 || true
            grep -v '^soak:' "$work/guest.out" || true
            total=$((total + $(cat "$work/problems-fat32" 2>/dev/null || echo 1)))
        fi
        continue
    fi
    run_kind "$kind" "$per_kind"
    total=$((total + $(cat "$work/problems-$kind")))
done
if [[ ${SOAK_IN_GUEST:-} != yes ]]; then
    echo "soak: $((per_kind * $(wc -w <<< "$kinds"))) fills on $kinds, $total problems"
    rm -rf "$work"
fi
[[ $total -eq 0 ]]
