#!/usr/bin/env bash
# The version that a build of this tree (changes not yet committed
# included) gives itself:
#   bash scripts/version.sh              the Debian version (1.1.0-1)
#   bash scripts/version.sh --upstream   the upstream version (1.1.0)
#   bash scripts/version.sh --changelog FILE
#                                        writes the changelog entry of a
#                                        build between releases on top of
#                                        FILE, a copy of debian/changelog
#                                        (a release's FILE stays as it is)
# A release is the tree of the commit that last changed debian/changelog,
# when its latest entry is not UNRELEASED (scripts/release.sh makes it).
# Any other tree is a build between releases, named after the last
# release of debian/releases: +git, the number of commits since that
# release, the date of the last commit and the commit, Debian revision 1
# (1.1.0+git12.20270110.abc1234-1); changes not yet committed add .dirty
# and their tree (...abc1234.dirty.5d3e9f1).  Each commit's version sorts
# after the release and after its own parents', since each has more
# commits since the release than they have.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "scripts/version.sh: $*" >&2
    exit 1
}

mode=debian changelog=
case ${1:-} in
'') ;;
--upstream) mode=upstream ;;
--changelog)
    [ $# -ge 2 ] || fail "--changelog needs the changelog to write"
    mode=changelog changelog=$2
    ;;
*) fail "unknown argument '$1': --upstream or --changelog FILE" ;;
esac

# The last release and the commit it was made from.
read -r release release_commit < <(grep -v '^#' debian/releases | tail -1)
if [ "$(cat VERSION)" != "$release" ]; then
    # The first of scripts/release.sh's two commits: the upstream release,
    # not yet recorded.
    dpkg --compare-versions "$(cat VERSION)" gt "$release" ||
        fail "VERSION says $(cat VERSION), the last release in debian/releases is $release"
    case $mode in
    debian) echo "$(cat VERSION)-1" ;;
    upstream) cat VERSION ;;
    changelog) fail "$(cat VERSION) is released by the commit after this one" ;;
    esac
    exit 0
fi
git cat-file -e "$release_commit^{commit}" 2>/dev/null ||
    fail "this clone lacks the commit $release was made from ($release_commit), which numbers the builds after it: make the clone whole (git fetch --unshallow), or give the version (cmake -DKONTRA_VERSION=...)"

# A commit of the tree as it stands, the tree itself untouched; none when
# nothing has changed since HEAD.
dirty=$(git stash create)
tree=${dirty:-HEAD}

changelog_commit=$(git log -1 --format=%H -- debian/changelog)
if [ "$(dpkg-parsechangelog -S Distribution)" != UNRELEASED ] && git diff --quiet "$changelog_commit" "$tree"; then
    version=$(dpkg-parsechangelog -S Version)
else
    head=$(git rev-parse --short=7 HEAD)
    version=$release+git$(git rev-list --count "$release_commit..HEAD").$(TZ=UTC git log -1 --format=%cd --date=format-local:%Y%m%d).$head
    [ -z "$dirty" ] || version+=.dirty.$(git rev-parse --short=7 "$dirty^{tree}")
    version+=-1
fi

case $mode in
debian) echo "$version" ;;
upstream) echo "${version%-*}" ;;
changelog)
    [ "$version" != "$(dpkg-parsechangelog -l "$changelog" -S Version)" ] || exit 0
    entry=$(mktemp)
    trap 'rm -f "$entry"' EXIT
    {
        echo "$(dpkg-parsechangelog -S Source) ($version) UNRELEASED; urgency=medium"
        echo
        line="  * A build between releases: commit $head, $(git rev-list --count "$release_commit..HEAD") commits after $release"
        if [ -n "$dirty" ]; then
            printf '%s,\n    with changes not yet committed.\n' "$line"
        else
            echo "$line."
        fi
        echo
        # The last commit's time, as SOURCE_DATE_EPOCH then gives it to
        # every file: the same tree builds the same bytes at any time.
        echo " -- $(dpkg-parsechangelog -S Maintainer)  $(git log -1 --format=%cD)"
        echo
        cat "$changelog"
    } >"$entry"
    cat "$entry" >"$changelog"
    ;;
esac
