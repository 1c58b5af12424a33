#!/usr/bin/env bash
# The AppStream metadata is valid and names the same id, desktop entry and
# binary as the package, and the release of the build. Usage:
# metainfo.sh BUILD_DIR VERSION RELEASE_DATE
source "$(dirname "$0")/common.sh"
need_tool appstreamcli appstream

metainfo="$1/packaging/$AppId.metainfo.xml"
[ -e "$metainfo" ] || {
    echo "FAIL: $metainfo missing (configure the build)" >&2
    exit 1
}
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

has() { grep -qF -- "$1" "$metainfo" || fail "metainfo lacks $1"; }
has "<id>$AppId</id>"
has '<metadata_license>CC0-1.0</metadata_license>'
has '<project_license>MIT</project_license>'
has "<launchable type=\"desktop-id\">$AppId.desktop</launchable>"
has '<binary>pelnor</binary>'
has '<category>Network</category>'
has '<content_rating type="oars-1.1"/>'
# Chinese beside English, as the window and the desktop entry have both.
has '<summary xml:lang="zh-CN">'
has '<p xml:lang="zh-CN">'
has "<release version=\"$2\" date=\"$3\""
finish
