#!/usr/bin/env bash
# The real program in a Wayland session: sway on a headless output with a bar and its tray, a
# private D-Bus session, and a pointer made through the compositor's virtual-pointer interface,
# keys through its virtual keyboard (wtype); windows read back from the compositor, pixels with
# grim. The program runs natively, then through the compositor's X server.
#
#   wayland-test.sh PROGRAM DEMO_SERVER DEMO_DIR PORT WL_POINTER native|xwayland
set -euo pipefail
program=$1 server=$2 demo=$3 port=$4 pointer_tool=$5 mode=$6
leg="wayland $mode"
source "$(dirname "$0")/session.sh"
# sway will not run as root; its session bus lets the program in.
wayland_runtime
background="3a6ea5"
cat >"$work/sway.conf" <<CONF
output HEADLESS-1 resolution 1600x900 position 0 0 bg #$background solid_color
seat seat0 hide_cursor 0
# As on a floating desktop: the compositor places new windows, centred.
for_window [app_id=".*"] floating enable
for_window [class=".*"] floating enable
bar {
  position top
  height 30
  tray_output *
  status_command while :; do echo ok; sleep 60; done
}
CONF
cat >"$work/bus.conf" <<'BUS'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
"${as_user[@]}" dbus-daemon --config-file="$work/bus.conf" --fork --print-address=1 --print-pid=1 \
    >"$work/bus" || fail "no session bus"
{ read -r DBUS_SESSION_BUS_ADDRESS && read -r bus_pid; } <"$work/bus"
pids+=("$bus_pid")
export DBUS_SESSION_BUS_ADDRESS
"${as_user[@]}" env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
waitfor test -S "$XDG_RUNTIME_DIR/wayland-1" || fail "no compositor: $(tail -5 "$work/sway.log")"
export WAYLAND_DISPLAY=wayland-1
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
export SWAYSOCK
waitfor sh -c 'swaymsg -t get_bar_config >/dev/null 2>&1' || fail "sway does not answer"

# The pointer: one virtual device for the whole run, fed through a pipe.
mkfifo "$work/pointer"
"$pointer_tool" 1600 900 <"$work/pointer" >"$work/pointer.log" 2>&1 &
pids+=($!)
exec 7>"$work/pointer"
# A keyboard that stays: the seat has one from the start, and each key typed later by another
# virtual keyboard reaches a window that already has the keyboard's focus.
wtype -s 100000000 &
pids+=($!)
ptr() { echo "$*" >&7; }
drag() {
    ptr move "$1" "$2"
    sleep 0.3
    ptr down
    sleep 0.2
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        ptr move $(($1 + $3 * i / 10)) $(($2 + $4 * i / 10))
        sleep 0.05
    done
    sleep 0.3
    ptr up
    sleep 0.5
}
click() {
    ptr move "$1" "$2"
    sleep 0.2
    ptr down
    ptr up
    sleep 0.5
}
double_click() {
    ptr move "$1" "$2"
    sleep 0.2
    ptr down
    ptr up
    sleep 0.08
    ptr down
    ptr up
    sleep 1
}

# "x y width height" of the program's visible windows, one a line, largest last.
windows() {
    swaymsg -t get_tree | jq -r '.. | objects | select(.pid? and (.name == "Varnel") and .visible)
        | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"' | sort -k3,3n
}
window() { # the one that is `width` wide, or with "-" any other
    windows | awk -v w="$1" '($3 == w) || (w == "-" && $3 != 1127 && $3 > 200) { print; exit }' |
        grep .
}
# The colour of one pixel of the screen, as rrggbb.
pixel() {
    grim -t ppm -g "$1,$2 1x1" - | tail -c 3 | od -An -tx1 | tr -d ' \n'
}
near() { # whether $1 and $2 differ by at most 2
    local d=$(($1 - $2))
    [ "${d#-}" -le 2 ]
}

"$server" "$demo" "$port" >/dev/null 2>&1 &
pids+=($!)
platform=wayland
[ "$mode" = xwayland ] && platform=xcb
DISPLAY=""
if [ "$mode" = xwayland ]; then
    # The compositor's X server, as the compositor tells the programs it starts; it lets in
    # only its own user, and this one.
    swaymsg exec "xhost +si:localuser:$(id -un) && echo \"\$DISPLAY\" >\"\$XDG_RUNTIME_DIR/display\"" >/dev/null
    waitfor test -s "$XDG_RUNTIME_DIR/display" || fail "sway ran nothing"
    DISPLAY=$(cat "$XDG_RUNTIME_DIR/display")
    [ -n "$DISPLAY" ] || fail "no X server of the compositor"
fi
export DISPLAY
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_CACHE_HOME="$work/home/cache" QT_QPA_PLATFORM=$platform \
    QT_LOGGING_RULES="varnel.drag.debug=true;varnel.window.debug=true" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

waitfor window 1127 >/dev/null || fail "no launcher: $(windows)"
sleep 5 # the start page
read -r lx ly _ _ < <(window 1127)

step "the key colour shows what lies behind the launcher"
for at in "2 2" "1120 5" "700 60" "3 610"; do
    read -r px py <<<"$at"
    colour=$(pixel $((lx + px)) $((ly + py)))
    [ "$colour" = "$background" ] || fail "launcher pixel $px,$py is #$colour, not the desktop's #$background"
done
colour=$(pixel $((lx + 300)) $((ly + 400)))
[ "$colour" != "$background" ] && [ "$colour" != 000000 ] || fail "the launcher's body is #$colour"

step "the launcher is dragged by its surface"
drag $((lx + 150)) $((ly + 90)) 100 50
read -r x y _ _ < <(window 1127)
near "$x" $((lx + 100)) && near "$y" $((ly + 50)) ||
    fail "launcher at $x,$y, not $((lx + 100)),$((ly + 50))"
lx=$x ly=$y

step "a server link starts the game in the normal mode: 90 % of the screen, placed by the compositor"
click $((lx + 555)) $((ly + 273))
waitfor window - >/dev/null || fail "no game window: $(windows)"
sleep 2
read -r gx gy gw gh < <(window -)
near "$gw" 1440 && near "$gh" 810 || fail "normal game ${gw}x$gh, not 1440x810"
[ "$gy" -ge 30 ] && [ $((gy + gh)) -le 900 ] || fail "game at $gx,$gy ${gw}x$gh, not inside the work area"

step "the title bar drags the game window"
drag $((gx + 300)) $((gy + 20)) 60 30
read -r x y _ _ < <(window -)
near "$x" $((gx + 60)) && near "$y" $((gy + 30)) || fail "game at $x,$y, not $((gx + 60)),$((gy + 30))"
gx=$x gy=$y

if [ "$mode" = xwayland ]; then
    step "a double click on the title bar: the screen, where sway's X server has no maximised state"
    # sway ignores a floating window's maximise request and announces no work area to X
    # programs, so the program takes the whole screen, as it knows it.
    # sway 1.10 (Debian 13) at times takes a double click's presses for the start of the move
    # that the first press asks for, and the window sees no double click (seen in 2 of 6 runs;
    # never with sway 1.7): a player who sees nothing happen double-clicks once more.
    double_click_until() {
        local x=$1 y=$2 check=$3
        double_click "$x" "$y"
        waitfor "$check" && return 0
        step "the double click did not reach the window: once more"
        double_click "$x" "$y"
        waitfor "$check"
    }
    whole_screen() { [ "$(window -)" = "0 0 1600 900" ]; }
    double_click_until $((gx + 300)) $((gy + 20)) whole_screen ||
        fail "double-clicked game at $(window -)"
    sleep 1 # the compositor's tree may say so before its X server has moved the window
    normal_again() { read -r _ _ w h < <(window -) && near "$w" "$gw" && near "$h" "$gh"; }
    double_click_until 300 20 normal_again || fail "double-clicked again, the game is at $(window -)"
    read -r gx gy _ _ < <(window -)
fi

step "hidden with F9, back from the tray"
click $((gx + 300)) $((gy + 200))
wtype -k F9
game_hidden() { ! window - >/dev/null; }
waitfor game_hidden || fail "still shown after F9: $(windows)"
# The tray is the bar's last item, right of its status text.
click 1586 15
waitfor window - >/dev/null || fail "a click on the tray icon did not bring the game back: $(windows)"
read -r x y w h < <(window -)
# A window shown again is a new surface to a Wayland compositor, which places it anew; sway
# lays out an X window mapped again as it lays out new ones (tiled here, whatever the rules).
if [ "$mode" = native ]; then
    [ "$w $h" = "$gw $gh" ] || fail "game back at ${w}x$h, not ${gw}x$gh"
fi
gx=$x gy=$y gw=$w gh=$h

step "full screen from the page, Esc back"
click $((gx + 300)) $((gy + 200))
wtype -k F11
waitfor sh -c "swaymsg -t get_tree | jq -e '.. | objects | select(.name? == \"Varnel\" and .fullscreen_mode == 1)' >/dev/null" ||
    fail "not full screen: $(windows)"
wtype -k Escape
full_screen_left() {
    read -r x y w h < <(window -) && [ "$x $y $w $h" = "$gx $gy $gw $gh" ]
}
waitfor full_screen_left || fail "after Esc the game is at $(window -), not $gx $gy $gw $gh"

end_program
