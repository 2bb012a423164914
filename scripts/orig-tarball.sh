#!/usr/bin/env bash
# Makes the orig tarball of the Debian source package, NAME_VERSION.orig.tar.gz
# (debian/changelog's name and upstream version), into FOLDER, by default the
# one above the source tree, where dpkg-buildpackage looks for it: the tree
# as git tracks it, without debian/ (changes not yet committed included,
# files git does not know of left out, with a note naming them).  The same
# commit gives the same bytes.
set -euo pipefail
folder=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$(dirname "$0")/.."

name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}

untracked=$(git ls-files --others --exclude-standard)
if [ -n "$untracked" ]; then
    printf 'Left out of the orig tarball, unknown to git (git add them):\n%s\n' "$untracked" >&2
fi
# A commit of the tree as it stands, the tree itself untouched; none when
# nothing has changed since HEAD.
commit=$(git stash create)
git archive --format=tar --prefix="$name-$upstream/" "${commit:-HEAD}" -- . ':!debian' |
    gzip -9n >"$folder/${name}_$upstream.orig.tar.gz"
