#!/usr/bin/env bash
# A fill of 1 GB of tagged MP3s (ID3v2.4 in UTF-8, a PNG cover of each album
# of 12 songs) with player-safe tags and kept art, against the same fill
# without them: a first fill, whose covers are all fitted, and a later one,
# which finds them kept. Each run goes onto an emptied card, tmpfs or exFAT
# through FUSE (CARD=exfat); the rounds alternate. Needs root for the card.
#   SONGS=256 ROUNDS=3 CARD=tmpfs bench/safe_tags.sh [velbrook program]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/stats.sh
songs=${SONGS:-256}
rounds=${ROUNDS:-3}
kind=${CARD:-tmpfs}
program=${1:-build-bench/src/app/velbrook}
if [ "$#" -eq 0 ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
  cmake --build build-bench -j"$(nproc)" > /dev/null
fi

work=$(mktemp -d /var/tmp/velbrook-tags.XXXXXX)
. bench/card.sh
trap 'unmount_card; rm -rf "$work"' EXIT
mkdir -p "$work/card" "$work/music" "$work/home/.config/velbrook"
echo "E: $work/card removable" > "$work/home/.config/velbrook/drives"
mount_card "$kind" 1400M

# Each album's tag is FFmpeg's, over a second of audio; each song is that tag and 4 MiB of frames.
albums=$(((songs + 11) / 12))
for album in $(seq 1 "$albums"); do
  ffmpeg -loglevel error -y -f lavfi -i "nullsrc=s=800x800,geq=random(1)*255:$album:128" -frames:v 1 "$work/cover.png"
  ffmpeg -loglevel error -y -f lavfi -i sine=duration=1 -i "$work/cover.png" -map 0 -map 1 -c:v copy \
    -disposition:v attached_pic -c:a libmp3lame -id3v2_version 4 -metadata title="Snow ☃" \
    -metadata artist="Björk" -metadata album="Album $album" "$work/album.mp3"
  python3 - "$work/album.mp3" "$work/music/Album $album" "$album" <<'PY'
import os, sys
tagged, folder, album = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(tagged, "rb").read()
size = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
frame = data[size:size + 417] if data[size:size + 2] == b"\xff\xfb" else b"\xff\xfb\x90\x64" + bytes(413)
os.makedirs(folder, exist_ok=True)
for song in range(12):
    with open(os.path.join(folder, f"Album {album} song {song:02}.mp3"), "wb") as f:
        f.write(data[:size] + frame * (4 * 1024 * 1024 // len(frame)))
PY
done
rm -f "$work/cover.png" "$work/album.mp3"
sync

fill() {
  rm -rf "${work:?}/card/"* "$work/home/.local"
  # A first fill finds no cover fitted: the next ones take them from the cache.
  if [ "$1" = --first ]; then rm -rf "$work/home/.cache"; shift; fi
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    "$program" fill --source "$work/music" --destination 'E:\' --keep-old --keep-art "$@" > /dev/null 2>&1
}

fill --safe-tags
declare -a first with without firstRatios ratios
for round in $(seq 1 "$rounds"); do
  f=$(seconds fill --first --safe-tags)
  w=$(seconds fill --safe-tags)
  o=$(seconds fill --no-safe-tags)
  first+=("$f")
  with+=("$w")
  without+=("$o")
  firstRatios+=("$(echo "$f / $o" | bc -l)")
  ratios+=("$(echo "$w / $o" | bc -l)")
done

echo "$songs songs of 4 MiB in $albums albums onto a $kind card, $(nproc) cores, $rounds rounds (median, spread)"
printf '%-44s %8.3f s  (%s)\n' "fill --safe-tags, no cover fitted yet" "$(median "${first[@]}")" \
  "$(SPREAD_DIGITS=3 spread "${first[@]}")"
printf '%-44s %8.3f s  (%s)\n' "fill --safe-tags, covers kept" "$(median "${with[@]}")" \
  "$(SPREAD_DIGITS=3 spread "${with[@]}")"
printf '%-44s %8.3f s  (%s)\n' "fill --no-safe-tags" "$(median "${without[@]}")" \
  "$(SPREAD_DIGITS=3 spread "${without[@]}")"
printf 'first fill / without: median %.2f  (%s)\n' "$(median "${firstRatios[@]}")" "$(spread "${firstRatios[@]}")"
printf 'safe tags / without:  median %.2f  (%s; target at most 1.10)\n' "$(median "${ratios[@]}")" "$(spread "${ratios[@]}")"
