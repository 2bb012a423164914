#!/usr/bin/env bash
# The versions of scripts/version.sh, the releases of scripts/release.sh and
# the orig tarballs of scripts/orig-tarball.sh, on a clone of the source
# tree's git history in a scratch folder of the working folder.
#   versions.sh SOURCE
# Skips (77) where the source tree is no git checkout of its own, as in a
# package build from the orig tarball.
set -euo pipefail
source_dir=$(cd "$1" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" != "$source_dir" ]; then
    echo "SKIP: $source_dir is no git checkout"
    exit 77
fi

work=$(mktemp -d "$PWD/versions.XXXXXX")
trap 'rm -rf "$work"' EXIT
clone=$work/clone
git clone --quiet --shared "$source_dir" "$clone"
cd "$clone"
git config user.name "Release Test"
git config user.email release-test@kontra.invalid
git config commit.gpgsign false

version() { bash scripts/version.sh "$@"; }
expect_after() {
    dpkg --compare-versions "$1" gt "$2" || fail "$1 does not sort after $2"
}
# Runs COMMAND, which must fail saying WORDS.
expect_refusal() {
    local words=$1 out
    shift
    if out=$("$@" 2>&1); then
        fail "'$*' did not refuse"
    fi
    [[ $out == *"$words"* ]] || fail "'$*' refused without '$words': $out"
}
# The files of an orig tarball, each with its sha256.
tarball_sums() {
    mkdir -p "$work/unpacked"
    rm -rf "$work/unpacked"/*
    tar -xzf "$1" -C "$work/unpacked"
    (cd "$work/unpacked" && find . -type f -exec sha256sum {} + | sort -k2)
}
commit_file() {
    echo "$2" >>"$1"
    git add "$1"
    git commit --quiet -m "$3"
}

# The next minor release, and one after it that is never made.
new=$(awk -F. '{ print $1 "." $2 + 1 ".0" }' VERSION)
unreleased=$(awk -F. '{ print $1 "." $2 + 2 ".0" }' VERSION)
# A released tree has no section "Next release" in NEWS; one of the
# clone's own, with a part "Packages", makes its head a commit between
# releases with something to release.
if ! grep -qx 'Next release' NEWS; then
    awk '!done && /^[0-9]+\.[0-9]+\.[0-9]+ \(/ {
            print "Next release\n============\n\nPackages\n--------\n  * A change in the packages.\n"
            done = 1
        }
        { print }' NEWS >NEWS.new
    mv NEWS.new NEWS
    git commit --quiet -am "NEWS: the next release"
fi
release=$(cat VERSION)
release_commit=$(grep -v '^#' debian/releases | tail -1 | cut -d' ' -f2)

# A commit between releases: the release, the commits since, the date and
# the commit; later commits sort after it, and changes not yet committed say so.
expected="$release+git$(git rev-list --count "$release_commit..HEAD").$(TZ=UTC git log -1 --format=%cd --date=format-local:%Y%m%d).$(git rev-parse --short=7 HEAD)"
[ "$(version --upstream)" = "$expected" ] || fail "the upstream version is $(version --upstream), not $expected"
[ "$(version)" = "$expected-1" ] || fail "the Debian version is $(version), not $expected-1"
before=$(version)
expect_after "$before" "$(dpkg-parsechangelog -S Version)"
echo "# a change" >>README.md
dirty=$(version)
[[ $dirty == "${before%-1}.dirty."???????-1 ]] || fail "with a change not committed the version is $dirty"
git checkout --quiet README.md
commit_file README.md "# a change" "A change"
expect_after "$(version)" "$before"

# The snapshot's own changelog entry, on a copy; its orig tarball has a name of its own.
cp debian/changelog "$work/changelog"
version --changelog "$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$(version)" ] ||
    fail "the changelog entry is $(dpkg-parsechangelog -l "$work/changelog" -S Version), not $(version)"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Distribution)" = UNRELEASED ] || fail "a snapshot's entry is released"
bash scripts/orig-tarball.sh "$work"
[ -f "$work/kontra_$(version --upstream).orig.tar.gz" ] || fail "no orig tarball named after $(version --upstream)"

# What scripts/release.sh refuses.
expect_refusal "X.Y.Z" bash scripts/release.sh 1.1
expect_refusal "does not come after" bash scripts/release.sh "$release"
echo "# not committed" >>README.md
expect_refusal "commit every change" bash scripts/release.sh "$new"
git checkout --quiet README.md
sed -i '/^Next release$/{n;d}' NEWS
git commit --quiet -am "NEWS: the next release's title not underlined"
expect_refusal "no line of = under it" bash scripts/release.sh "$new"
git reset --quiet --hard HEAD~1

# The release: two commits, the upstream one recorded by the second with
# the changelog entry that takes the items of NEWS's "Packages".
first_item=$(awk '/^Packages$/ { getline; getline; print; exit }' NEWS)
bash scripts/release.sh "$new" >/dev/null
upstream_commit=$(git rev-parse HEAD~1)
[ "$(cat VERSION)" = "$new" ] || fail "VERSION says $(cat VERSION)"
[ "$(git show --format= --name-only HEAD~1 | sort | xargs)" = "NEWS VERSION" ] || fail "the upstream commit changes $(git show --format= --name-only HEAD~1)"
[ "$(git show --format= --name-only HEAD | sort | xargs)" = "debian/changelog debian/releases" ] || fail "the release commit changes $(git show --format= --name-only HEAD)"
[ "$(tail -1 debian/releases)" = "$new $upstream_commit" ] || fail "debian/releases ends with $(tail -1 debian/releases)"
grep -qx "$new ($(date -u +%Y-%m-%d))" NEWS || fail "NEWS has no section $new"
! grep -qx 'Next release' NEWS || fail "NEWS still has its section Next release"
[ "$(dpkg-parsechangelog -S Version) $(dpkg-parsechangelog -S Distribution)" = "$new-1 unstable" ] || fail "the changelog's entry is not $new-1 for unstable"
[[ $(dpkg-parsechangelog -S Changes) == *"$first_item"* ]] || fail "the changelog's entry lacks '$first_item'"
[ "$(version)" = "$new-1" ] || fail "the release's version is $(version)"
git checkout --quiet "$upstream_commit"
[ "$(version --upstream)" = "$new" ] || fail "the upstream release's commit is $(version --upstream)"
git checkout --quiet -
expect_refusal "NEWS has no section" bash scripts/release.sh "$unreleased"

# The release's orig tarball is the upstream commit's tree, the same bytes
# from a later Debian revision.
bash scripts/orig-tarball.sh "$work"
tarball=$work/kontra_$new.orig.tar.gz
git archive --format=tar.gz --prefix=kontra-$new/ "$upstream_commit" -- . ':!debian' >"$work/upstream.tar.gz"
[ "$(tarball_sums "$tarball")" = "$(tarball_sums "$work/upstream.tar.gz")" ] ||
    fail "the orig tarball of $new is not the tree of $upstream_commit"
first=$(sha256sum <"$tarball")
sed -i "1s/($new-1)/($new-2)/" debian/changelog
git commit --quiet -am "A Debian revision"
[ "$(version)" = "$new-2" ] || fail "the Debian revision's version is $(version)"
bash scripts/orig-tarball.sh "$work"
[ "$(sha256sum <"$tarball")" = "$first" ] || fail "the orig tarball of $new changed with the Debian revision"

# No orig tarball of a release from another tree, nor of a version that
# was never released.
echo "# changed" >>README.md
sed -i "1s/($new-2)/($new-3)/" debian/changelog
git commit --quiet -am "A change under the release's version"
expect_refusal "not the one $new was released from" bash scripts/orig-tarball.sh "$work"
expect_refusal "README.md" bash scripts/orig-tarball.sh "$work"
sed -i "1s/($new-3)/($unreleased-1)/" debian/changelog
git commit --quiet -am "A release made by hand"
expect_refusal "$unreleased is no release" bash scripts/orig-tarball.sh "$work"

# After the release, commits are builds after it again.
git reset --quiet --hard HEAD~3
commit_file README.md "# after" "After the release"
[[ $(version) == "$new"+git2.* ]] || fail "the commit after the release is $(version)"
expect_after "$(version)" "$new-1"
echo "versions, releases and orig tarballs: as expected"
