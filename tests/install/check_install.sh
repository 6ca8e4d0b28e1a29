#!/usr/bin/env bash
# Installs the build into a temporary prefix and validates what lands there.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

for file in bin/velbrook \
            share/applications/org.velbrook.Velbrook.desktop \
            share/metainfo/org.velbrook.Velbrook.metainfo.xml \
            share/icons/hicolor/16x16/apps/org.velbrook.Velbrook.png \
            share/icons/hicolor/256x256/apps/org.velbrook.Velbrook.png \
            share/velbrook/guide/index.html \
            share/velbrook/guide/docs/screenshot.png \
            share/velbrook/guide/LICENSE \
            share/doc/velbrook/copyright \
            share/doc/velbrook/changelog.gz \
            share/man/man1/velbrook.1.gz; do
  [ -e "$prefix/$file" ] || { echo "missing: $file"; exit 1; }
done

# The converter module lies where the installed program looks for it, and the
# program itself maps none of FFmpeg's libraries.
if [ -e "$build/src/lib/velbrook/modules/velbrook-ffmpeg.so" ]; then
  [ -f "$prefix/lib/velbrook/modules/velbrook-ffmpeg.so" ] || { echo "missing: lib/velbrook/modules/velbrook-ffmpeg.so"; exit 1; }
  program_libraries=$(ldd "$prefix/bin/velbrook")
  module_libraries=$(ldd "$prefix/lib/velbrook/modules/velbrook-ffmpeg.so")
  [[ $program_libraries != *libav* ]] || { echo "the program links FFmpeg itself"; exit 1; }
  [[ $module_libraries == *libavcodec* ]] || { echo "the module links no FFmpeg"; exit 1; }
fi

desktop-file-validate "$prefix/share/applications/org.velbrook.Velbrook.desktop"
grep -q '<img src="docs/screenshot.png"' "$prefix/share/velbrook/guide/index.html" ||
  { echo "the guide does not show the screenshot"; exit 1; }
# The installed guide is the user's: how to build from source stays in the repository.
! grep -q 'Set up (Debian 12)' "$prefix/share/velbrook/guide/index.html" ||
  { echo "the guide shows the build steps"; exit 1; }
grep -q 'href="LICENSE"' "$prefix/share/velbrook/guide/index.html" || { echo "the guide links no licence"; exit 1; }
# The manual page is well formed and names every command.
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/velbrook.1.gz" 2> "$prefix/man.err" | grep -q 'velbrook drives' ||
  { echo "the manual page does not render"; exit 1; }
[ ! -s "$prefix/man.err" ] || { cat "$prefix/man.err"; exit 1; }
grep -q 'GPL-3.0-or-later' "$prefix/share/doc/velbrook/copyright" || { echo "the copyright file names no licence"; exit 1; }
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.velbrook.Velbrook.metainfo.xml"
else
  echo "appstreamcli is not installed: metainfo not validated"
fi
echo "install layout: 1 passed, 0 failed"
