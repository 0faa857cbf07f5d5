#!/usr/bin/env bash
# The program to a screen reader: a desktop with its accessibility bus on (at-spi2-core's bus, its
# IsEnabled set as the desktop's accessibility setting sets it), on a virtual display with a
# window manager and a private D-Bus session; atspi-tree.py reads the program's tree and presses
# its buttons through it.
#
#   atspi-test.sh PROGRAM DEMO_SERVER DEMO_DIR PORT
set -euo pipefail
program=$1 server=$2 demo=$3 port=$4
leg=atspi
source "$(dirname "$0")/session.sh"

start_display
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$HOME"
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
waitfor sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "no window manager"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
waitfor sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q true' ||
    fail "no accessibility bus: $(cat "$work/atspi.log")"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null
"$server" "$demo" "$port" >/dev/null 2>&1 &
pids+=($!)
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

/usr/bin/python3 "$(dirname "$0")/atspi-tree.py" "$program_pid"
step "the exit answered from the tree ends the program"
program_ended "是 was pressed from the tree"
