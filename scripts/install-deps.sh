#!/usr/bin/env bash
# Installs the Debian packages Velbrook needs, by what they are for:
#   scripts/install-deps.sh build     building and running the program, and its package
#   scripts/install-deps.sh test      the tests, fuzzing and the card lab (adds build)
#   scripts/install-deps.sh windows   the Windows cross-build and Wine (adds build)
set -euo pipefail

build=(
  cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins
  libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev libtag1-dev libebur128-dev libmtp-dev
  dpkg-dev cmark gzip xdg-utils fonts-dejavu-core fonts-wqy-microhei
)
test=(
  clang-format clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  dbus python3-dbusmock exfatprogs exfat-fuse libfuse3-dev user-mode-linux kmod dosfstools mtools
  xvfb xauth desktop-file-utils appstream man-db lintian ffmpeg python3-mutagen libjpeg-turbo-progs lame mp3check
  qemu-system-x86 umtp-responder mtp-tools busybox-static
)
windows=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 nsis imagemagick ffmpeg)

packages=("${build[@]}")
for group in "$@"; do
  case "$group" in
    build) ;;
    test) packages+=("${test[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    *) echo "install-deps.sh: no group \"$group\" (build, test, windows)" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
