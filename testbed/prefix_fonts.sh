#!/usr/bin/env bash
# Makes a made wine prefix fit for the window tests and the screenshots, as a
# Chinese Windows would show the program: the installed CJK font stands in for
# SimSun and the default GUI font, wine draws the window frames itself (Xvfb
# has no window manager), and the caption buttons have their glyph font.
# Started by testbed/harness.sh (prefix PREFIX --fonts), where the programs
# will run (inside the lab's namespace): it starts the prefix's wineserver.
# Usage: prefix_fonts.sh PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../scripts/wine-run.sh
prefix=$1

fonts=$prefix/drive_c/windows/Fonts
cjk=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
cp -f "$cjk" "$fonts/"
[ -f /usr/share/wine/fonts/marlett.ttf ] && cp -f /usr/share/wine/fonts/marlett.ttf "$fonts/"

# The bitmap strikes of the "Sharp" face keep small Chinese text crisp.
face="WenQuanYi Zen Hei Sharp"
substitutes=""
for name in SimSun 宋体 NSimSun 新宋体 "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
  substitutes+="\"$name\"=\"$face\""$'\r\n'
done
# The Latin faces that wine has borrow their Chinese from the same face: a
# REG_MULTI_SZ of "file,face", written as UTF-16 bytes.
link=$({ printf '%s' "wqy-zenhei.ttc,$face" | iconv -f UTF-8 -t UTF-16LE; printf '\0\0\0\0'; } |
  od -An -v -tx1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
links=""
for name in Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
  links+="\"$name\"=hex(7):$link"$'\r\n'
done
# Wine rewrites "MS Shell Dlg" after a start under another code page, so
# this is applied on every start.
reg=$(cat <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Decorated"="N"
"Managed"="N"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]
"WenQuanYi Zen Hei (TrueType)"="wqy-zenhei.ttc"

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]
$substitutes
[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]
$links
REG
)
{
  printf '\xff\xfe'
  printf '%s\r\n' "${reg//$'\n'/$'\r\n'}" | iconv -f UTF-8 -t UTF-16LE
} >"$prefix/drive_c/pelnor-prefix.reg"
"$run" "$prefix" regedit /S 'C:\pelnor-prefix.reg'
