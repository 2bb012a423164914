#!/usr/bin/env bash
# Makes kontra 1.0.0-1 as it was made, for the upgrade checks to start
# from: the one package of every file, built by CPack from the last commit
# before the packages were split, with that commit's own commands (its
# README's), into kontra-1.0.0-1/ of the working folder.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh" "$1"

release=2f2d056bb835f9c88d1a2723632823f74a0efe68
git -C "$source_dir" cat-file -e "$release^{commit}" 2>/dev/null ||
    fail "$source_dir has not the history that kontra 1.0.0-1 was made from (commit $release): check with a full clone"

work=$(dirname "$old_deb")
rm -rf "$work"
mkdir -p "$work/source"
git -C "$source_dir" archive "$release" | tar -x -C "$work/source"
(
    # Only what the package holds is built: the programs, the library and
    # the gzipped manual pages and changelog.
    cmake -S "$work/source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
    mapfile -t gzipped < <(cmake --build "$work/build" --target help | sed -n 's/^\.\.\. \(gzip_[^ ]*\)$/\1/p')
    cmake --build "$work/build" -j "$(nproc)" --target kontra serbus_cli serbus "${gzipped[@]}"
    cd "$work/build" && umask 022 && cpack -G DEB
) >"$work/build.log" 2>&1 || fail "kontra 1.0.0-1 could not be built again:"$'\n'"$(tail -30 "$work/build.log")"
mv "$work/build/$(basename "$old_deb")" "$old_deb"
rm -rf "$work/source" "$work/build"

[ "$(dpkg-deb --field "$old_deb" Package Version)" = $'Package: kontra\nVersion: 1.0.0-1' ] ||
    fail "the package made is not kontra 1.0.0-1: $(dpkg-deb --field "$old_deb" Package Version)"
[ "$(dpkg-deb --info "$old_deb" conffiles)" = /$conf ] || fail "kontra 1.0.0-1 has not /$conf as its conffile"
