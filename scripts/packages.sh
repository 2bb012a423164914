#!/usr/bin/env bash
# Makes the Debian source package and this machine's binary packages into
# build/packages/ARCH/, as Debian builds them from the source package: the
# orig tarball is the tree as git tracks it (changes not yet committed
# included, files git does not know of left out), debian/ beside it, and
# dpkg-buildpackage builds it there, its tests run by dh_auto_test.
# Arguments go to dpkg-buildpackage (for example -b for the binary packages
# alone); so does DEB_BUILD_OPTIONS (nocheck builds neither runs the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
out=build/packages/$(dpkg --print-architecture)
tree=$out/$name-$upstream

untracked=$(git ls-files --others --exclude-standard)
if [ -n "$untracked" ]; then
    printf 'Left out of the source package, unknown to git (git add them):\n%s\n' "$untracked" >&2
fi
# A commit of the tree as it stands, the tree itself untouched; none when
# nothing has changed since HEAD.
commit=$(git stash create)
commit=${commit:-HEAD}

rm -rf "$out"
mkdir -p "$tree"
git archive --format=tar --prefix="$name-$upstream/" "$commit" -- . ':!debian' |
    gzip -9n >"$out/${name}_$upstream.orig.tar.gz"
tar -xzf "$out/${name}_$upstream.orig.tar.gz" -C "$out"
git archive --format=tar "$commit" debian | tar -x -C "$tree"

(cd "$tree" && dpkg-buildpackage -us -uc -Jauto "$@")
rm -rf "$tree"
echo "Packages of $name $version in $out"
