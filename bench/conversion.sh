#!/usr/bin/env bash
# Converting a FLAC library to MP3 at 192 kbit/s, the real program against
# the ffmpeg program run two at a time over the same files, side by side in
# one run; then a whole fill of that library onto a tmpfs card against the
# conversion and the copy of the MP3s alone. Needs root for the card.
#   SONGS=50 SECONDS_EACH=240 ROUNDS=3 bench/conversion.sh [velbrook program]
set -euo pipefail
cd "$(dirname "$0")/.."
songs=${SONGS:-50}
seconds=${SECONDS_EACH:-240}
rounds=${ROUNDS:-3}
program=${1:-build-bench/src/app/velbrook}
if [ "$#" -eq 0 ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
  cmake --build build-bench -j"$(nproc)" --target velbrook > /dev/null
fi

work=$(mktemp -d)
card=$work/card
cleanup() { mountpoint -q "$card" && umount "$card"; rm -rf "$work"; }
trap cleanup EXIT
mkdir -p "$work/library" "$work/home/.config/velbrook" "$card"
for i in $(seq 1 "$songs"); do
  # A chord that moves, so the encoder has music to work on rather than silence.
  ffmpeg -loglevel error -y -f lavfi \
    -i "aevalsrc=0.3*sin(2*PI*(220+$i)*t)+0.2*sin(2*PI*330*t*(1+0.01*sin(t)))|0.3*sin(2*PI*(277+$i)*t):s=44100:d=$seconds" \
    -metadata title="Song $i" -metadata artist="Bench" "$work/library/song $i.flac"
done
mount -t tmpfs -o size=$((songs * seconds * 30 + 64))k tmpfs "$card"
echo "E: $card removable" > "$work/home/.config/velbrook/drives"

now() { date +%s.%N; }
velbrook() {
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/cache" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    "$program" fill --destination 'E:\' --delete-old --no-fresh --quiet "$@"
}
# The reference: ffmpeg over the same files, two at a time, then a flush like the program's own.
reference() {
  rm -rf "$work/mp3" && mkdir "$work/mp3"
  (cd "$work/library" && ls -- *.flac | xargs -P2 -I{} ffmpeg -loglevel error -y -i {} -codec:a libmp3lame \
    -b:a 192k "$work/mp3/{}.mp3")
  sync -f "$work/mp3"
}
emptycard() { rm -rf "${card:?}"/* "$work/cache"; sync -f "$card"; }

declare -a fill ref copy
for round in $(seq 1 "$rounds"); do
  emptycard
  start=$(now); velbrook --source "$work/library" --convert --bitrate 192; fill+=("$(echo "$(now) - $start" | bc)")
  start=$(now); reference; ref+=("$(echo "$(now) - $start" | bc)")
  emptycard
  start=$(now); velbrook --source "$work/mp3"; copy+=("$(echo "$(now) - $start" | bc)")
done

. bench/stats.sh
SPREAD_DIGITS=1
f=$(median "${fill[@]}"); r=$(median "${ref[@]}"); c=$(median "${copy[@]}")
echo "$songs FLAC songs of $seconds s, $(nproc) cores, $rounds rounds (median, spread in seconds)"
printf '%-52s %8.1f  (%s)\n' "velbrook fill --convert, empty cache, tmpfs card" "$f" "$(spread "${fill[@]}")"
printf '%-52s %8.1f  (%s)\n' "ffmpeg -b:a 192k, two at a time (xargs -P2)" "$r" "$(spread "${ref[@]}")"
printf '%-52s %8.1f  (%s)\n' "velbrook fill of those MP3s alone, tmpfs card" "$c" "$(spread "${copy[@]}")"
printf 'conversion throughput, velbrook / ffmpeg:            %.2f  (target at least 0.9)\n' "$(echo "$r / $f" | bc -l)"
printf 'whole fill / (conversion + copying the MP3s):       %.2f  (target at most 1.1)\n' \
  "$(echo "$f / ($r + $c)" | bc -l)"
