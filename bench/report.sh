#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs them all and prints their
# tables as Markdown (docs/performance.md is this script's output with notes).
# Needs root for the tmpfs and exFAT cards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
apt_missing=()
for tool in exfatprogs exfat-fuse; do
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
section "Keyed list: take and remove per draw";   build-bench/bench/bench_keyed_list; end
section "Whole run onto a tmpfs card";            build-bench/bench/bench_copy --card tmpfs --files 20000; end
section "Whole run onto an exFAT card (FUSE)";    build-bench/bench/bench_copy --card exfat --files 2000; end
section "Scan of 100,000 files in 10,000 folders"; build-bench/bench/bench_scan --files 100000 --folders 10000 2>/dev/null; end
section "Drawing and memory";                     build-bench/bench/bench_draw; end
