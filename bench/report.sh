#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs them all and prints their
# tables as Markdown (docs/performance.md is this script's output with notes).
# Needs root for the tmpfs and exFAT cards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
apt_missing=()
for tool in exfatprogs exfat-fuse strace xdotool; do
  dpkg-query -W -f='${Status}' "$tool" 2>/dev/null | grep -q "install ok installed" || apt_missing+=("$tool")
done
[ ${#apt_missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${apt_missing[@]}"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
cmake --build build-bench -j"$(nproc)" > /dev/null
export QT_QPA_PLATFORM=offscreen

section() { printf '\n### %s\n\n```\n' "$1"; }
end() { printf '```\n'; }

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),"
echo "$(free -g | awk '/Mem:/ {print $2}') GiB, Linux $(uname -r); library on $(df -T /tmp | awk 'NR==2 {print $2}')."
# The real program runs in a window: on the display given, else on an Xvfb of our own.
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :93 -screen 0 1024x768x24 > /dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb' EXIT
  export DISPLAY=:93
  sleep 1
fi
program=(build-bench/bench/bench_program --program build-bench/src/app/velbrook)

# One row per workload of the real program for the summary: median and spread
# of Velbrook, of its reference, and of the ratio, from bench_program's table.
summary=("| Workload | Velbrook | Reference | Ratio (spread) |" "|---|---|---|---|")
program_table() {  # title, reference's name, bench_program's arguments
  local title=$1 reference=$2 out
  shift 2
  out=$("${program[@]}" "$@" 2>/dev/null)
  section "$title"; printf '%s\n' "$out"; end
  summary+=("$(printf '%s\n' "$out" | awk -v title="$title" -v reference="$reference" '
    { for (i = 1; i <= NF; ++i) if ($i == "median") { m[++n] = $(i + 1) " " $(i + 2); lo[n] = $(i + 4); hi[n] = $(i + 6) } }
    END { if (n == 3) printf "| %s | %s | %s: %s | %s (%s–%s) |", title, m[1], reference, m[2], m[3], lo[3], hi[3];
          else printf "| %s | skipped | | |", title }')")
}
cp_flush="find | cp + flush"
program_table "Whole run, tmpfs card, 4 MiB songs" "$cp_flush" --card tmpfs --shape big
program_table "Whole run, tmpfs card, songs of about 136 KB" "$cp_flush" --card tmpfs --shape songs
program_table "Whole run, exFAT card (FUSE), 4 MiB songs" "$cp_flush" --card exfat --shape big
program_table "Whole run, exFAT card (FUSE), songs of about 136 KB" "$cp_flush" --card exfat --shape songs
program_table "Reading copies back (Verify copies), tmpfs card, 4 MiB songs" "no read-back" --card tmpfs --shape big --verify
program_table "Reading copies back (Verify copies), exFAT card (FUSE), 4 MiB songs" "no read-back" --card exfat --shape big --verify
memory=$("${program[@]}" --memory 2>/dev/null)
section "The real program's peak memory and run, 100,000 and 250,000 songs"; printf '%s\n' "$memory"; end
summary+=("$(printf '%s\n' "$memory" | awk '$1 ~ /^[0-9]+$/ {
    printf "| Peak memory and whole run, %d songs | %s MB, %s s | find: %s s | %s (run/find) |\n", $1, $2, $3, $4, $5 }
  /^growth/ { printf "| Memory growth per song | %s bytes | | |\n", $(NF-1) }')")
section "Engine alone, whole run onto a tmpfs card"; build-bench/bench/bench_copy --card tmpfs --files 2000; end
section "Engine alone, whole run onto an exFAT card (FUSE)"; build-bench/bench/bench_copy --card exfat --files 2000; end
section "Scan of 100,000 files in 10,000 folders"; build-bench/bench/bench_scan --files 100000 --folders 10000 2>/dev/null; end
section "System calls per copied song, engine alone"; build-bench/bench/bench_syscalls --files 2000; end
section "Keyed list: take and remove per draw";   build-bench/bench/bench_keyed_list; end
section "Drawing and memory, engine alone";       build-bench/bench/bench_draw; end
section "Rules and ratings: the tag scan, 100,000 songs"; build-bench/bench/bench_picks; end
section "Converting FLAC to MP3, against ffmpeg two at a time"; bench/conversion.sh build-bench/src/app/velbrook; end
section "Preparing a fill of whole albums with artists in balance"; bench/albums.sh build-bench/src/app/velbrook; end
section "Shuffling a card against copying its songs"; bench/shuffle.sh build-bench/src/app/velbrook; end
check=$(bench/check.sh build-bench/src/app/velbrook)
section "Checking a card of 10,000 songs for the car stereo"; printf '%s\n' "$check"; end
summary+=("$(printf '%s\n' "$check" | awk '/^velbrook check/ { v = $(NF-2) } /^find/ { f = $(NF-2) }
  /^check \/ reference/ { s = $6; gsub(/[(;]/, "", s)
    printf "| Card check, 10,000 songs, exFAT card (FUSE) | %s s | find + tag headers: %s s | %s (%s) |", v, f, $5, s }')")

for card in tmpfs exfat; do
  tags=$(CARD=$card bench/safe_tags.sh build-bench/src/app/velbrook)
  section "Player-safe tags on 1 GB of tagged MP3s, $card card"; printf '%s\n' "$tags"; end
  summary+=("$(printf '%s\n' "$tags" | awk -v card="$card" '/^fill --safe-tags, no cover/ { f = $(NF-2) }
    /^fill --safe-tags, covers kept/ { w = $(NF-2) }
    /^fill --no-safe-tags/ { o = $(NF-2) }
    /^first fill \/ without/ { fr = $6; fs = $7; gsub(/[()]/, "", fs) }
    /^safe tags \/ without/ { s = $7; gsub(/[(;]/, "", s)
      printf "| Player-safe tags, 1 GB of MP3s, %s card, first fill | %s s | without: %s s | %s (%s) |\n", card, f, o, fr, fs
      printf "| Player-safe tags, 1 GB of MP3s, %s card, covers kept | %s s | without: %s s | %s (%s) |", card, w, o, $6, s }')")
done

level=$(bench/leveling.sh build-bench/src/app/velbrook)
section "Even loudness on MP3s of real audio, tmpfs card"; printf '%s\n' "$level"; end
summary+=("$(printf '%s\n' "$level" | awk '/^fill --level-loudness track, measured/ { w = $(NF-2) }
  /^fill --level-loudness off/ { o = $(NF-2) }
  /^analysis and leveled/ { a = $4 }
  /^second fill \/ without/ { s = $6; gsub(/[(;]/, "", s)
    printf "| Even loudness, second fill (analysis %s x real time per core) | %s s | without: %s s | %s (%s) |", a, w, o, $5, s }')")

printf '\n### Summary: the real program beside its reference\n\n'
printf '%s\n' "${summary[@]}"
