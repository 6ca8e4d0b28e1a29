#!/usr/bin/env bash
# The preparation of a fill (the scan, the survey, the pools, up to the first
# songs the run puts in place: its first group of 128 copies) with whole
# albums and artists in balance, against the
# plain draw, side by side: a library of 100,000 songs in 8,000 album folders
# of 800 artists, a dry run of the real program onto a tmpfs card. Needs root
# for the mounts.
#   ARTISTS=800 ALBUMS_EACH=10 SONGS_EACH=12.5 ROUNDS=5 bench/albums.sh [velbrook program]
set -euo pipefail
cd "$(dirname "$0")/.."
artists=${ARTISTS:-800}
albums=${ALBUMS_EACH:-10}
rounds=${ROUNDS:-5}
program=${1:-build-bench/src/app/velbrook}
if [ "$#" -eq 0 ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
  cmake --build build-bench -j"$(nproc)" --target velbrook > /dev/null
fi

work=$(mktemp -d)
cleanup() {
  for mount in "$work/card" "$work/library"; do mountpoint -q "$mount" && umount "$mount"; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/library" "$work/card" "$work/home/.config/velbrook"
mount -t tmpfs -o size=1g tmpfs "$work/library"
mount -t tmpfs -o size=64m tmpfs "$work/card"
echo "E: $work/card removable" > "$work/home/.config/velbrook/drives"
# Twelve or thirteen songs an album: 100,000 songs for 8,000 albums.
python3 - "$work/library" "$artists" "$albums" <<'PY'
import os, sys
root, artists, albums = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
song = b"\xff\xfb" + bytes(2046)
for artist in range(artists):
    for album in range(albums):
        folder = os.path.join(root, f"Artist {artist}", f"Album {album}")
        os.makedirs(folder)
        for track in range(12 + (album % 2)):
            # Names of their own: a flat card takes each song once.
            with open(os.path.join(folder, f"{track + 1:02} Song {artist}-{album}-{track}.mp3"), "wb") as f:
                f.write(song)
PY
songs=$(find "$work/library" -name '*.mp3' | wc -l)

# Seconds from the start of the program to its first "would_copy" event.
prepare() {
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    python3 - "$program" "$work/library" "$@" <<'PY'
import subprocess, sys, time
program, library, *options = sys.argv[1:]
start = time.monotonic()
run = subprocess.Popen([program, "fill", "--source", library, "--destination", "E:\\", "--dry-run", "--json",
                        "--delete-old", "--no-fresh", *options], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
for line in run.stdout:
    if line.startswith(b'{"event":"would_copy"'):
        print(f"{time.monotonic() - start:.3f}")
        break
run.kill()
run.wait()
PY
}

declare -a plain albumed
for round in $(seq 1 "$rounds"); do
  plain+=("$(prepare)")
  albumed+=("$(prepare --albums --balance-artists)")
done

. bench/stats.sh
p=$(median "${plain[@]}"); a=$(median "${albumed[@]}")
echo "$songs songs in $((artists * albums)) albums of $artists artists, $(nproc) cores, $rounds rounds (median, spread in seconds)"
printf '%-56s %7.2f  (%s)\n' "preparation, plain draw" "$p" "$(spread "${plain[@]}")"
printf '%-56s %7.2f  (%s)\n' "preparation, --albums --balance-artists" "$a" "$(spread "${albumed[@]}")"
printf 'albums and balance / plain:                               %.2f  (target at most 1.10)\n' \
  "$(echo "$a / $p" | bc -l)"
