#!/usr/bin/env bash
# Installs each given Debian package of Torkvane as a user would (apt-get install ./file.deb), then
# checks it there: lintian finds no error, the installed program opens its "Torkvane" window of
# 1200 x 800 under Xvfb + openbox and draws into it, a close request ends it with status 0, and the
# package removes cleanly. It changes the system, so it is for throwaway machines (CI's brand-new
# Debian roots), as root, after scripts/test.sh has installed the test tools.
#   usage: tests/packaging/installed_package.sh FILE.deb...
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FILE.deb..." >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "$0: installs packages, so run it as root" >&2; exit 2; }

release=$(. /etc/os-release && echo "Debian $VERSION_ID")
work=$(mktemp -d)
xvfb_pid="" openbox_pid="" program_pid=""
cleanup() {
  for pid in $program_pid $openbox_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
openbox >/dev/null 2>&1 &
openbox_pid=$!
sleep 1

# check_window: starts the installed program, waits for its window and checks it; 0 when all holds.
check_window() {
  local home="$work/home" window="" info width height colours
  mkdir -p "$home"
  HOME=$home /usr/bin/torkvane >"$work/program.log" 2>&1 &
  program_pid=$!
  for _ in $(seq 300); do
    window=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Torkvane$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no Torkvane window appeared"; cat "$work/program.log"; return 1; }
  info=$(xwininfo -id "$window")
  width=$(sed -nE 's/^ *Width: ([0-9]+)/\1/p' <<<"$info")
  height=$(sed -nE 's/^ *Height: ([0-9]+)/\1/p' <<<"$info")
  [ "$width x $height" = "1200 x 800" ] || { echo "the window is $width x $height, not 1200 x 800"; return 1; }
  # The workspace paints shortly after the window maps: a drawn page has many colours (text, icons).
  for _ in $(seq 100); do
    colours=$(import -window "$window" -format '%k' info: 2>/dev/null || echo 0)
    [ "${colours:-0}" -gt 50 ] && break
    sleep 0.2
  done
  [ "${colours:-0}" -gt 50 ] || { echo "the window shows $colours colours: nothing drawn"; return 1; }
  import -window "$window" "$work/window.png" 2>/dev/null && cp "$work/window.png" "/tmp/torkvane-installed-window.png"
  wmctrl -i -c "$window"
  for _ in $(seq 150); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then
    echo "the program did not end on a close request"
    return 1
  fi
  wait "$program_pid"
  local status=$?
  program_pid=""
  [ $status = 0 ] || { echo "the program ended with $status on a close request"; cat "$work/program.log"; return 1; }
}

failed=0
for deb in "$@"; do
  deb=$(realpath "$deb")
  name="$(basename "$deb") on $release"
  problem=""
  if ! lintian --no-cfg --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
    problem="lintian reports errors: $(cat "$work/lintian.log")"
  elif ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
    problem="it does not install: $(tail -n 20 "$work/apt.log")"
  elif ! check_window >"$work/window.log" 2>&1; then
    problem=$(cat "$work/window.log")
  elif ! DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq torkvane >"$work/apt.log" 2>&1 ||
    dpkg-query -W -f='${Status}' torkvane 2>/dev/null | grep -q "install ok installed"; then
    problem="it does not remove: $(tail -n 20 "$work/apt.log")"
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $name: $problem" >&2
    failed=1
    [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    program_pid=""
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq torkvane >/dev/null 2>&1
  else
    echo "ok: $name installs, passes lintian, opens its 1200 x 800 window, closes with 0 and removes"
  fi
done
exit $failed
