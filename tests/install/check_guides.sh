#!/usr/bin/env bash
# Builds the user guide for each system from the README and checks that each
# speaks of its own system only.
set -euo pipefail
source="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
failed=0
for host in linux windows; do
  cmake -DREADME="$source/README.md" -DDOCS="$source/docs" -DLICENSE="$source/LICENSE" -DOUT="$out/$host" \
        -DHOST=$host -P "$source/cmake/BuildGuide.cmake"
done
has() {  # host, text the guide must hold
  grep -qF -- "$2" "$out/$1/index.html" || { echo "the $1 guide lacks: $2"; failed=1; }
}
lacks() {  # host, text the guide must not hold
  ! grep -qF -- "$2" "$out/$1/index.html" || { echo "the $1 guide holds: $2"; failed=1; }
}
for text in "Drive letters on Linux" "man velbrook" "~/.config/velbrook" "systemd-logind"; do
  has linux "$text"
  lacks windows "$text"
done
for text in "HKEY_CURRENT_USER\\Software\\Velbrook" "velbrook-cli /?" "%LOCALAPPDATA%\\Velbrook\\last-run.txt" \
            "reg delete"; do
  has windows "$text"
done
lacks linux "reg delete"
for host in linux windows; do
  for text in "Set up (Debian 12)" "apt-get" "only linux" "only windows"; do lacks $host "$text"; done
done
lacks windows "scripts/package-windows.sh"
[ $failed -eq 0 ] && echo "user guides: 2 passed, 0 failed"
exit $failed
