#!/usr/bin/env bash
# The packages installed by dpkg into scratch roots, in two steps:
#   upgrade SOURCE  the upgrade from kontra 1.0.0-1 with an edited
#                   /etc/serbus/ports.conf, in each order that dpkg may
#                   unpack the packages in: the edit is kept, never asked
#                   about, and no longer kontra's: purging kontra keeps it,
#                   purging serbus removes it
#   install SOURCE  the first install of serbus on a machine that never had
#                   kontra (as every machine of an architecture that
#                   1.0.0-1 was not made for)
set -euo pipefail
step=$1
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$2"

scratch work
# kontra 1.0.0-1's postinst and postrm run ldconfig, which would rebuild
# this machine's cache: here it does nothing.
mkdir "$work/bin"
printf '#!/bin/sh\n' >"$work/bin/ldconfig"
chmod +x "$work/bin/ldconfig"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)

# A scratch root with an empty dpkg database, named in target.
new_root() {
    target=$work/root-$1
    mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
    touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
    [ "$arch" = "$native" ] || dpkg --root="$target" --add-architecture "$arch"
}
# dpkg on the scratch root's own database and log, with no terminal to ask
# on; the packages' dependencies (libc6, Qt) are not in that database.  apt
# lets dpkg deconfigure a package that one it unpacks breaks.
dpkg_in() {
    PATH="$work/bin:$PATH" DEBIAN_FRONTEND=noninteractive "${as_root[@]}" dpkg --root="$target" \
        --log="$work/dpkg.log" --force-not-root --force-script-chrootless --force-depends \
        --auto-deconfigure "$@" </dev/null >>"$work/dpkg.out" 2>&1 ||
        fail "dpkg $* failed:"$'\n'"$(tail -20 "$work/dpkg.out")"
}
status() {
    dpkg-query --admindir="$target/var/lib/dpkg" --show --showformat='${Version} ${Status}' "$1" 2>/dev/null || true
}
expect_installed() {
    local package
    for package in "$@"; do
        [ "$(status "$package")" = "$version install ok installed" ] ||
            fail "$when: $package is '$(status "$package")'"
    done
}
install_new() {
    local debs=() package
    for package in "$@"; do debs+=("$(deb "$package")"); done
    dpkg_in --install "${debs[@]}"
}

case $step in
upgrade)
    # dpkg unpacks in the order given: the panel first, or last; or the
    # operator had removed the panel (its conffile kept) and now installs the
    # command line alone.
    n=0
    for order in "kontra serbus libserbus1 libserbus-dev" "libserbus1 libserbus-dev serbus kontra" \
        "-kontra libserbus1 serbus"; do
        when="after the upgrade ($order)"
        new_root $((n += 1))
        dpkg_in --install "$old_deb"
        echo "COM2 = sim" >>"$target/$conf"
        edited=$(sha256 "$target/$conf")

        installing=()
        for package in $order; do
            if [ "$package" = -kontra ]; then
                dpkg_in --remove kontra
            else
                installing+=("$package")
            fi
        done
        install_new "${installing[@]}"
        expect_installed "${installing[@]}"
        [ "$(sha256 "$target/$conf")" = "$edited" ] || fail "$when /$conf lost its edits"
        leftovers=$(find "$target/etc" -name '*.dpkg-*' -o -name '*.kontra-upgrade')
        [ -z "$leftovers" ] || fail "$when there are $leftovers"
        if [[ $order == -kontra* ]]; then
            # The removed kontra 1.0.0-1 still has the file recorded as its
            # conffile (its purge would delete it), until kontra is installed
            # again.
            install_new kontra
            expect_installed kontra
        fi
        owner=$(dpkg-query --admindir="$target/var/lib/dpkg" --search "/$conf" 2>/dev/null || true)
        [ -z "$owner" ] || fail "$when /$conf is still recorded for $owner"

        # Purging the panel leaves the port configuration; purging serbus takes it.
        dpkg_in --purge kontra
        [ "$(sha256 "$target/$conf")" = "$edited" ] || fail "purging kontra ($order) took /$conf"
        dpkg_in --purge serbus
        [ ! -e "$target/$conf" ] && [ ! -e "$target/etc/serbus" ] || fail "purging serbus ($order) left /$conf"
    done
    ;;

install)
    # A first install makes the file of the example; an upgrade of serbus keeps
    # the file as it stands, deleted included; a purge removes it.
    when="after a first install"
    new_root fresh
    install_new libserbus1 serbus
    expect_installed libserbus1 serbus
    cmp -s "$target/$conf" "$target/usr/share/serbus/ports.conf" || fail "$when /$conf is not the example"
    rm "$target/$conf"
    install_new libserbus1 serbus
    [ ! -e "$target/$conf" ] || fail "reinstalling serbus made the /$conf that the operator had deleted"
    dpkg_in --purge serbus
    [ ! -e "$target/etc/serbus" ] || fail "purging serbus left /etc/serbus"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
