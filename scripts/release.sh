#!/usr/bin/env bash
# Makes the release VERSION (X.Y.Z, after the last one) of the tree as
# committed, in two commits on the branch at hand:
#   bash scripts/release.sh VERSION
# 1. "VERSION": the file VERSION says it, and NEWS's section "Next release"
#    is titled "VERSION (DATE)": the upstream release, whose tree (but for
#    debian/) is the orig tarball of VERSION for good.
# 2. "Release VERSION": debian/releases records the first commit, and
#    debian/changelog gains the entry VERSION-1 for unstable: "New upstream
#    release" and the items of the section's "Packages" part.
# Before: every change is committed, and NEWS's "Next release" lists what
# changed since the last release (write it there as the changes land).
# After: bash scripts/packages.sh builds VERSION-1 (and refuses to make
# the orig tarball of VERSION from any other tree); look at it, then push
# both commits.  The next commit's builds are VERSION+git2... again.  A
# later Debian revision with upstream unchanged (VERSION-2) is a changelog
# entry of its own, committed with the change to debian/ it describes.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "scripts/release.sh: $*" >&2
    exit 1
}

version=${1:-}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "give the version as X.Y.Z, not '$version'"
last=$(cat VERSION)
dpkg --compare-versions "$version" gt "$last" || fail "$version does not come after the last release, $last"
[ -z "$(git status --porcelain --untracked-files=no)" ] || fail "commit every change first"
grep -qx 'Next release' NEWS || fail "NEWS has no section 'Next release' saying what $version changes"
# Its items, under its title underlined with = as every section's.
news_items=$(awk '
    /^=+$/ && previous == "Next release" { inside = 1 }
    inside && /^=+$/ && previous != "Next release" { exit }
    inside && /^  \* / { print }
    { previous = $0 }
' NEWS)
[ -n "$news_items" ] || fail "NEWS's section 'Next release' lists nothing, or its title has no line of = under it"

# The items of the part "Packages" in NEWS's section "Next release".
packages_items=$(awk '
    /^=+$/ && previous == "Next release" { inside = 1 }
    inside && /^=+$/ && previous != "Next release" { exit }
    inside && /^-+$/ { part = previous }
    inside && part == "Packages" && /^  / { print }
    { previous = $0 }
' NEWS)

title="$version ($(date -u +%Y-%m-%d))"
underline=$(printf '%*s' "${#title}" '' | tr ' ' =)
awk -v title="$title" -v underline="$underline" '
    $0 == "Next release" && !done { held = 1; next }
    held { held = 0; done = 1; if (/^=+$/) { print title; print underline; next } print "Next release" }
    { print }
' NEWS >NEWS.new
mv NEWS.new NEWS
echo "$version" >VERSION
git add VERSION NEWS
git commit -q -m "$version"
release_commit=$(git rev-parse HEAD)

echo "$version $release_commit" >>debian/releases
{
    echo "$(dpkg-parsechangelog -S Source) ($version-1) unstable; urgency=medium"
    echo
    echo "  * New upstream release; NEWS lists what changed."
    [ -z "$packages_items" ] || echo "$packages_items"
    echo
    echo " -- $(dpkg-parsechangelog -S Maintainer)  $(date -R)"
    echo
    cat debian/changelog
} >debian/changelog.new
mv debian/changelog.new debian/changelog
git add debian/releases debian/changelog
git commit -q -m "Release $version"

echo "Released $version (commit $release_commit) and $version-1: $(bash scripts/version.sh)"
