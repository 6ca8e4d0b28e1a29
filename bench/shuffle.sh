#!/usr/bin/env bash
# Shuffling a card of 2,000 songs against copying them onto it, side by
# side: the real program's fill of an empty exFAT card (FUSE, as a card
# reader's stick) from a library of 2,000 songs, and `cp` of the same songs
# followed by `sync`, each timed to its end; then `velbrook shuffle` of the
# filled card. Fresh card each round. Needs root for the loop device and FUSE.
#   SONGS=2000 SONG_KIB=4096 ROUNDS=3 bench/shuffle.sh [velbrook program]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/stats.sh
songs=${SONGS:-2000}
kib=${SONG_KIB:-4096}
rounds=${ROUNDS:-3}
program=${1:-build-bench/src/app/velbrook}
if [ "$#" -eq 0 ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
  cmake --build build-bench -j"$(nproc)" --target velbrook > /dev/null
fi

work=$(mktemp -d /var/tmp/velbrook-shuffle.XXXXXX)
. bench/card.sh
trap 'unmount_card; rm -rf "$work"' EXIT
mkdir -p "$work/library" "$work/card" "$work/home/.config/velbrook"
echo "E: $work/card removable" > "$work/home/.config/velbrook/drives"
python3 - "$work/library" "$songs" "$kib" <<'PY'
import os, sys
root, songs, kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
block = os.urandom(kib * 1024)
for song in range(songs):
    folder = os.path.join(root, f"Artist {song % 100}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"Song {song:04} of a length like most.mp3"), "wb") as f:
        f.write(song.to_bytes(4, "little") + block[4:])
PY

fresh_card() {
  unmount_card
  mount_card exfat $((songs * kib * 1024 * 21 / 20 + 64 * 1024 * 1024))
}

velbrook() {
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    "$program" "$@" > /dev/null 2>&1
}

copy_reference() { cp -r "$work/library/." "$work/card/" && sync -f "$work/card"; }

declare -a filled copied shuffled
for round in $(seq 1 "$rounds"); do
  fresh_card
  copied+=("$(seconds copy_reference)")
  fresh_card
  filled+=("$(seconds velbrook fill --source "$work/library" --destination 'E:\' --delete-old --no-fresh --quiet)")
  count=$(find "$work/card" -name '*.mp3' | wc -l)
  [ "$count" -eq "$songs" ] || { echo "the fill copied $count of $songs songs" >&2; exit 1; }
  shuffled+=("$(seconds velbrook shuffle --destination 'E:\' --quiet)")
done

f=$(median "${filled[@]}"); c=$(median "${copied[@]}"); s=$(median "${shuffled[@]}")
echo "$songs songs of $kib KiB on an exFAT card (FUSE), $(nproc) cores, $rounds rounds (median, spread in seconds)"
printf '%-44s %8.2f  (%s)\n' "velbrook fill of the empty card" "$f" "$(spread "${filled[@]}")"
printf '%-44s %8.2f  (%s)\n' "cp -r of the same songs, then sync" "$c" "$(spread "${copied[@]}")"
printf '%-44s %8.2f  (%s)\n' "velbrook shuffle of the full card" "$s" "$(spread "${shuffled[@]}")"
printf 'shuffle / fill:                              %8.3f  (target at most 0.02)\n' "$(echo "$s / $f" | bc -l)"
printf 'shuffle / cp:                                %8.3f\n' "$(echo "$s / $c" | bc -l)"
