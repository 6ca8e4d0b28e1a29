#!/usr/bin/env bash
# Installs the Debian packages Velbrook needs to build, run and test.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format clang libclang-rt-14-dev
  qt6-base-dev qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus python3-dbusmock exfatprogs exfat-fuse libfuse3-dev user-mode-linux kmod dosfstools mtools
  xvfb xauth desktop-file-utils appstream dpkg-dev xdg-utils cmark
  fonts-dejavu-core fonts-wqy-microhei
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 man-db
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
