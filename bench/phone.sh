#!/usr/bin/env bash
# A fill of a phone over MTP against mtp-connect sending the same files in one
# libmtp session (connect included on both sides), in pairs that alternate
# which goes first; then cuts at random moments (the cable pulled or the
# program killed mid-fill), each followed by a fill that must leave only whole
# songs. Both run in the MTP lab's QEMU guest against umtp-responder.
#   bench/phone.sh [PAIRS] [CUTS] [SONGS] [KIB]   (default 5 pairs, 20 cuts, 8 songs of 4096 KiB)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} != --guest ]]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=ON > /dev/null
    cmake --build build-bench -j"$(nproc)" --target velbrook > /dev/null
    export MTPLAB_CACHE=${MTPLAB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velbrook/mtplab}
    tests/mtp-lab/run-mtp-guest.sh -t 3600 -s "tmpfs:512M" -w "$PWD" "$PWD/bench/phone.sh" --guest "$@" 2>&1 |
        grep --line-buffered -v -e 'is UNKNOWN in libmtp' -e 'report this VID/PID' -e 'Android device detected'
    exit "${PIPESTATUS[0]}"
fi
shift
pairs=${1:-5} cuts=${2:-20} songs=${3:-8} kib=${4:-4096}
program=$PWD/build-bench/src/app/velbrook
work=$(mktemp -d)
phone=$MTP_STORAGE/Music
gadget=/sys/kernel/config/usb_gadget/mtp/UDC
export HOME=$work/home
for ((i = 0; i < songs; ++i)); do head -c $((kib << 10)) /dev/urandom > "$work/song $i.mp3"; done
mkdir -p "$work/src/Album" && mv "$work"/*.mp3 "$work/src/Album/"
now() { date +%s.%N; }
fresh() { rm -rf "$phone"; mkdir -p "$phone"; sync; }
whole() {  # every song on the phone is whole; prints the count
    local n=0 f
    for f in "$phone"/*.mp3; do
        [[ -e $f ]] || continue
        cmp -s "$f" "$work/src/Album/${f##*/}" || { echo "partial: $f" >&2; return 1; }
        n=$((n + 1))
    done
    echo "$n"
}
fill() { "$program" fill --source "$work/src" --destination 'Z:\Music' --keep-old --no-playlist > /dev/null 2>&1; }
send_all() {
    local args=() f
    for f in "$work"/src/Album/*.mp3; do args+=(--sendfile "$f,/Music"); done
    mtp-connect "${args[@]}" > /dev/null 2>&1
}
plug_in() {
    ls /sys/class/udc > "$gadget"
    for _ in $(seq 100); do mtp-detect 2>&1 | grep -q 'Serial number' && return; sleep 0.3; done
}

ratios=()
declare -A t
for ((pair = 0; pair < pairs; ++pair)); do
    for side in $( ((pair % 2)) && echo "velbrook mtp" || echo "mtp velbrook"); do
        fresh
        a=$(now)
        if [[ $side = mtp ]]; then send_all; else fill; fi
        b=$(now)
        [[ $(whole) = "$songs" ]] || { echo "$side did not send every song whole"; exit 1; }
        t[$side]=$(echo "$b - $a" | bc -l)
    done
    ratios+=("$(echo "${t[mtp]} / ${t[velbrook]}" | bc -l)")
    printf "pair %d: mtp-connect %.2f s, velbrook %.2f s, ratio %.2f\n" $((pair + 1)) "${t[mtp]}" "${t[velbrook]}" "${ratios[-1]}"
done
sorted=$(printf '%s\n' "${ratios[@]}" | sort -g)
printf "fill of %d songs of %d KiB, mtp-connect's time / Velbrook's: median %.2f (%.2f-%.2f), %d pairs\n" "$songs" "$kib" \
    "$(echo "$sorted" | sed -n "$(((pairs + 1) / 2))p")" "$(echo "$sorted" | head -n 1)" "$(echo "$sorted" | tail -n 1)" "$pairs"

left=0 hits=0
record=$HOME/.local/state/velbrook/phones
for ((cut = 0; cut < cuts; ++cut)); do
    fresh
    # The program itself in the background, so that kill -9 reaches it.
    "$program" fill --source "$work/src" --destination 'Z:\Music' --keep-old --no-playlist > /dev/null 2>&1 &
    run=$!
    # Within the fill's 3 s, so that each cut lands on a song on its way.
    delay=$((300 + RANDOM % 2500))
    sleep "$((delay / 1000)).$(printf %03d $((delay % 1000)))"
    how=kill
    if ((cut % 2)); then how=unplug; echo > "$gadget"; else kill -9 "$run" 2> /dev/null || true; fi
    wait "$run" 2> /dev/null || true
    [[ $how = unplug ]] || echo > "$gadget"
    under_way=$(cat "$record"/*.txt 2> /dev/null | wc -l)
    ((under_way == 0)) || hits=$((hits + 1))
    plug_in
    next=0
    fill || next=$?
    if ! count=$(whole); then left=$((left + 1)); fi
    echo "cut $((cut + 1)) ($how after $delay ms, $under_way send under way): the next fill exits $next and" \
         "leaves ${count:-?} whole songs"
done
echo "$cuts cuts at random moments, $hits of them mid-send: $left left a partial song after the next fill"
rm -rf "$work"
