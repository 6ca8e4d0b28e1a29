# Shared by the bench scripts: a card at "$work/card", a tmpfs or an exFAT
# image through FUSE on a loop device, and its removal. Needs root.
#   work=$(mktemp -d ...); . bench/card.sh; trap 'unmount_card; rm -rf "$work"' EXIT
#   mount_card exfat 512M      -> "$work/card", backed by "$work/card.img"
loop=
mount_card() {  # kind (tmpfs or exfat), size (as truncate and tmpfs take it: 512M)
  mkdir -p "$work/card"
  if [ "$1" = tmpfs ]; then
    mount -t tmpfs -o size="$2" tmpfs "$work/card"
    return
  fi
  truncate -s 0 "$work/card.img"
  truncate -s "$2" "$work/card.img"
  mkfs.exfat -L CARD "$work/card.img" > /dev/null
  loop=$(losetup -f --show "$work/card.img")
  mount.exfat-fuse "$loop" "$work/card" > /dev/null 2>&1
}
unmount_card() {
  if mountpoint -q "$work/card"; then umount "$work/card"; fi
  if [ -n "$loop" ]; then losetup -d "$loop"; loop=; fi
}
