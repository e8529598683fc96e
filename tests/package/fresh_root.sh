#!/usr/bin/env bash
# A fresh minimal Debian system in a folder, for checks that need a machine
# on which nothing of this project is installed: made by debootstrap from the
# mirror and release this machine's apt uses, entered with chroot.
#
# Usage: fresh_root.sh make DIR [PACKAGE...]   a minimal system with these packages
#        fresh_root.sh run DIR COMMAND...      COMMAND in it, with /proc and a clean
#                                              environment (NAME=VALUE words first set it)
# Needs root (or sudo) and debootstrap; the caller removes DIR.
set -euo pipefail
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
action=$1 root=$2
shift 2

case "$action" in
  make)
    # The release and the mirror of this machine's own apt sources.
    . /etc/os-release
    mirror=$( (cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      /etc/apt/sources.list.d/*.sources 2>/dev/null || true) |
      grep -Eo 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)
    if [[ -z $mirror ]]; then
      echo "fresh_root.sh: no Debian mirror in /etc/apt/sources*" >&2
      exit 1
    fi
    include=$(IFS=,; echo "$*")
    $sudo debootstrap --variant=minbase ${include:+--include="$include"} "$VERSION_CODENAME" \
      "$root" "$mirror" >"$root.log" 2>&1 || {
      tail -n 20 "$root.log"
      echo "fresh_root.sh: debootstrap failed" >&2
      exit 1
    }
    # The same sources as this machine (updates and security), for apt inside.
    $sudo rm -f "$root/etc/apt/sources.list"
    $sudo cp -r /etc/apt/sources.list /etc/apt/sources.list.d "$root/etc/apt/" 2>/dev/null || true
    $sudo cp /etc/resolv.conf "$root/etc/resolv.conf"
    $sudo mkdir -p "$root/tmp/check"
    ;;
  run)
    # /proc is mounted in a mount namespace of its own, gone when the command ends.
    $sudo unshare --mount --fork sh -c 'mount -t proc proc "$1/proc" && shift && exec "$@"' \
      fresh_root "$root" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 SOURCE_DATE_EPOCH=946684800 "$@"
    ;;
  *)
    echo "usage: fresh_root.sh make|run DIR ..." >&2
    exit 2
    ;;
esac
