#!/usr/bin/env bash
# `velbrook check` of a card of 10,000 songs against `find` over the same card
# plus reading each song's first ten bytes (its tag header) once: the least
# any check of names, counts and tags must do. The card is exFAT through FUSE,
# as a card reader's stick, or tmpfs (CARD=tmpfs); the pairs alternate, warm.
# Needs root for the loop device and FUSE.
#   SONGS=10000 ROUNDS=5 CARD=exfat bench/check.sh [velbrook program]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/stats.sh
songs=${SONGS:-10000}
rounds=${ROUNDS:-5}
kind=${CARD:-exfat}
program=${1:-build-bench/src/app/velbrook}
if [ "$#" -eq 0 ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
  cmake --build build-bench -j"$(nproc)" --target velbrook > /dev/null
fi

work=$(mktemp -d /var/tmp/velbrook-check.XXXXXX)
. bench/card.sh
trap 'unmount_card; rm -rf "$work"' EXIT
mkdir -p "$work/card" "$work/home/.config/velbrook"
echo "E: $work/card removable" > "$work/home/.config/velbrook/drives"
mount_card "$kind" 512M
# Songs of 4 KB behind an ID3v2.3 tag header, 100 to a folder, and a cover each folder.
python3 - "$work/card" "$songs" <<'PY'
import os, sys
root, songs = sys.argv[1], int(sys.argv[2])
body = b"ID3\x03\x00\x00\x00\x00\x00\x00" + os.urandom(4086)
for song in range(songs):
    folder = os.path.join(root, f"{song // 100 + 1:03}")
    os.makedirs(folder, exist_ok=True)
    if song % 100 == 0:
        with open(os.path.join(folder, "cover.jpg"), "wb") as f:
            f.write(body[:100])
    with open(os.path.join(folder, f"Song {song:05} of a length like most.mp3"), "wb") as f:
        f.write(body)
PY
sync -f "$work/card"

check() {
  env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state" \
    "$program" check --destination 'E:\' --profile car --quiet > /dev/null 2>&1 || true
}
reference() { find "$work/card" -type f -print0 | xargs -0 head -qc 10 > /dev/null; }

check > /dev/null
reference
declare -a checked found ratios
for round in $(seq 1 "$rounds"); do
  c=$(seconds check)
  f=$(seconds reference)
  checked+=("$c")
  found+=("$f")
  ratios+=("$(echo "$c / $f" | bc -l)")
done

echo "$songs songs in $(((songs + 99) / 100)) folders on a $kind card, $(nproc) cores, $rounds pairs (median, spread)"
printf '%-52s %8.3f s  (%s)\n' "velbrook check --profile car" "$(median "${checked[@]}")" "$(SPREAD_DIGITS=3 spread "${checked[@]}")"
printf '%-52s %8.3f s  (%s)\n' "find | head -c 10 of each file" "$(median "${found[@]}")" "$(SPREAD_DIGITS=3 spread "${found[@]}")"
printf 'check / reference: median %.2f  (%s; target at most 1.5)\n' "$(median "${ratios[@]}")" "$(spread "${ratios[@]}")"
