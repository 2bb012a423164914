#!/usr/bin/env bash
# Makes the Debian source package and this machine's binary packages into
# build/packages/ARCH/, as Debian builds them from the source package: the
# orig tarball of scripts/orig-tarball.sh unpacked there, debian/ as git
# tracks it beside it (changes not yet committed included), and
# dpkg-buildpackage, whose dh_auto_test runs the tests.
# Arguments go to dpkg-buildpackage (for example -b for the binary packages
# alone); so does DEB_BUILD_OPTIONS (with nocheck no test is built or run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
out=build/packages/$(dpkg --print-architecture)
tree=$out/$name-$upstream

rm -rf "$out"
mkdir -p "$out"
bash scripts/orig-tarball.sh "$out"
tar -xzf "$out/${name}_$upstream.orig.tar.gz" -C "$out"
commit=$(git stash create)
git archive --format=tar "${commit:-HEAD}" debian | tar -x -C "$tree"

(cd "$tree" && dpkg-buildpackage -us -uc -Jauto "$@")
rm -rf "$tree"
echo "Packages of $name $version in $out"
