#!/usr/bin/env bash
# The packages installed by dpkg into scratch roots, in two steps:
#   upgrade SOURCE  the upgrade from kontra 1.0.0-1 with an edited, or a
#                   deleted, /etc/serbus/ports.conf, in each order that dpkg
#                   may unpack the packages in: the edit is kept, never
#                   asked about, a deleted file stays deleted, and the file
#                   is no longer kontra's but ucf's for serbus: purging
#                   kontra keeps it, purging serbus removes it
#   install SOURCE  the first install of serbus on a machine that never had
#                   kontra (as every machine of an architecture that
#                   1.0.0-1 was not made for), a changed example reaching
#                   it (a file as installed takes it, an edited or deleted
#                   one stays as it is, the example beside it), and on
#                   armhf the refusal of an ARMv6 processor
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
    # ucf as this machine has it, entered in the root's database (serbus
    # runs it, and it finds its questions there), with its folder; and
    # debconf's configuration, which ucf asks through: debconf takes
    # DPKG_ROOT's.
    dpkg-query --status ucf >>"$target/var/lib/dpkg/status"
    cp "$(dpkg-query --control-path ucf templates)" "$target/var/lib/dpkg/info"
    touch "$target/var/lib/dpkg/info/ucf.list"
    mkdir -p "$target/var/lib/ucf" "$target/var/cache/debconf" "$target/usr/share/debconf"
    cp /usr/share/debconf/debconf.conf "$target/usr/share/debconf"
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
# As apt may order it while kontra 1.0.0-1, which they break, is
# deconfigured: the packages configured before the next are unpacked.
unpack_and_configure() {
    local debs=() package
    for package in "$@"; do debs+=("$(deb "$package")"); done
    dpkg_in --unpack "${debs[@]}"
    dpkg_in --configure "$@"
}
# Fails unless ucf keeps /etc/serbus/ports.conf for serbus, and no file of
# the upgrade is left beside it.
expect_kept_by_ucf() {
    grep -Eq "^serbus[[:space:]]+$target/$conf\$" "$target/var/lib/ucf/registry" ||
        fail "$when ucf does not name serbus for /$conf: $(cat "$target/var/lib/ucf/registry")"
    grep -q "  $target/$conf\$" "$target/var/lib/ucf/hashfile" || fail "$when ucf has no record of /$conf"
    # (The scratch root's /etc goes with its last file.)
    leftovers=$([ ! -d "$target/etc" ] || find "$target/etc" -name '*.dpkg-*' -o -name '*.kontra-*' -o -name '*.ucf-*')
    [ -z "$leftovers" ] || fail "$when there are $leftovers"
}
# The file's sha256, or nothing when there is no file.
content() {
    [ ! -e "$1" ] || sha256 "$1"
}

case $step in
upgrade)
    # dpkg unpacks in the order given: the panel first, or last; or the
    # command line configured before the panel is unpacked (/ ends a dpkg
    # run), as apt may order it; or the operator had removed the panel (its
    # conffile kept) and now installs the command line alone.
    n=0
    for order in "kontra serbus libserbus1 libserbus-dev" "libserbus1 libserbus-dev serbus kontra" \
        "libserbus1 serbus / kontra libserbus-dev" "-kontra libserbus1 serbus"; do
        for file in edited deleted; do
            when="after the upgrade ($order, the file $file)"
            new_root $((n += 1))
            dpkg_in --install "$old_deb"
            if [ "$file" = edited ]; then
                echo "COM2 = sim" >>"$target/$conf"
            else
                rm "$target/$conf"
            fi
            before=$(content "$target/$conf")

            : >"$work/dpkg.out"
            installing=() run=()
            for package in $order; do
                case $package in
                -kontra) dpkg_in --remove kontra ;;
                /)
                    unpack_and_configure "${run[@]}"
                    run=()
                    ;;
                *) installing+=("$package") run+=("$package") ;;
                esac
            done
            install_new "${run[@]}"
            expect_installed "${installing[@]}"
            [ "$(content "$target/$conf")" = "$before" ] || fail "$when /$conf is not as the administrator left it"
            ! grep -q "Creating config file" "$work/dpkg.out" || fail "$when serbus said it made /$conf"
            expect_kept_by_ucf
            if [[ $order == -kontra* ]]; then
                # The removed kontra 1.0.0-1 still has the file recorded as its
                # conffile (its purge would delete it), until kontra is installed
                # again.
                install_new kontra
                expect_installed kontra
            fi
            owner=$(dpkg-query --admindir="$target/var/lib/dpkg" --search "/$conf" 2>/dev/null || true)
            [ -z "$owner" ] || fail "$when /$conf is still recorded for $owner"
            install_new serbus
            [ "$(content "$target/$conf")" = "$before" ] || fail "$when the next upgrade changed /$conf"

            # Purging the panel leaves the port configuration; purging serbus
            # takes it, and ucf's record of it.
            dpkg_in --purge kontra
            [ "$(content "$target/$conf")" = "$before" ] || fail "purging kontra ($order) changed /$conf"
            dpkg_in --purge serbus
            [ ! -e "$target/$conf" ] && [ ! -e "$target/etc/serbus" ] || fail "purging serbus ($order) left /$conf"
            ! grep -q "$target/$conf" "$target/var/lib/ucf/hashfile" "$target/var/lib/ucf/registry" ||
                fail "purging serbus ($order) left ucf's record of /$conf"
        done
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
    expect_kept_by_ucf
    rm "$target/$conf"
    install_new libserbus1 serbus
    [ ! -e "$target/$conf" ] || fail "reinstalling serbus made the /$conf that the operator had deleted"
    dpkg_in --purge serbus
    [ ! -e "$target/etc/serbus" ] || fail "purging serbus left /etc/serbus"

    # serbus with a changed example, a later version: it replaces a file as
    # installed, and leaves an edited or deleted one as it is, with the new
    # example beside it; nothing is asked.
    scratch repack
    dpkg-deb --raw-extract "$(deb serbus)" "$repack/tree"
    echo "# A line that a later example adds." >>"$repack/tree/usr/share/serbus/ports.conf"
    sed -i "s/^Version: .*/Version: $version+example/" "$repack/tree/DEBIAN/control"
    sum=$(cd "$repack/tree" && md5sum usr/share/serbus/ports.conf)
    sed -i "s|^[0-9a-f]*  usr/share/serbus/ports.conf\$|$sum|" "$repack/tree/DEBIAN/md5sums"
    dpkg-deb --root-owner-group --build "$repack/tree" "$repack/serbus.deb" >/dev/null
    example=$(sha256 "$repack/tree/usr/share/serbus/ports.conf")
    for file in installed edited deleted; do
        when="after the changed example (the file $file)"
        new_root "example-$file"
        install_new libserbus1 serbus
        case $file in
        edited) echo "COM2 = sim" >>"$target/$conf" ;;
        deleted) rm "$target/$conf" ;;
        esac
        before=$(content "$target/$conf")
        dpkg_in --install "$repack/serbus.deb"
        [ "$(status serbus)" = "$version+example install ok installed" ] || fail "$when serbus is '$(status serbus)'"
        if [ "$file" = installed ]; then
            [ "$(content "$target/$conf")" = "$example" ] || fail "$when /$conf is not the new example"
            [ ! -e "$target/$conf.ucf-dist" ] || fail "$when the new example is also beside /$conf"
        else
            [ "$(content "$target/$conf")" = "$before" ] || fail "$when /$conf changed"
            [ "$(content "$target/$conf.ucf-dist")" = "$example" ] || fail "$when the new example is not beside /$conf"
        fi
        dpkg_in --purge serbus
        [ ! -e "$target/etc/serbus" ] || fail "$when purging serbus left $(ls -A "$target/etc/serbus")"
    done

    # On an ARMv6 processor the armhf packages refuse to unpack, saying why:
    # nothing of them is installed.
    if [ "$arch" = armhf ]; then
        when="on an ARMv6 processor"
        new_root armv6
        printf '#!/bin/sh\necho armv6l\n' >"$work/bin/uname"
        chmod +x "$work/bin/uname"
        if PATH="$work/bin:$PATH" "${as_root[@]}" dpkg --root="$target" --force-not-root --force-script-chrootless \
            --force-depends --install "$(deb libserbus1)" "$(deb serbus)" "$(deb kontra)" </dev/null >"$work/armv6.out" 2>&1; then
            fail "$when dpkg installed the packages"
        fi
        rm "$work/bin/uname"
        grep -q "needs an ARMv7 processor" "$work/armv6.out" || fail "$when dpkg did not say why:"$'\n'"$(cat "$work/armv6.out")"
        for package in libserbus1 serbus kontra; do
            case $(status "$package") in
            "" | *not-installed) ;;
            *) fail "$when $package is '$(status "$package")'" ;;
            esac
        done
    fi
    ;;

*)
    fail "unknown step $step"
    ;;
esac
