#!/usr/bin/env bash
# Builds LAME and FFmpeg's libraries statically for x86_64 MinGW from Debian's
# own source packages, once, with only what the converter needs: the demuxers
# and decoders of the formats it converts, the resampler, the LAME encoder and
# the MP3 muxer, and for cover art the PNG and JPEG decoders, the scaler and
# the JPEG encoder (with MinGW's zlib from Debian for PNG); and libebur128,
# which measures loudness. Later calls find them under ~/.cache/velbrook/, which keeps
# the installed libraries and the source packages (for the installer's source
# offer), not the build trees. The deb-src list it may add is removed.
# Prints the install prefix on its last line.
set -euo pipefail
cache=${VELBROOK_CACHE:-$HOME/.cache/velbrook}
prefix=$cache/ffmpeg-mingw-x86_64
# The marker names what was built; libraries of an older set are built again.
built=3
if [[ $(cat "$prefix/.complete" 2> /dev/null) == "$built" ]]; then echo "$prefix"; exit 0; fi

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
apt-get install -y -qq --no-install-recommends dpkg-dev g++-mingw-w64-x86-64-posix nasm make cmake pkg-config \
    libz-mingw-w64-dev > /dev/null

sources=$cache/ffmpeg-source
if [[ ! -d $sources ]]; then
    mkdir -p "$sources.part"
    (cd "$sources.part" && apt-get source -qq --download-only lame ffmpeg libebur128 &&
        dpkg-source -x lame_*.dsc lame > /dev/null && dpkg-source -x ffmpeg_*.dsc ffmpeg > /dev/null &&
        dpkg-source -x libebur128_*.dsc libebur128 > /dev/null)
    mv "$sources.part" "$sources"
fi
forget_source_list
[[ -d $sources/lame ]] || (cd "$sources" && dpkg-source -x lame_*.dsc lame > /dev/null)
[[ -d $sources/ffmpeg ]] || (cd "$sources" && dpkg-source -x ffmpeg_*.dsc ffmpeg > /dev/null)
if ! compgen -G "$sources/libebur128_*.dsc" > /dev/null; then
    echo "build-ffmpeg-mingw.sh: the source packages were fetched for an older set; remove $sources" >&2
    exit 1
fi
[[ -d $sources/libebur128 ]] || (cd "$sources" && dpkg-source -x libebur128_*.dsc libebur128 > /dev/null)

host=x86_64-w64-mingw32
(cd "$sources/lame" &&
    ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared --disable-frontend \
        --disable-decoder --disable-gtktest > "$cache/lame-mingw-configure.log" &&
    make -j"$(nproc)" > "$cache/lame-mingw-build.log" && make install > /dev/null)

(cd "$sources/ffmpeg" &&
    ./configure --prefix="$prefix" --target-os=mingw32 --arch=x86_64 --cross-prefix=$host- \
        --enable-static --disable-shared --disable-programs --disable-doc --disable-network \
        --disable-avdevice --disable-avfilter --disable-postproc --disable-debug \
        --disable-everything --enable-swresample --enable-swscale --enable-zlib --enable-protocol=file \
        --enable-demuxer=flac,ogg,mov,wav,asf,aac,mp3 \
        --enable-decoder=flac,vorbis,opus,aac,alac,mp3,mp3float,wmav1,wmav2,pcm_s16le,pcm_s24le,pcm_s32le,pcm_f32le,pcm_u8,png,mjpeg \
        --enable-parser=flac,vorbis,opus,aac,mpegaudio \
        --enable-libmp3lame --enable-encoder=libmp3lame,mjpeg --enable-muxer=mp3 \
        --extra-cflags="-I$prefix/include" --extra-ldflags="-L$prefix/lib" \
        > "$cache/ffmpeg-mingw-configure.log" &&
    make -j"$(nproc)" > "$cache/ffmpeg-mingw-build.log" && make install > /dev/null)
# MinGW has no sys/queue.h: the library's own copy stands in.
cmake -S "$sources/libebur128" -B "$cache/ebur128-build" \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/toolchains/mingw-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DENABLE_INTERNAL_QUEUE_H=ON > "$cache/ebur128-mingw-configure.log" 2>&1
cmake --build "$cache/ebur128-build" -j"$(nproc)" > "$cache/ebur128-mingw-build.log" 2>&1
cmake --install "$cache/ebur128-build" > /dev/null
# Only the installed libraries and the source packages stay.
rm -rf "$sources/lame" "$sources/ffmpeg" "$sources/libebur128" "$cache/ebur128-build"
echo "$built" > "$prefix/.complete"
echo "$prefix"
