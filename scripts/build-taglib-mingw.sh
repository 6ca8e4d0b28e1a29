#!/usr/bin/env bash
# Builds TagLib statically for x86_64 MinGW from Debian's own source package,
# once, without its zlib (compressed ID3v2 frames are rare, and read as
# unknown frames without it). Later calls find it under ~/.cache/velbrook/,
# which keeps the installed library and the source package (for the
# installer's source offer), not the build tree. The deb-src list it may add
# is removed. Prints the install prefix on its last line.
set -euo pipefail
cache=${VELBROOK_CACHE:-$HOME/.cache/velbrook}
prefix=$cache/taglib-mingw-x86_64
if [[ -f $prefix/.complete ]]; then echo "$prefix"; exit 0; fi
here=$(cd "$(dirname "$0")/.." && pwd)

export DEBIAN_FRONTEND=noninteractive
source_list=/etc/apt/sources.list.d/velbrook-deb-src.sources
forget_source_list() {
    if [[ -f $source_list ]]; then rm -f "$source_list" && apt-get update -qq; fi
}
trap forget_source_list EXIT
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$source_list"
    apt-get update -qq
fi
# TagLib's UTF-8 code is utfcpp's, a library of headers only, as Debian builds it.
apt-get install -y -qq --no-install-recommends dpkg-dev g++-mingw-w64-x86-64-posix cmake make pkg-config \
    libutfcpp-dev > /dev/null

sources=$cache/taglib-source
if [[ ! -d $sources ]]; then
    mkdir -p "$sources.part"
    (cd "$sources.part" && apt-get source -qq --download-only taglib && dpkg-source -x taglib_*.dsc taglib > /dev/null)
    mv "$sources.part" "$sources"
fi
forget_source_list
[[ -d $sources/taglib ]] || (cd "$sources" && dpkg-source -x taglib_*.dsc taglib > /dev/null)

cmake -S "$sources/taglib" -B "$cache/taglib-build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DWITH_ZLIB=OFF \
    -DCMAKE_CXX_FLAGS=-I/usr/include/utf8cpp \
    -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF > "$cache/taglib-mingw-configure.log" 2>&1
cmake --build "$cache/taglib-build" -j"$(nproc)" > "$cache/taglib-mingw-build.log" 2>&1
cmake --install "$cache/taglib-build" > /dev/null
# Only the installed library and the source package stay.
rm -rf "$sources/taglib" "$cache/taglib-build"
touch "$prefix/.complete"
echo "$prefix"
