#!/usr/bin/env bash
# The AppStream metadata lists CHANGELOG.md's releases, newest first, and the
# newest is the build's own. Every release heading must be of the one form
# the build reads, so that none is silently left out of the metadata.
# Usage: changelog_releases.sh BUILD_DIR SOURCE_DIR VERSION RELEASE_DATE
source "$(dirname "$0")/common.sh"

metainfo="$1/packaging/$AppId.metainfo.xml"
changelog="$2/CHANGELOG.md"
[ -e "$metainfo" ] || {
    echo "FAIL: $metainfo missing (configure the build)" >&2
    exit 1
}

# "VERSION DATE" a line, from every "## [" heading but the unreleased one.
from_changelog=""
while IFS= read -r heading; do
    if [[ $heading =~ ^'## ['([0-9]+\.[0-9]+\.[0-9]+)'] - '([0-9]{4}-[0-9]{2}-[0-9]{2})$ ]]; then
        from_changelog+="${from_changelog:+$'\n'}${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
    elif [ "$heading" != "## [Unreleased]" ]; then
        fail "a heading not of the form '## [X.Y.Z] - YYYY-MM-DD': $heading"
    fi
done < <(grep '^## \[' "$changelog")
from_metainfo=$(sed -n 's|^ *<release version="\([^"]*\)" date="\([^"]*\)"/\{0,1\}>$|\1 \2|p' "$metainfo")

[ -n "$from_changelog" ] || fail "CHANGELOG.md names no release"
[ "$from_changelog" = "$from_metainfo" ] ||
    fail "the metadata's releases differ from CHANGELOG.md's:
$(diff <(echo "$from_changelog") <(echo "$from_metainfo"))"
[ "$(head -n1 <<<"$from_changelog")" = "$3 $4" ] ||
    fail "CHANGELOG.md's newest release is not the build's, $3 of $4: $(head -n1 <<<"$from_changelog")"

# A release's notes under its heading come in both languages, as the
# window does: an English paragraph and a Chinese one.
newest_notes=$(sed -n '/^ *<release /{p;q}' "$metainfo")
if [[ $newest_notes != */\> ]]; then
    notes=$(sed -n '/^ *<release /,/<\/release>/p' "$metainfo" | sed '/<\/release>/q')
    grep -q '^ *<p>' <<<"$notes" || fail "the newest release's notes have no English paragraph"
    grep -q '^ *<p xml:lang="zh-CN">' <<<"$notes" ||
        fail "the newest release's notes have no Chinese paragraph"
fi

# Newest first: versions and dates both descending.
[ "$(cut -d' ' -f1 <<<"$from_changelog" | sort -rVu)" = "$(cut -d' ' -f1 <<<"$from_changelog")" ] ||
    fail "CHANGELOG.md's versions are not newest first, each once"
[ "$(cut -d' ' -f2 <<<"$from_changelog" | sort -r)" = "$(cut -d' ' -f2 <<<"$from_changelog")" ] ||
    fail "CHANGELOG.md's dates are not newest first"
finish
