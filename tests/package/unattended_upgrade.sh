#!/usr/bin/env bash
# The upgrade from kontra 1.0.0-1 by Debian's own unattended-upgrade, on a
# site PC where the operator has set a port in /etc/serbus/ports.conf: in a
# minimal Debian 12 made with debootstrap from Debian's archive (some 700 MB
# in the working folder, removed at the end), with 1.0.0-1 installed by apt
# from a repository of its own and the new packages then added to it.
# Every package is upgraded, none held back, the edit kept; purging kontra
# keeps the edit, purging serbus removes the file.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$1"

mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
scratch work
root=$work/root
# What the root's commands said, kept in the working folder.
log=$PWD/unattended-upgrade.log

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# Runs a command in the root, its output in the log, failing with its end.
step() {
    echo "# $*" >>"$log"
    in_root "$@" </dev/null >>"$log" 2>&1 || fail "$* failed in the Debian root:"$'\n'"$(tail -30 "$log")"
}
status() {
    dpkg-query --admindir="$root/var/lib/dpkg" --show --showformat='${Version} ${db:Status-Abbrev}' "$1" 2>/dev/null || true
}
# The site's repository, /srv/kontra in the root, holding the packages given.
publish() {
    local repository=$root/srv/kontra
    rm -rf "$repository"
    mkdir -p "$repository"
    cp "$@" "$repository"
    (
        cd "$repository"
        apt-ftparchive packages . >Packages
        apt-ftparchive -o APT::FTPArchive::Release::Origin=KONTRA -o APT::FTPArchive::Release::Label=KONTRA \
            release . >Release
    )
}

debootstrap --variant=minbase --include=unattended-upgrades bookworm "$root" "$mirror" >"$log" 2>&1 ||
    fail "debootstrap from $mirror failed:"$'\n'"$(tail -20 "$log")"
echo 'deb [trusted=yes] file:/srv/kontra ./' >"$root/etc/apt/sources.list.d/kontra.list"
cat >"$root/etc/apt/apt.conf.d/90site" <<'EOF'
APT::Install-Recommends "false";
Unattended-Upgrade::Origins-Pattern { "origin=KONTRA"; };
EOF

publish "$old_deb"
step apt-get update
step apt-get install -y kontra
[ "$(status kontra)" = "1.0.0-1 ii " ] || fail "kontra 1.0.0-1 is not installed: '$(status kontra)'"
echo "COM2 = /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0" >>"$root/$conf"
edited=$(sha256 "$root/$conf")

new=()
for package in "${packages[@]}"; do new+=("$(deb "$package")"); done
publish "$old_deb" "${new[@]}"
step apt-get update
said=$PWD/unattended-upgrade.out
in_root unattended-upgrade -v </dev/null >"$said" 2>&1 || fail "unattended-upgrade failed:"$'\n'"$(cat "$said")"
if grep -Ei 'kept back|conffile prompt|^package .* not upgraded' "$said"; then
    fail "unattended-upgrade held a package back:"$'\n'"$(cat "$said")"
fi
for package in kontra serbus libserbus1; do
    [ "$(status "$package")" = "$version ii " ] ||
        fail "after unattended-upgrade $package is '$(status "$package")':"$'\n'"$(cat "$said")"
done
[ "$(sha256 "$root/$conf")" = "$edited" ] || fail "unattended-upgrade lost the edits of /$conf"
leftovers=$(find "$root/etc" -name 'ports.conf.dpkg-*' -o -name '*.kontra-upgrade')
[ -z "$leftovers" ] || fail "unattended-upgrade left $leftovers"

step apt-get purge -y kontra
[ "$(sha256 "$root/$conf")" = "$edited" ] || fail "purging kontra took /$conf"
step apt-get purge -y serbus
[ ! -e "$root/etc/serbus" ] || fail "purging serbus left /etc/serbus: $(ls -A "$root/etc/serbus")"
