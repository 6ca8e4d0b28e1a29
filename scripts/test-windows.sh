#!/usr/bin/env bash
# Cross-builds the Qt-free core and the Win32 backend with their tests for
# x86_64 Windows and runs them under Wine, against a card mapped as the
# removable drive E:. The i686 build of the console program (the core, the
# engine and the Win32 backend) is checked to compile and link.
# Everything Wine writes stays in a temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

# The program's own sources are compiled a few at a time as one (a unity
# build: the Linux builds compile each apart, and catch what one lacks);
# joined, a type of a source's own may be used in another's, which GCC
# warns of as it would in a header. Assertions on, no debugging information:
# it doubles the objects and nothing here reads it.
for arch in x86_64 i686; do
    cmake -S . -B "build-windows-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-$arch.cmake" \
          -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= -DVELBROOK_WINDOW=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
          -DCMAKE_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS=-Wno-subobject-linkage > /dev/null
    # The tests run on x86_64 only; i686 builds the program itself.
    targets=()
    [[ $arch == i686 ]] && targets=(--target velbrook-cli)
    cmake --build "build-windows-$arch" -j"$(nproc)" "${targets[@]}"
done
build=build-windows-x86_64

work=$(mktemp -d)
card=$work/card
mounted=no
cleanup() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
    [[ $mounted == yes ]] && umount "$card"
    rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No menu entries or file associations for the user, no Mono or Gecko downloads.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export DISPLAY=
wineboot -i > /dev/null 2>&1

mkdir -p "$card" "$work/empty"
if [[ $(id -u) -eq 0 ]] && mount -t tmpfs -o size=64m velbrook-test-card "$card" 2>/dev/null; then
    mounted=yes
else
    echo "note: the test card is a plain folder (mounting a tmpfs needs root)"
fi
ln -sfn "$card" "$WINEPREFIX/dosdevices/e:"
ln -sfn "$work/empty" "$WINEPREFIX/dosdevices/f:"
# Wine takes a drive for removable when its type says so; read when the server starts.
wine reg add 'HKLM\Software\Wine\Drives' /v e: /d floppy /f /reg:64 > /dev/null 2>&1
wineserver -k
wineserver -p
export VELBROOK_TEST_CARD=E:

status=0
for test in test_common test_engine test_command_line test_win32; do
    echo "== $test (x86_64, Wine)"
    wine "$build/tests/$test.exe" --gtest_brief=1 || status=1
done
echo "== test_conversion: skipped, the Windows test build has no converter (only scripts/package-windows.sh cross-builds FFmpeg, and smoke-tests the conversion)"

# The console program as a user meets it in cmd: cmd waits for it and keeps its
# exit code; names in any script pass the command line and reach the console
# as UTF-8.
echo "== velbrook-cli.exe (x86_64, Wine, from cmd)"
export LC_ALL=C.UTF-8
cli="Z:$(pwd | tr / '\\')\\$build\\src\\console\\velbrook-cli.exe"
music=$work/music/Björk
mkdir -p "$music"
head -c 4096 /dev/urandom > "$music/Jóga.mp3"
console_check() {  # what, command line after the program, expected exit, text the output must hold
    local out
    # cmd ends with the program's code, which is no failure of this script.
    out=$(wine cmd /c "$cli $2 & echo exit=%errorlevel%" 2>&1 | tr -d '\r' || true)
    if [[ $out == *"exit=$3"* && $out == *"$4"* ]]; then
        echo "ok: $1"
    else
        echo "FAILED: $1"; echo "$out"; status=1
    fi
}
console_check "--version" "--version" 0 "velbrook 1.0.0"
console_check "/? prints the help" "/?" 0 "Usage: velbrook"
console_check "an unknown command" "fil" 2 'unknown command "fil"'
console_check "a fill from a folder of a non-ASCII name" \
    "fill --source Z:$(echo "$music" | tr / '\\') --destination E:\\ --keep-old --json" 0 '"target":"E:\\Jóga.mp3"'
[[ -f "$card/Jóga.mp3" ]] || { echo "FAILED: the song is not on the card"; status=1; }
console_check "a shuffle of that card" "shuffle --destination E:\\ --json" 0 '"path":"E:\\Jóga.mp3"'
[[ -f "$card/Jóga.mp3" && ! -e "$card/.velbrook-shuffle" ]] || { echo "FAILED: the shuffle left the card changed"; status=1; }

# What Windows reads inside the .exe files before they run: the manifest and
# Properties > Details (Wine shows neither).
echo "== resources of the .exe files"
resources_check() {  # file, what, UTF-16 text it must hold, UTF-8 text it must hold
    if strings -el "$1" | grep -x "$3" > /dev/null && strings "$1" | grep "$4" > /dev/null; then
        echo "ok: $2"
    else
        echo "FAILED: $2"; status=1
    fi
}
resources_check "$build/src/console/velbrook-cli.exe" "velbrook-cli.exe has its version and manifest" \
    "Velbrook on the command line: fill and drives" "<longPathAware[^>]*>true</longPathAware>"

# The installer's logic, over stand-ins for the files it installs (the real
# program needs the Windows Qt build of scripts/package-windows.sh): a silent
# install fills the uninstall entry, and the uninstaller removes the shortcuts
# the Tool menu made in the user's own folders.
echo "== the installer (stand-in files, Wine)"
# The uninstaller hands over to a copy of itself and returns at once: wait for its work.
gone() { for _ in $(seq 1 60); do [[ -e $1 ]] || return 0; sleep 1; done; }
stage=$work/stage
mkdir -p "$stage/guide" "$stage/source"
for file in velbrook.exe velbrook-cli.exe LICENSE.txt SOURCE.txt guide/index.html source/source.tar.gz; do
    echo stand-in > "$stage/$file"
done
convert -size 16x16 xc:blue "$work/icon.ico"
makensis -V1 -DSTAGE="$stage" -DVERSION=1.0.0 -DICON="$work/icon.ico" -DSIZE_KB=123 \
         -DOUTFILE="$WINEPREFIX/drive_c/velbrook-installer.exe" packaging/windows/velbrook.nsi
resources_check "$WINEPREFIX/drive_c/velbrook-installer.exe" "the installer has its version" \
    "Velbrook installer" "Nullsoft"
wine 'C:\velbrook-installer.exe' /S
entry=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velbrook' /reg:64 2>/dev/null | tr -d '\r' || true)
for value in 'QuietUninstallString    REG_SZ    "C:\Program Files\Velbrook\uninstall.exe" /S' \
             'EstimatedSize    REG_DWORD    0x7b' \
             'URLInfoAbout    REG_SZ    C:\Program Files\Velbrook\guide\index.html'; do
    [[ $entry == *"$value"* ]] && echo "ok: the uninstall entry holds $value" ||
        { echo "FAILED: the uninstall entry lacks $value"; echo "$entry"; status=1; }
done
profile=$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')" || true)
programs="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
mkdir -p "$profile/Desktop" "$programs"
echo link > "$profile/Desktop/Velbrook.lnk"
echo link > "$programs/Velbrook.lnk"
wine 'C:\Program Files\Velbrook\uninstall.exe' /S
gone "$WINEPREFIX/drive_c/Program Files/Velbrook" && sleep 2
for left in "$profile/Desktop/Velbrook.lnk" "$programs/Velbrook.lnk" "$WINEPREFIX/drive_c/Program Files/Velbrook"; do
    [[ ! -e $left ]] && echo "ok: the uninstaller removed ${left#"$WINEPREFIX"/}" ||
        { echo "FAILED: the uninstaller left $left"; status=1; }
done
# For the current user alone: no administrator rights, under %LOCALAPPDATA%\Programs.
wine 'C:\velbrook-installer.exe' /S /CurrentUser
mine="$profile/AppData/Local/Programs/Velbrook"
[[ -f $mine/velbrook-cli.exe ]] && echo "ok: a per-user install lands in the user's Programs folder" ||
    { echo "FAILED: no per-user install in $mine"; status=1; }
user_entry=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velbrook' 2>/dev/null |
             tr -d '\r' || true)
[[ $user_entry == *'AppData\Local\Programs\Velbrook'* ]] && echo "ok: its uninstall entry is the user's own" ||
    { echo "FAILED: no uninstall entry under HKCU"; echo "$user_entry"; status=1; }
wine "$(winepath -w "$mine/uninstall.exe")" /S
gone "$mine" && sleep 2
[[ ! -e $mine ]] && echo "ok: the per-user uninstall removed it" || { echo "FAILED: $mine is left"; status=1; }
exit $status
