#!/usr/bin/env bash
# Even loudness: a fill of MP3s of real audio (a tone of 4 minutes at -30
# LUFS, every song its own file) leveled on the card, against the same fill
# without leveling. The first fill measures every song and makes its leveled
# copy; the later ones find both kept. Also the analysis's speed, in times
# real time per core, from the first fill's extra time. Each run goes onto an
# emptied card, tmpfs or exFAT through FUSE (CARD=exfat); the rounds
# alternate. Needs root for the card.
# FIRST_ROUNDS (all by default) limits the first fills, the long ones, to the first rounds.
#   SONGS=48 ROUNDS=3 FIRST_ROUNDS=3 CARD=tmpfs bench/leveling.sh [velbrook program]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/stats.sh
songs=${SONGS:-48}
rounds=${ROUNDS:-3}
first_rounds=${FIRST_ROUNDS:-$rounds}
kind=${CARD:-tmpfs}
seconds_each=240
program=${1:-build-bench/src/app/velbrook}
if [ "$#" -eq 0 ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
  cmake --build build-bench -j"$(nproc)" > /dev/null
fi

work=$(mktemp -d /var/tmp/velbrook-level.XXXXXX)
. bench/card.sh
trap 'unmount_card; rm -rf "$work"' EXIT
mkdir -p "$work/card" "$work/music" "$work/home/.config/velbrook"
echo "E: $work/card removable" > "$work/home/.config/velbrook/drives"
mount_card "$kind" $((songs * 5 + 100))M

# Two tones a fifth apart, slowly swelling, about -30 LUFS: music the meter and the limiter must work for.
ffmpeg -loglevel error -y -f lavfi \
  -i "aevalsrc=0.05*(sin(2*PI*220*t)+sin(2*PI*330*t))*(0.6+0.4*sin(2*PI*0.1*t)):s=44100:d=$seconds_each" \
  -ac 2 -c:a libmp3lame -b:a 128k "$work/song.mp3"
for song in $(seq 1 "$songs"); do cp "$work/song.mp3" "$work/music/song $song.mp3"; done
rm -f "$work/song.mp3"
sync

fill() {
  rm -rf "${work:?}/card/"* "$work/home/.local"
  # A first fill has measured nothing and leveled nothing yet.
  if [ "$1" = --first ]; then rm -rf "$work/home/.cache"; shift; fi
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    "$program" fill --source "$work/music" --destination 'E:\' --keep-old "$@" > /dev/null 2>&1
}

fill --level-loudness track
declare -a first with without firstRatios ratios speeds
for round in $(seq 1 "$rounds"); do
  if [ "$round" -le "$first_rounds" ]; then f=$(seconds fill --first --level-loudness track); fi
  w=$(seconds fill --level-loudness track)
  o=$(seconds fill --level-loudness off)
  with+=("$w")
  without+=("$o")
  ratios+=("$(echo "$w / $o" | bc -l)")
  if [ "$round" -le "$first_rounds" ]; then
    first+=("$f")
    firstRatios+=("$(echo "$f / $o" | bc -l)")
    speeds+=("$(echo "$songs * $seconds_each / (($f - $o) * $(nproc))" | bc -l)")
  fi
done

echo "$songs MP3s of $seconds_each s at 128 kbit/s onto a $kind card, $(nproc) cores, $rounds rounds," \
  "$first_rounds with a first fill (median, spread)"
printf '%-48s %8.3f s  (%s)\n' "fill --level-loudness track, nothing measured" "$(median "${first[@]}")" \
  "$(SPREAD_DIGITS=3 spread "${first[@]}")"
printf '%-48s %8.3f s  (%s)\n' "fill --level-loudness track, measured before" "$(median "${with[@]}")" \
  "$(SPREAD_DIGITS=3 spread "${with[@]}")"
printf '%-48s %8.3f s  (%s)\n' "fill --level-loudness off" "$(median "${without[@]}")" \
  "$(SPREAD_DIGITS=3 spread "${without[@]}")"
printf 'analysis and leveled copies: %.0f x real time per core (%s; target at least 20)\n' \
  "$(median "${speeds[@]}")" "$(SPREAD_DIGITS=0 spread "${speeds[@]}")"
printf 'first fill / without: median %.2f  (%s)\n' "$(median "${firstRatios[@]}")" "$(spread "${firstRatios[@]}")"
printf 'second fill / without: median %.2f  (%s; target at most 1.05)\n' "$(median "${ratios[@]}")" \
  "$(spread "${ratios[@]}")"
