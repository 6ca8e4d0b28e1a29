#!/usr/bin/env bash
# Builds Qt's Core, Gui and Widgets statically for x86_64 MinGW from Debian's
# own qt6-base source, once; later calls find it under ~/.cache/velbrook/,
# which keeps the installed Qt and the source packages (for the installer's
# source offer), not the build tree. The deb-src list it may add is removed.
# Prints the install prefix on its last line.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELBROOK_CACHE:-$HOME/.cache/velbrook}
prefix=$cache/qt6-mingw-x86_64
if [[ -f $prefix/.complete ]]; then echo "$prefix"; exit 0; fi

export DEBIAN_FRONTEND=noninteractive
source_list=/etc/apt/sources.list.d/velbrook-deb-src.sources
# The source list is the script's own for as long as it downloads, and goes with it.
forget_source_list() {
    if [[ -f $source_list ]]; then rm -f "$source_list" && apt-get update -qq; fi
}
trap forget_source_list EXIT
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    # The same archive as the binary packages, so the source is the Qt the host tools come from.
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$source_list"
    apt-get update -qq
fi
apt-get install -y -qq --no-install-recommends dpkg-dev g++-mingw-w64-x86-64-posix ninja-build \
    qt6-base-dev qt6-base-dev-tools > /dev/null

source_root=$cache/qt6-base-source
if [[ ! -d $source_root ]]; then
    mkdir -p "$source_root.part"
    (cd "$source_root.part" && apt-get source -qq --download-only qt6-base &&
        dpkg-source -x --skip-patches qt6-base_*.dsc src > /dev/null)
    mv "$source_root.part" "$source_root"
fi
forget_source_list
src=$source_root/src
# Without OpenGL the Windows platform plugin still names one OpenGL type.
python3 "$here/scripts/patch-qt-no-opengl.py" "$src"

build=$cache/qt6-mingw-x86_64-build
cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_libjpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF > "$cache/qt6-mingw-configure.log"
cmake --build "$build" --parallel "$(nproc)" > "$cache/qt6-mingw-build.log"
cmake --install "$build" > /dev/null
# Only the installed Qt (about 105 MB) and the source packages stay; the build tree is 2.5 GB.
rm -rf "$build" "$src"
touch "$prefix/.complete"
echo "$prefix"
