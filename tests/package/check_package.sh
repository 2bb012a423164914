#!/usr/bin/env bash
# Checks of the Debian packages, one step per ctest test:
#   build DIR VERSION CPACK CONFIG   make the packages into DIR (the others' fixture)
#   contents DIR VERSION             each package's files and control fields
#   lintian DIR VERSION              nothing lintian would have a maintainer fix
#   hardening DIR VERSION            the programs and the library as Debian hardens them
#   shlibdeps DIR VERSION            a program built with pkg-config on libserbus-dev
#   kontra DIR VERSION               kontra from the extracted packages, no display
#   serbus DIR VERSION               the command line from the extracted packages
#   upgrade DIR VERSION              from kontra 1.0.0-1 with an edited ports.conf, into a scratch root
#   reproducible DIR VERSION SOURCE  the same packages from a clone in another folder
# Nothing is installed into this machine: packages are unpacked, or
# installed by dpkg into a scratch folder with a database of its own.
set -euo pipefail

step=$1 dir=$2 version=$3
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
packages=(libserbus1 libserbus-dev serbus kontra)

# The text of /etc/serbus/ports.conf as kontra 1.0.0-1 shipped it: a
# conffile whose text changes makes dpkg ask, and an unattended upgrade stop.
ports_conf_sha256=af9259380687bee68e03cc16045224322e70acd72aca7539b264d5ff6d15eda2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb() {
    echo "$dir/${1}_${version}_$arch.deb"
}

# Makes a scratch folder, removed at exit, and names it in the variable given.
scratch_folders=()
trap 'rm -rf "${scratch_folders[@]}"' EXIT
scratch() {
    local folder
    folder=$(mktemp -d)
    scratch_folders+=("$folder")
    printf -v "$1" %s "$folder"
}

# Fails unless PACKAGE holds exactly the files and links given (folders aside).
expect_files() {
    local package=$1 actual expected
    shift
    actual=$(dpkg-deb --contents "$(deb "$package")" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
    expected=$(printf '%s\n' "$@" | sort)
    [ "$actual" = "$expected" ] ||
        fail "$package holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
}

# Fails unless PACKAGE's FIELD has each relation given, or has none of them
# with "!" first.
expect_field() {
    local package=$1 field=$2 value relation
    shift 2
    value=", $(dpkg-deb --field "$(deb "$package")" "$field"),"
    for relation in "$@"; do
        if [[ $relation == !* ]]; then
            [[ $value != *", ${relation#!}"* ]] || fail "$package's $field has ${relation#!}:$value"
        else
            [[ $value == *", $relation,"* || $value == *", $relation ("* ]] ||
                fail "$package's $field has no $relation:$value"
        fi
    done
}

# Unpacks every package into one scratch root, as they would be installed.
unpack() {
    scratch root
    for package in "${packages[@]}"; do
        dpkg-deb --extract "$(deb "$package")" "$root"
    done
    libdir=$root/usr/lib/$multiarch
}

# Runs a program of the unpacked packages with no display, on their library.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        XDG_CONFIG_HOME="$root/config" LD_LIBRARY_PATH="$libdir" "$@"
}

expect_version() {
    local program=$1 out
    out=$(run "$root/usr/bin/$program" --version) || fail "$program --version exits with $?"
    [[ $out == *"${version%-*}"* ]] || fail "$program --version prints '$out', not version ${version%-*}"
}

# The ELF files of the unpacked packages, NUL-separated.
elf_files() {
    find "$root" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' sh {} \; -print0
}

expect_ports_conf_of_1_0_0_1() {
    local text
    text=$(sha256sum <"$1")
    [ "${text%% *}" = "$ports_conf_sha256" ] ||
        fail "/etc/serbus/ports.conf is not the text of 1.0.0-1: changing a conffile stops upgrades on a prompt"
}

docs() {
    echo "usr/share/doc/$1/copyright" "usr/share/doc/$1/changelog.Debian.gz"
}

case $step in
build)
    cpack=$4 config=$5
    rm -rf "$dir"
    (umask 022 && "$cpack" -G DEB --config "$config" -B "$dir")
    for package in "${packages[@]}"; do
        [ -f "$(deb "$package")" ] || fail "cpack made no $(deb "$package")"
    done
    made=$(find "$dir" -maxdepth 1 -name '*.deb' | wc -l)
    [ "$made" -eq ${#packages[@]} ] ||
        fail "cpack made $made packages, not ${#packages[@]}: a file installed without its component?"
    ;;

contents)
    lib=usr/lib/$multiarch
    expect_files libserbus1 "$lib/libserbus.so.1" "$lib/libserbus.so.${version%-*}" $(docs libserbus1)
    expect_files libserbus-dev usr/include/serbus.h "$lib/libserbus.so" "$lib/pkgconfig/serbus.pc" \
        usr/share/man/man3/libserbus.3.gz $(docs libserbus-dev)
    expect_files serbus usr/bin/serbus usr/share/man/man1/serbus.1.gz \
        usr/share/bash-completion/completions/serbus etc/serbus/ports.conf $(docs serbus)
    expect_files kontra usr/bin/kontra usr/share/man/man1/kontra.1.gz \
        usr/share/applications/kontra.desktop usr/share/icons/hicolor/scalable/apps/kontra.svg $(docs kontra)

    for package in "${packages[@]}"; do
        [ "$(dpkg-deb --field "$(deb "$package")" Version)" = "$version" ] || fail "$package is not version $version"
    done
    expect_field libserbus1 Depends libc6 libstdc++6 '!libqt6'
    expect_field libserbus-dev Depends "libserbus1 (= $version)"
    expect_field serbus Depends "libserbus1 (= $version)" libc6 '!libqt6'
    expect_field kontra Depends "libserbus1 (= $version)" "serbus (= $version)" fonts-liberation libqt6widgets6
    # Each file of the one package kontra up to 1.0.0-1 moved with a Replaces.
    for package in libserbus1 libserbus-dev serbus; do
        expect_field "$package" Replaces "kontra (<< 1.0.0-2)"
        expect_field "$package" Breaks "kontra (<< 1.0.0-2)"
    done

    scratch control
    dpkg-deb --control "$(deb libserbus1)" "$control"
    grep -qx "libserbus 1 libserbus1 (>= $version)" "$control/shlibs" ||
        fail "the shlibs are not 'libserbus 1 libserbus1 (>= $version)': $(cat "$control/shlibs")"
    # The symbols file lists exactly the library's exports.
    library=$control/libserbus.so.1
    dpkg-deb --fsys-tarfile "$(deb libserbus1)" | tar -xO "./usr/lib/$multiarch/libserbus.so.${version%-*}" >"$library"
    dpkg-gensymbols -q -c4 -plibserbus1 -v"$version" -e"$library" -I"$control/symbols" -O/dev/null ||
        fail "the symbols file does not list the library's exports"

    dpkg-deb --control "$(deb serbus)" "$control/serbus"
    grep -qx /etc/serbus/ports.conf "$control/serbus/conffiles" || fail "/etc/serbus/ports.conf is no conffile of serbus"
    dpkg-deb --fsys-tarfile "$(deb serbus)" | tar -xO ./etc/serbus/ports.conf >"$control/ports.conf"
    expect_ports_conf_of_1_0_0_1 "$control/ports.conf"

    unpack
    [ "$(readlink "$libdir/libserbus.so.1")" = "libserbus.so.${version%-*}" ] ||
        fail "libserbus.so.1 does not point at the library of this version"
    [[ $(readelf --dynamic "$libdir/libserbus.so.1") =~ SONAME.*\[libserbus\.so\.1\] ]] ||
        fail "libserbus.so.1 does not carry its soname"
    # The library is where the loader looks: no program needs a run path.
    while IFS= read -r -d '' elf; do
        if readelf --dynamic "$elf" | grep -E 'RPATH|RUNPATH'; then
            fail "${elf#"$root"} has a run path"
        fi
    done < <(elf_files)
    ;;

lintian)
    # CPack's own postinst and postrm call ldconfig: that tag is allowed.
    lintian --info --pedantic --display-info --fail-on error,warning,info,pedantic \
        --suppress-tags maintscript-calls-ldconfig "$dir"/*.deb
    ;;

hardening)
    unpack
    while IFS= read -r -d '' elf; do
        name=${elf#"$root"}
        dynamic=$(readelf --dynamic "$elf") headers=$(readelf --program-headers --section-headers "$elf")
        imports=$(nm --dynamic --undefined-only "$elf")
        [[ $dynamic =~ FLAGS.*BIND_NOW ]] || fail "$name is not linked with -z now"
        [[ $headers == *GNU_RELRO* ]] || fail "$name has no read-only relocations"
        [[ $imports == *__stack_chk_fail* ]] || fail "$name has no stack protector"
        [[ $imports =~ __[a-z]*printf_chk ]] || fail "$name has no fortified calls"
        [[ $headers != *.comment* ]] || fail "$name keeps its .comment section"
    done < <(elf_files)
    ;;

shlibdeps)
    # The development package alone gives what a program needs to build; the
    # library's control files sit where dpkg-shlibdeps looks for a package
    # being built (a DEBIAN folder above the library).
    unpack
    dpkg-deb --control "$(deb libserbus1)" "$root/DEBIAN"
    work=$root/work
    mkdir -p "$work/debian"
    touch "$work/debian/control"
    cat >"$work/probe.c" <<'EOF'
#include <serbus.h>
int main(void) { INIT(0x2F8); return BERIB(0x2F8) ? 0 : 1; }
EOF
    flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs serbus)
    # shellcheck disable=SC2086
    cc -o "$work/probe" "$work/probe.c" $flags
    depends=$(cd "$work" && dpkg-shlibdeps -O -l"$libdir" probe 2>&1) || fail "dpkg-shlibdeps: $depends"
    [[ $depends == *"libserbus1 (>= ${version%-*})"* ]] ||
        fail "a program on libserbus gets '$depends', not libserbus1 (>= ${version%-*})"
    ;;

kontra)
    unpack
    expect_version kontra
    ;;

serbus)
    unpack
    expect_version serbus
    grid=$(run "$root/usr/bin/serbus" detect sim) || fail "serbus detect sim exits with $?"
    # The cells of the grid that answer: the simulated site's seven chips.
    found=$(awk '/^[0-7]0:/ { for (i = 2; i <= NF; i++) if ($i != "--") print $i }' <<<"$grid" | xargs)
    [ "$found" = "3b 3c 3d 48 49 4a 4b" ] || fail "serbus detect sim finds '$found':"$'\n'"$grid"
    ;;

upgrade)
    # kontra 1.0.0-1 held every file of the four packages, and
    # /etc/serbus/ports.conf as a conffile of the same text: it is made here
    # from their files, under its name and version.
    unpack
    expect_ports_conf_of_1_0_0_1 "$root/etc/serbus/ports.conf"
    scratch work
    old=$work/kontra-1.0.0-1
    cp -a "$root" "$old"
    rm -rf "$old"/usr/share/doc/{libserbus1,libserbus-dev,serbus}
    mkdir "$old/DEBIAN"
    printf '%s\n' "Package: kontra" "Version: 1.0.0-1" "Architecture: $arch" \
        "Maintainer: KONTRA developers <dev@kontra.invalid>" \
        "Description: control panel of an ATV repeater site" " The one package up to 1.0.0-1." >"$old/DEBIAN/control"
    echo /etc/serbus/ports.conf >"$old/DEBIAN/conffiles"
    dpkg-deb --build --root-owner-group "$old" "$work/kontra_1.0.0-1_$arch.deb" >/dev/null

    # The library's postinst runs ldconfig, which would rebuild this
    # machine's cache: here it does nothing.
    mkdir "$work/bin"
    printf '#!/bin/sh\n' >"$work/bin/ldconfig"
    chmod +x "$work/bin/ldconfig"
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
    # dpkg on the scratch root's own database, with no terminal to ask on;
    # the packages' dependencies (libc6, Qt) are not in that database.  apt
    # lets dpkg deconfigure a package that one it unpacks breaks.
    dpkg_in() {
        PATH="$work/bin:$PATH" DEBIAN_FRONTEND=noninteractive "${as_root[@]}" dpkg --root="$target" \
            --force-not-root --force-script-chrootless --force-depends --auto-deconfigure "$@" </dev/null >>"$work/dpkg.log" 2>&1 ||
            fail "dpkg $* failed:"$'\n'"$(tail -20 "$work/dpkg.log")"
    }
    status() {
        dpkg-query --admindir="$target/var/lib/dpkg" --show --showformat='${Version} ${Status}' "$1" 2>/dev/null || true
    }

    conf=etc/serbus/ports.conf
    # dpkg unpacks in the order given: the panel first, or last; or the
    # operator had removed the panel (its conffile kept) and now installs the
    # command line alone.
    n=0
    for order in "kontra serbus libserbus1 libserbus-dev" "libserbus1 libserbus-dev serbus kontra" \
        "-kontra libserbus1 serbus"; do
        target=$work/root-$((n += 1))
        mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
        touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
        dpkg_in --install "$work/kontra_1.0.0-1_$arch.deb"
        echo "COM2 = sim" >>"$target/$conf"
        edited=$(sha256sum <"$target/$conf")

        installing=()
        for package in $order; do
            if [ "$package" = -kontra ]; then
                dpkg_in --remove kontra
            else
                installing+=("$package")
            fi
        done
        debs=()
        for package in "${installing[@]}"; do debs+=("$(deb "$package")"); done
        dpkg_in --install "${debs[@]}"
        for package in "${installing[@]}"; do
            [ "$(status "$package")" = "$version install ok installed" ] ||
                fail "after the upgrade ($order) $package is '$(status "$package")'"
        done
        [ "$(sha256sum <"$target/$conf")" = "$edited" ] || fail "the upgrade ($order) lost the edits of /$conf"
        leftovers=$(find "$target/etc" -name '*.dpkg-*')
        [ -z "$leftovers" ] || fail "the upgrade ($order) left $leftovers"
        conffiles=$(dpkg-query --admindir="$target/var/lib/dpkg" --show --showformat='${Conffiles}' serbus)
        [[ $conffiles == *"/$conf "* && $conffiles != *obsolete* ]] ||
            fail "after the upgrade ($order) /$conf is no conffile of serbus"

        # Purging the panel leaves the port configuration; purging serbus takes it.
        dpkg_in --purge kontra
        [ "$(sha256sum <"$target/$conf")" = "$edited" ] || fail "purging kontra ($order) took /$conf"
        dpkg_in --purge serbus
        [ ! -e "$target/$conf" ] || fail "purging serbus ($order) left /$conf"
    done
    ;;

reproducible)
    # The README's package commands in a clone of the source in another
    # folder, with the changes not yet committed, give the same bytes, the
    # build made under another umask.
    source=$4
    if ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
        echo "SKIP: $source is no git checkout: the build's time comes from its last commit"
        exit 77
    fi
    scratch work
    clone=$work/another/clone
    (umask 0002 && git clone --quiet --shared "$source" "$clone")
    (cd "$source" && git ls-files -z --modified --others --exclude-standard) |
        while IFS= read -r -d '' file; do
            if [ -e "$source/$file" ]; then
                (cd "$source" && cp --parents -t "$clone" -- "$file")
            else
                rm -f "$clone/$file"
            fi
        done
    (
        umask 0002
        cd "$clone"
        cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
        cmake --build build/package -j "$(nproc)"
        cd build/package && umask 022 && cpack -G DEB
    ) >"$work/build.log" 2>&1 || fail "the build in $clone failed:"$'\n'"$(tail -30 "$work/build.log")"

    for package in "${packages[@]}"; do
        other=$clone/build/package/$(basename "$(deb "$package")")
        if ! cmp -s "$(deb "$package")" "$other"; then
            mkdir "$work/a" "$work/b"
            dpkg-deb --raw-extract "$(deb "$package")" "$work/a"
            dpkg-deb --raw-extract "$other" "$work/b"
            fail "$package differs between two builds:"$'\n'"$(
                diff <(ar tv "$(deb "$package")") <(ar tv "$other")
                diff <(dpkg-deb --contents "$(deb "$package")") <(dpkg-deb --contents "$other")
                diff -r "$work/a" "$work/b")"
        fi
    done
    ;;

*)
    fail "unknown step $step"
    ;;
esac
