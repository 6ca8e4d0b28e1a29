#!/usr/bin/env bash
# Builds velbrook.exe with a static Qt for x86_64 Windows and wraps it in an
# NSIS installer, build-windows-app/package/velbrook-<version>-setup-x86_64.exe.
# Then a smoke test: the installer runs under Wine, the installed program
# starts under Xvfb, finds a tmpfs card as the removable E:, completes a whole
# run onto it, and the copies are compared with their sources. A screenshot
# of the window goes to build-windows-app/screenshot-windows.png (copy it to docs/ to
# refresh the guide's). The first call builds
# Qt (about half an hour); later calls take it from ~/.cache/velbrook/.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
scripts/install-deps.sh windows
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends nsis xvfb xauth xdotool imagemagick x11-apps cmark \
    python3-mutagen > /dev/null

qt=$(scripts/build-qt-mingw.sh | tail -1)
ffmpeg=$(scripts/build-ffmpeg-mingw.sh | tail -1)
taglib=$(scripts/build-taglib-mingw.sh | tail -1)
version=$(sed -n 's/^project(Velbrook VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The program's icon, drawn by the Linux build's render_icons, as one .ico.
cmake -S . -B build-icons -DVELBROOK_TESTS=OFF -DVELBROOK_BENCH=OFF > /dev/null
cmake --build build-icons --target icons -j"$(nproc)" > /dev/null
icon=$here/build-icons/velbrook.ico
convert build-icons/icons/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/org.velbrook.Velbrook.png "$icon"

build=build-windows-app
cmake -S . -B $build -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake -DVELBROOK_QT_PREFIX="$qt" \
      -DVELBROOK_CONVERTER=ON -DVELBROOK_FFMPEG_PREFIX="$ffmpeg" \
      -DVELBROOK_TAGLIB=ON -DVELBROOK_TAGLIB_PREFIX="$taglib" \
      -DVELBROOK_WINDOWS_ICON="$icon" \
      -DQT_HOST_PATH=/usr -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo \
      -DCMAKE_BUILD_TYPE=Release -DVELBROOK_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON > /dev/null
cmake --build $build -j"$(nproc)"

stage=$build/stage
rm -rf "$stage" && mkdir -p "$stage/guide" "$stage/source"
x86_64-w64-mingw32-strip -o "$stage/velbrook.exe" $build/src/app/velbrook.exe
x86_64-w64-mingw32-strip -o "$stage/velbrook-cli.exe" $build/src/console/velbrook-cli.exe
cmake -DREADME=README.md -DDOCS=docs -DLICENSE=LICENSE -DOUT="$stage/guide" -DHOST=windows -P cmake/BuildGuide.cmake
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
qt_package=$(basename "$(ls ~/.cache/velbrook/qt6-base-source/qt6-base_*.dsc)" .dsc)
ffmpeg_package=$(basename "$(ls ~/.cache/velbrook/ffmpeg-source/ffmpeg_*.dsc)" .dsc)
lame_package=$(basename "$(ls ~/.cache/velbrook/ffmpeg-source/lame_*.dsc)" .dsc)
taglib_package=$(basename "$(ls ~/.cache/velbrook/taglib-source/taglib_*.dsc)" .dsc)
sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/6.4.2/" -e "s/@QT_PACKAGE@/$qt_package/" \
    -e "s/@FFMPEG_PACKAGE@/$ffmpeg_package/" -e "s/@LAME_PACKAGE@/$lame_package/" \
    -e "s/@TAGLIB_PACKAGE@/$taglib_package/" \
    packaging/windows/SOURCE.txt.in | sed 's/$/\r/' > "$stage/SOURCE.txt"
git archive --format=tar.gz --prefix="velbrook-$version/" -o "$stage/source/velbrook-$version-source.tar.gz" HEAD

package=$build/package
mkdir -p "$package/qt-source"
installer=$here/$package/velbrook-$version-setup-x86_64.exe
makensis -V2 -DSTAGE="$here/$stage" -DVERSION="$version" -DICON="$icon" -DSIZE_KB="$(du -sk "$stage" | cut -f1)" \
         -DOUTFILE="$installer" packaging/windows/velbrook.nsi > /dev/null
# The Qt source the GPL and LGPL ask for travels beside the installer.
cp ~/.cache/velbrook/qt6-base-source/qt6-base_* "$package/qt-source/"
cp scripts/patch-qt-no-opengl.py "$package/qt-source/"
mkdir -p "$package/ffmpeg-source"
cp ~/.cache/velbrook/ffmpeg-source/{ffmpeg,lame}_* "$package/ffmpeg-source/"
mkdir -p "$package/taglib-source"
cp ~/.cache/velbrook/taglib-source/taglib_* "$package/taglib-source/"
echo "installer: $installer ($(du -h "$installer" | cut -f1))"

# The smoke test, in a Wine prefix and an X server of its own.
work=$(mktemp -d)
card=$work/card
mounted=no
xvfb=
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    [[ $mounted == yes ]] && umount "$card"
    rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
wineboot -i > /dev/null 2>&1

cp "$installer" "$WINEPREFIX/drive_c/velbrook-setup.exe"
wine "C:\\velbrook-setup.exe" /S
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Velbrook"
for file in velbrook.exe velbrook-cli.exe uninstall.exe LICENSE.txt SOURCE.txt guide/index.html \
            "source/velbrook-$version-source.tar.gz"; do
    [[ -f "$installed/$file" ]] || { echo "the installer did not put $file in place"; exit 1; }
done
[[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velbrook/Velbrook.lnk" ]] ||
    { echo "no Start-menu entry"; exit 1; }

mkdir -p "$card" "$work/music/Album"
if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=32m velbrook-smoke-card "$card"; then mounted=yes; fi
for i in $(seq 1 24); do head -c $((100000 + i * 1000)) /dev/urandom > "$work/music/Album/song $i.mp3"; done
echo "not music" > "$work/music/Album/cover.jpg"
ln -sfn "$card" "$WINEPREFIX/dosdevices/e:"
wine reg add 'HKLM\Software\Wine\Drives' /v e: /d floppy /f /reg:64 > /dev/null 2>&1
source_text=$(winepath -w "$work/music")
key='HKCU\Software\Velbrook'
wine reg add "$key" /v 0 /d "$source_text" /f > /dev/null
wine reg add "$key" /v 1 /d 'E:\' /f > /dev/null
wine reg add "$key" /v 2 /d 1 /f > /dev/null
wine reg add "$key" /v 4 /d 0 /f > /dev/null
wineserver -k
sleep 1

wine "C:\\Program Files\\Velbrook\\velbrook.exe" &
program=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Velbrook' | head -1)
[[ -n $window ]] || { echo "the window did not show"; exit 1; }
sleep 3
xwd -silent -id "$window" | convert xwd:- "$here/$build/screenshot-windows.png"
height=$(xdotool getwindowgeometry "$window" | sed -n 's/.*x\([0-9]*\)$/\1/p')
# "Copy files" spans the window's width just above its bottom edge.
xdotool mousemove --window "$window" 262 $((height - 18)) click 1
# The finishing action "Terminate the program." ends it once the run is over.
for _ in $(seq 1 120); do kill -0 $program 2>/dev/null || break; sleep 1; done
if kill -0 $program 2>/dev/null; then echo "the run did not end"; exit 1; fi

check_card() {
    copies=0
    for song in "$work"/music/Album/*.mp3; do
        name=$(basename "$song")
        [[ -f "$card/$name" ]] || { echo "$1: missing on the card: $name"; exit 1; }
        cmp -s "$song" "$card/$name" || { echo "$1: differs from its source: $name"; exit 1; }
        copies=$((copies + 1))
    done
    [[ ! -e "$card/cover.jpg" ]] || { echo "$1: a file that is no music was copied"; exit 1; }
    leftovers=$(find "$card" -name '.velbrook-*' | wc -l)
    [[ $leftovers -eq 0 ]] || { echo "$1: temporary files were left on the card"; exit 1; }
}
check_card window
echo "smoke test: the installed program copied all $copies songs onto the removable E: under Wine, byte for byte"

# The same program from a terminal: the drive table, then a fill that puts
# back the songs taken off the card.
program_exe="C:\\Program Files\\Velbrook\\velbrook.exe"
drives=$(wine "$program_exe" drives | tr -d '\r')
grep -q '^E: .* removable ' <<< "$drives" || { echo "velbrook drives did not list E: as removable:"; echo "$drives"; exit 1; }
rm "$card"/song\ {1..5}.mp3
status=0
events=$(wine "$program_exe" fill --keep-old --json | tr -d '\r') || status=$?
[[ $status -eq 0 ]] || { echo "velbrook fill ended with $status"; exit 1; }
copied=$(grep -c '"event":"copied"' <<< "$events" || true)
[[ $copied -eq 5 ]] || { echo "velbrook fill copied $copied songs, not the 5 missing:"; echo "$events"; exit 1; }
check_card "velbrook fill"
echo "smoke test: velbrook drives lists E: as removable; velbrook fill put the 5 songs taken off the card back"

# Conversion: a FLAC and an Opus song become MP3s on the card.
mkdir -p "$work/convert"
ffmpeg -loglevel error -f lavfi -i "nullsrc=s=900x700,geq=random(1)*255:128:128" -frames:v 1 "$work/cover.png"
ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=5 -i "$work/cover.png" -map 0 -map 1 -c:v copy \
    -disposition:v attached_pic -ac 2 -metadata title=Flac -metadata artist='Björk' "$work/convert/a.flac"
ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=5 -i "$work/cover.png" -map 0 -map 1 -c:v copy \
    -disposition:v attached_pic -id3v2_version 4 -metadata title='Snow ☃' "$work/convert/c.mp3"
ffmpeg -loglevel error -f lavfi -i sine=frequency=440:duration=5 -c:a libopus -metadata title=Opus "$work/convert/b.opus"
status=0
events=$(wine "$program_exe" fill --source "$(winepath -w "$work/convert")" --destination 'E:\' --delete-old \
         --convert --keep-art --safe-tags --json | tr -d '\r') || status=$?
[[ $status -eq 0 ]] || { echo "velbrook fill --convert ended with $status:"; echo "$events"; exit 1; }
for name in a b; do
    probed=$(ffprobe -v error -show_entries stream=codec_name:format=duration -of default=nw=1 "$card/$name.mp3" || true)
    grep -q '^codec_name=mp3$' <<< "$probed" && grep -q '^duration=5\.' <<< "$probed" ||
        { echo "$name.mp3 on the card is no MP3 of 5 s:"; echo "$probed"; echo "$events"; exit 1; }
done
# Their tags as ID3v2.3 in Latin-1 where it fits, the PNG cover as a baseline JPEG of 500 pixels, read by mutagen.
for expected in "a.mp3 TPE1=latin1:Björk" "a.mp3 APIC=image/jpeg:3::" "c.mp3 TIT2=utf16:Snow ☃" "c.mp3 version=2.3"; do
    name=${expected%% *}
    tags=$(/usr/bin/python3 tests/conversion/read_id3.py "$card/$name")
    grep -qF "${expected#* }" <<< "$tags" || { echo "$name lacks ${expected#* }:"; echo "$tags"; exit 1; }
    grep -q '^APIC=.*:500x[0-9]*:baseline$' <<< "$tags" || { echo "$name has no cover fit for players:"; echo "$tags"; exit 1; }
done
echo "smoke test: velbrook fill --convert put a FLAC and an Opus song on the card as MP3s, tags and art fit for players"
