#!/usr/bin/env bash
# Builds a user-mode Linux kernel with the kernel's own exFAT driver (and
# vfat, loop devices and the character sets built in) from Debian's
# linux-source-6.1, for the card lab's kernel-exFAT cases. Debian's
# user-mode kernel has no exFAT. About 20 minutes on 2 cores; the kernel is
# kept in ~/.cache/velbrook/, and a later call returns at once.
set -euo pipefail
cache=${XDG_CACHE_HOME:-$HOME/.cache}/velbrook
kernel=$cache/linux-uml-exfat
if [[ -x $kernel ]]; then
    echo "$kernel"
    exit 0
fi
"$(dirname "$0")/install-deps.sh" test
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    linux-source-6.1 bc flex bison xz-utils > /dev/null

work=$cache/uml-kernel-build
rm -rf "$work"
mkdir -p "$work"
tar -xJf /usr/src/linux-source-6.1.tar.xz -C "$work"
cd "$work"/linux-source-6.1
make ARCH=um defconfig > /dev/null
scripts/config --enable EXFAT_FS --enable VFAT_FS --enable FAT_FS --enable MSDOS_FS --enable BLK_DEV_LOOP \
    --enable NLS --enable NLS_UTF8 --enable NLS_CODEPAGE_437 --enable NLS_ISO8859_1 --enable MAGIC_SYSRQ \
    --enable DEVTMPFS --enable DEVTMPFS_MOUNT --enable HOSTFS --enable TMPFS
make ARCH=um olddefconfig > /dev/null
make ARCH=um -j"$(nproc)" linux > /dev/null
install -m 0755 linux "$kernel"
cd /
rm -rf "$work"
echo "$kernel"
