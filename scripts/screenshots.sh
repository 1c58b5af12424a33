#!/usr/bin/env bash
# Takes screenshots of Pelnor under Xvfb and writes them to docs/screenshots/:
# after start-up, after a finished sweep, with the About window open, and
# after a second sweep with the details shown and the status line's tip open
# (again.png), in Chinese and, named *-en.png, in English.
#
# Pelnor runs inside a throw-away lab, so that nothing real is pinged: its own
# network namespace with the address 10.77.0.5, a peer namespace behind a veth
# pair whose addresses 10.77.0.1, .7 and .23 answer, and mount and UTS
# namespaces in which the host name resolves to 10.77.0.5. The other
# addresses of the range have no route and fail at once. Between the two
# sweeps .7 leaves the peer and .41 joins it, so that the second sweep meets
# a gone host and a new one; each window starts with the lab as it was.
#
# Needs root, Xvfb, xauth and xdotool. BUILD_DIR picks the build (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "screenshots.sh needs root for its network namespaces" >&2
  exit 1
fi
scripts/deps.sh run screenshots
for tool in Xvfb xdotool ip unshare g++ pkg-config; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

build=${BUILD_DIR:-build}
windows_build=$(scripts/windows-build-dir.sh)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELNOR_WINDOWS_BUILD_DIR="$windows_build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelnor >/dev/null
pelnor=$(realpath "$build/ui/pelnor")

out=$(realpath -m docs/screenshots)
mkdir -p "$out"
work=$(mktemp -d)
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -fPIC -o "$work/grab_screen" scripts/screenshots/grab_screen.cpp \
  $(pkg-config --cflags --libs Qt6Gui)

lab=pelnor-shots-$$
peer=pelnor-shots-peer-$$
cleanup() {
  ip netns del "$lab" 2>/dev/null || true
  ip netns del "$peer" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$lab"
ip netns add "$peer"
ip -n "$lab" link set lo up
ip -n "$peer" link set lo up
ip link add shots0 netns "$lab" type veth peer name shots1 netns "$peer"
ip -n "$lab" addr add 10.77.0.5/32 dev shots0
ip -n "$lab" link set shots0 up
for host in 1 7 23; do
  ip -n "$peer" addr add "10.77.0.$host/24" dev shots1
done
ip -n "$peer" link set shots1 up
for host in 1 7 23 41; do
  ip -n "$lab" route add "10.77.0.$host/32" dev shots0 src 10.77.0.5
done
# The lab before the first sweep and between the two, run from inside.
cat >"$work/lab-first" <<LAB
ip -n $peer addr replace 10.77.0.7/24 dev shots1
ip -n $peer addr del 10.77.0.41/24 dev shots1 2>/dev/null || true
LAB
cat >"$work/lab-second" <<LAB
ip -n $peer addr del 10.77.0.7/24 dev shots1
ip -n $peer addr add 10.77.0.41/24 dev shots1
LAB

printf '127.0.0.1 localhost\n10.77.0.5 pelnor-lab\n' >"$work/hosts"

# The part inside the lab: own host name and hosts file, an X server, Pelnor.
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
hostname pelnor-lab
mount --bind "$WORK/hosts" /etc/hosts
# A screen of this network namespace's own, in this mount namespace.
# shellcheck source=../testbed/harness.sh
source "$HARNESS"
start_screen --own-network 640x480x24
pelnor_pid=
stop() {
  [ -n "$pelnor_pid" ] && kill "$pelnor_pid" 2>/dev/null || true
  end_screen
  wait 2>/dev/null || true
}
trap stop EXIT

grab() {
  sleep 1  # let the window finish drawing
  "$WORK/grab_screen" "$OUT/$1$SUFFIX.png"
  echo "wrote $OUT/$1$SUFFIX.png"
}
click() {  # a point in the main window's client area
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}

bash "$WORK/lab-first"
"$PELNOR" >"$WORK/pelnor.log" 2>&1 &
pelnor_pid=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Pelnor$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$main")"
grab startup

click 281 301  # 搜索
sleep 3  # the lab's range takes well under a second
grab sweep

click 424 303  # 帮助
timeout 20 xdotool search --sync --onlyvisible --name "$ABOUT" >/dev/null
grab about
xdotool key Escape
closed=
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "$ABOUT" >/dev/null 2>&1 || { closed=yes; break; }
  sleep 0.1
done
[ -n "$closed" ] || { echo "the About window did not close on Esc" >&2; exit 1; }

# A host gone and a new one, the details shown, the same range swept again,
# and the status line's tip, which names both.
bash "$WORK/lab-second"
click 227 134 && xdotool click 3  # the host list's menu
sleep 0.5
xdotool key d  # 显示详细信息(&D)
click 281 301  # 搜索
sleep 3
xdotool mousemove $((X + 267)) $((Y + 201))  # the status line
sleep 2  # until its tip shows
grab again
INSIDE

# The Chinese window, then the English one (the About window's title differs).
ip netns exec "$lab" unshare --mount --uts env WORK="$work" OUT="$out" PELNOR="$pelnor" \
  HARNESS="$PWD/testbed/harness.sh" LANGUAGE=zh_CN SUFFIX= ABOUT='关于' bash "$work/inside.sh"
ip netns exec "$lab" unshare --mount --uts env WORK="$work" OUT="$out" PELNOR="$pelnor" \
  HARNESS="$PWD/testbed/harness.sh" LANGUAGE=en SUFFIX=-en ABOUT='^About$' bash "$work/inside.sh"

# The Windows program under wine, from the windows preset, in a lab of the
# tests' own (testbed/lab.h), with the pictures' driver (window_shots.cpp)
# clicking.
windows_test=$build/tests/ui/ui_win32_window_lab_test
shots_driver=$windows_build/scripts/screenshots/window_shots.exe
if [ -x "$windows_build/ui/win32/pelnor.exe" ] && [ -x "$shots_driver" ]; then
  cmake --build "$build" -j "$(nproc)" --target ui_win32_window_lab_test >/dev/null
  for language in zh_CN en_US; do
    suffix=
    [ "$language" = zh_CN ] || suffix=-en
    LC_MESSAGES=$language.UTF-8 PELNOR_DRIVER="$shots_driver" PELNOR_DRIVER_FILTER=Lab.Shots \
      PELNOR_SHOTS="Z:${work//\//\\}" \
      "$windows_test" --gtest_filter='*WindowUnderWine*Lab' >"$work/windows.log" 2>&1 ||
      { cat "$work/windows.log" >&2; exit 1; }
    for shot in startup sweep about again; do
      convert "$work/$shot.bmp" "$out/windows-$shot$suffix.png"
      echo "wrote $out/windows-$shot$suffix.png"
    done
  done
else
  echo "no Windows build (cmake --preset windows && cmake --build --preset windows): Windows pictures skipped"
fi
