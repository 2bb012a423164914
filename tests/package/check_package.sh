#!/usr/bin/env bash
# Checks of the Debian package, one step per ctest test:
#   build DIR VERSION CPACK CONFIG   make the package into DIR (the others' fixture)
#   contents DIR VERSION             its key files and control fields
#   lintian DIR VERSION              no lintian error
#   kontra DIR VERSION               kontra from the extracted package, no display
#   serbus DIR VERSION               the command line from the extracted package
# Nothing is installed: the package is only unpacked into a scratch folder.
set -euo pipefail

step=$1 dir=$2 version=$3
deb=$dir/kontra_${version}_$(dpkg --print-architecture).deb

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Fails unless the package's file list has every path given.
expect_files() {
    local list
    list=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./||')
    for path in "$@"; do
        grep -qxF "$path" <<<"$list" || fail "the package has no $path"
    done
}

# Unpacks the package into a scratch folder, removed at exit.
unpack() {
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    dpkg-deb --extract "$deb" "$root"
    libdir=$(dirname "$(find "$root/usr/lib" -name libserbus.so.1)")
}

# Runs a program of the unpacked package with no display, on its own library.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        XDG_CONFIG_HOME="$root/config" LD_LIBRARY_PATH="$libdir" "$@"
}

expect_version() {
    local program=$1 out
    out=$(run "$root/usr/bin/$program" --version) || fail "$program --version exits with $?"
    [[ $out == *"${version%-*}"* ]] || fail "$program --version prints '$out', not version ${version%-*}"
}

case $step in
build)
    cpack=$4 config=$5
    rm -rf "$dir"
    "$cpack" -G DEB --config "$config" -B "$dir"
    [ -f "$deb" ] || fail "cpack made no $deb"
    ;;

contents)
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    expect_files \
        usr/bin/kontra \
        "usr/lib/$multiarch/libserbus.so.1" \
        usr/include/serbus.h \
        usr/share/man/man1/kontra.1.gz \
        usr/share/man/man3/libserbus.3.gz \
        usr/share/applications/kontra.desktop \
        usr/share/icons/hicolor/scalable/apps/kontra.svg \
        etc/serbus/ports.conf \
        usr/share/doc/kontra/copyright \
        usr/share/doc/kontra/changelog.Debian.gz

    depends=$(dpkg-deb --field "$deb" Depends)
    for needed in fonts-liberation libqt6widgets6 libc6; do
        [[ ", $depends," == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
            fail "Depends has no $needed: $depends"
    done
    [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package is not version $version"

    unpack
    [ "$(readlink "$libdir/libserbus.so.1")" = "libserbus.so.${version%-*}" ] ||
        fail "libserbus.so.1 does not point at the library of this version"
    readelf --dynamic "$libdir/libserbus.so.1" | grep -q 'SONAME.*\[libserbus\.so\.1\]' ||
        fail "libserbus.so.1 does not carry its soname"
    # Installing the package must change nobody's ports.
    if grep -nv '^\(#.*\)\?$' "$root/etc/serbus/ports.conf"; then
        fail "/etc/serbus/ports.conf has lines that are not comments"
    fi
    # The library is where the loader looks: no program needs a run path.
    while IFS= read -r -d '' elf; do
        if readelf --dynamic "$elf" | grep -E 'RPATH|RUNPATH'; then
            fail "${elf#"$root"} has a run path"
        fi
    done < <(find "$root" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' sh {} \; -print0)
    ;;

lintian)
    # Warnings are printed; only an error fails.
    lintian --fail-on error "$deb"
    ;;

kontra)
    unpack
    expect_version kontra
    ;;

serbus)
    expect_files \
        usr/bin/serbus \
        usr/share/man/man1/serbus.1.gz \
        usr/share/bash-completion/completions/serbus
    unpack
    expect_version serbus
    grid=$(run "$root/usr/bin/serbus" detect sim) || fail "serbus detect sim exits with $?"
    # The cells of the grid that answer: the simulated site's seven chips.
    found=$(awk '/^[0-7]0:/ { for (i = 2; i <= NF; i++) if ($i != "--") print $i }' <<<"$grid" | xargs)
    [ "$found" = "3b 3c 3d 48 49 4a 4b" ] || fail "serbus detect sim finds '$found':"$'\n'"$grid"
    ;;

*)
    fail "unknown step $step"
    ;;
esac
