#!/usr/bin/env bash
# Builds the Debian package build-release/velbrook_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-release.sh
(cd build-release && cpack > /dev/null)
package=$(ls build-release/velbrook_*.deb)
dpkg-deb -f "$package" Depends | grep -q libqt6widgets6 || { echo "$package lacks its Qt dependencies"; exit 1; }
dpkg-deb -f "$package" Depends | grep -q libavcodec || { echo "$package lacks its FFmpeg dependencies"; exit 1; }
echo "package: $package"
