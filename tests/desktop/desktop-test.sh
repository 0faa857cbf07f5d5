#!/usr/bin/env bash
# The real program on a desktop: a window manager (openbox) and, unless told there is none, an
# XEmbed tray (trayer) or a StatusNotifierItem host (xfce4-panel's tray), on a virtual display
# with a private D-Bus session, driven with the mouse and keys as a person would (xdotool) and
# read back from the window manager. The run with no tray has an input method instead (fcitx5
# with pinyin), through which Chinese is typed into the game's chat.
#
#   desktop-test.sh PROGRAM DEMO_SERVER DEMO_DIR PORT xembed|sni|none
set -euo pipefail
program=$1 server=$2 demo=$3 port=$4 tray=$5
leg=$tray
source "$(dirname "$0")/session.sh"

start_display
# One home for the session's services and the program alike.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_CACHE_HOME="$work/home/cache"
mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
# A panel that holds the tray and nothing else, so its one icon sits in the middle of it.
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=800;y=880"/>
      <property name="length" type="uint" value="1"/>
      <property name="length-adjust" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
waitfor sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "no window manager: $(cat "$work/openbox.log") $(tail -5 "$work/xvfb.log")"
if [ "$tray" = xembed ]; then
    # On the top edge, where the hide balloon opens below the icon, under the pointer's way.
    trayer --edge top --align right --widthtype pixel --width 120 --height 32 >/dev/null 2>&1 &
    pids+=($!)
    waitfor sh -c 'xdotool search --name "^panel$" >/dev/null' || fail "no tray"
elif [ "$tray" = sni ]; then
    xfce4-panel --disable-wm-check >/dev/null 2>&1 &
    pids+=($!)
    waitfor sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames | grep -q StatusNotifierWatcher' ||
        fail "no StatusNotifierItem host"
fi
if [ "$tray" = none ]; then
    # fcitx5 with pinyin beside the keyboard, on this session's bus; the program reaches it
    # through fcitx5's Qt 6 frontend.
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
    fcitx5 >"$work/fcitx5.log" 2>&1 &
    pids+=($!)
    waitfor sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 |
        grep -q true' || fail "no input method: $(cat "$work/fcitx5.log")"
    export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
fi
# The demo server writes down what the pages ask of it.
"$server" "$demo" "$port" "$work/requests" >/dev/null 2>&1 &
pids+=($!)
# What the program wrote, with what became of each press on a window's frame, when a step fails.
QT_LOGGING_RULES="varnel.drag.debug=true" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

# "x y width height" of a window, as the window manager placed it.
geometry() {
    xdotool getwindowgeometry "$1" | awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] }
                                          /Geometry/ { split($2, g, "x"); print x, y, g[1], g[2] }'
}
# The visible top-level window of the program that is `width` wide, or, with "-", any other.
window() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Varnel$' 2>/dev/null); do
        read -r _ _ ww _ < <(geometry "$w") || continue # gone meanwhile
        if { [ "$1" != - ] && [ "$ww" = "$1" ]; } || { [ "$1" = - ] && [ "$ww" -gt 200 ] && [ "$ww" != 1127 ]; }; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
# Normal, Iconic (minimised) or Withdrawn (hidden; the window manager may then drop WM_STATE).
state() {
    local s
    s=$(xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ { print $3 }')
    echo "${s:-Withdrawn}"
}
# A press, a drag in small steps and a release, as a hand does it.
drag() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $(($1 + $3 * i / 10)) $(($2 + $4 * i / 10))
        sleep 0.05
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
}
# The pointer travels to a point in small steps, as a hand moves it.
glide() {
    local fx fy i
    eval "$(xdotool getmouselocation --shell | sed -n 's/^X=/fx=/p; s/^Y=/fy=/p')"
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((fx + ($1 - fx) * i / 10)) $((fy + ($2 - fy) * i / 10))
        sleep 0.03
    done
}
double_click() {
    xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1
    sleep 1
}

waitfor window 1127 >/dev/null || fail "no launcher"
launcher=$(window 1127)
sleep 5 # the start page
read -r lx ly _ _ < <(geometry "$launcher")
step "the launcher is dragged by its surface"
# A first click on the surface, as a hand comes to the window: it gives the window the focus
# and does nothing else.
xdotool mousemove $((lx + 150)) $((ly + 90)) click 1
sleep 0.5
read -r x y _ _ < <(geometry "$launcher")
[ "$x,$y" = "$lx,$ly" ] || fail "a click on the surface moved the launcher"
drag $((lx + 150)) $((ly + 90)) 100 50
read -r x y _ _ < <(geometry "$launcher")
[ "$x,$y" = "$((lx + 100)),$((ly + 50))" ] || fail "launcher at $x,$y, not $((lx + 100)),$((ly + 50))"
lx=$x ly=$y

step "a server link starts the game"
xdotool mousemove $((lx + 555)) $((ly + 273)) click 1
waitfor window - >/dev/null || fail "no game window"
sleep 2
# Read once the window has settled: a read just after it first showed once found no window.
game=$(window -) || fail "the game window went away"
read -r gx gy gw gh < <(geometry "$game") || fail "the game window went away"

if [ "$tray" = none ]; then
    step "pinyin typed through the input method reaches the game's chat as Chinese"
    # The chat box has the page's focus; the window gets the desktop's before pinyin goes on.
    xdotool windowfocus --sync "$game"
    sleep 0.5
    fcitx5-remote -o
    sleep 0.3
    xdotool type --delay 120 nihao
    xdotool key space
    sleep 0.5
    xdotool key Return
    waitfor grep -q 'chat?line=%E4%BD%A0%E5%A5%BD$' "$work/requests" ||
        fail "the chat got $(grep chat "$work/requests" || echo nothing), not 你好"
    fcitx5-remote -c
fi

step "the title bar drags the game window"
drag $((gx + 300)) $((gy + 20)) 60 30
read -r x y _ _ < <(geometry "$game")
[ "$x,$y" = "$((gx + 60)),$((gy + 30))" ] || fail "game at $x,$y, not $((gx + 60)),$((gy + 30))"

step "a double click on the title bar toggles the mode"
double_click $((x + 300)) $((y + 20))
read -r mx my mw _ < <(geometry "$game")
# The work area that the window manager announces: the screen less the tray's panel.
read -r wx wy ww _ < <(xprop -root _NET_WORKAREA | awk -F'= ' '{ split($2, a, ", "); print a[1], a[2], a[3], a[4] }')
[ "$mx,$my,$mw" = "$wx,$wy,$ww" ] || fail "maximised game at $mx,$my width $mw, not in the work area $wx,$wy width $ww"
double_click $((wx + 300)) $((wy + 20))
read -r x y w h < <(geometry "$game")
[ "$w,$h" = "$gw,$gh" ] || fail "normal game ${w}x$h, not ${gw}x$gh"

step "minimised and restored through the window manager"
xdotool windowminimize --sync "$game"
[ "$(state "$game")" = Iconic ] || fail "not minimised: $(state "$game")"
xdotool windowactivate --sync "$game" 2>/dev/null || xdotool windowmap "$game"
waitfor sh -c "xprop -id $game WM_STATE | grep -q Normal" || fail "not restored"

step "hidden with F9"
xdotool mousemove $((x + 300)) $((y + 200)) click 1
sleep 0.3
xdotool key F9
sleep 1
if [ "$tray" = xembed ]; then
    [ "$(state "$game")" = Withdrawn ] || fail "not hidden to the tray: $(state "$game")"
    icon=""
    for w in $(xdotool search --classname varnel); do
        read -r ix iy iw ih < <(geometry "$w")
        if [ "$iw" -le 64 ] && [ "$ih" -le 64 ]; then icon="$ix $iy $iw $ih"; fi
    done
    [ -n "$icon" ] || fail "no tray icon"
    read -r ix iy iw ih <<<"$icon"
    step "a double click on the icon brings the game back"
    double_click $((ix + iw / 2)) $((iy + ih / 2))
    waitfor sh -c "xprop -id $game WM_STATE | grep -q Normal" || fail "the double click did not restore"
    step "a single click on the icon does nothing, a double click brings the game back every time"
    # Twenty rounds in a row, the clicks coming as a hand's may: on either middle pixel, the
    # moment the icon's balloon is up, or after the pointer glided there and rested 0.2 to 0.6 s
    # or long enough for the icon's tip to show; once after a single click.
    for round in $(seq 20); do
        xdotool mousemove $((x + 300)) $((y + 200)) click 1
        sleep 0.3
        xdotool key F9
        waitfor sh -c "! xprop -id $game WM_STATE | grep -q Normal" || fail "round $round: F9 did not hide"
        px=$((ix + iw / 2)) py=$((iy + ih / 2))
        case $((round % 4)) in
        0) glide $px $py && sleep 0.$((2 + round / 4 % 5)) ;;
        1) px=$((ix + (iw - 1) / 2)) py=$((iy + (ih - 1) / 2)) ;;
        2) xdotool mousemove $px $py && sleep 1.5 ;;
        3) glide $px $py && sleep 0.$((2 + round % 5)) ;;
        esac
        if [ "$round" = 1 ]; then
            xdotool mousemove $px $py click 1
            sleep 1
            [ "$(state "$game")" = Withdrawn ] || fail "a single click restored the game"
        fi
        double_click $px $py
        waitfor sh -c "xprop -id $game WM_STATE | grep -q Normal" ||
            fail "round $round: the double click at $px,$py did not restore"
    done
    step "a page that leaves the full screen while the game is hidden leaves it hidden"
    read -r x y w h < <(geometry "$game")
    for round in 1 2 3 4 5; do
        xdotool mousemove $((x + 300)) $((y + 200)) click 1
        sleep 0.3
        xdotool key shift+F11 # the demo game fills the screen for two seconds
        waitfor sh -c "xdotool getwindowgeometry $game | grep -q 'Geometry: 1600x900'" ||
            fail "round $round: the page did not fill the screen"
        xdotool key F9
        waitfor sh -c "! xprop -id $game WM_STATE | grep -q Normal" || fail "round $round: F9 did not hide"
        sleep 2.5 # the page has left the full screen meanwhile
        [ "$(state "$game")" != Normal ] || fail "round $round: leaving the full screen showed the hidden game"
        double_click $((ix + iw / 2)) $((iy + ih / 2))
        waitfor sh -c "xprop -id $game WM_STATE | grep -q Normal" || fail "round $round: not restored"
        waitfor sh -c "[ \"\$(xdotool getwindowgeometry $game | sed -n 's/.*Geometry: //p')\" = ${w}x$h ]" ||
            fail "round $round: restored at $(geometry "$game"), not in its mode's ${w}x$h"
    done
elif [ "$tray" = sni ]; then
    [ "$(state "$game")" = Withdrawn ] || fail "not hidden to the tray: $(state "$game")"
    # The panel that holds the tray: the smallest of xfce4-panel's windows on the screen.
    icon=""
    best=100000
    for w in $(xdotool search --onlyvisible --classname xfce4-panel); do
        read -r px py pw ph < <(geometry "$w")
        if [ "$pw" -gt 8 ] && [ "$pw" -lt "$best" ]; then
            best=$pw
            icon="$((px + pw / 2)) $((py + ph / 2))"
        fi
    done
    [ -n "$icon" ] || fail "no panel"
    step "a StatusNotifierItem host reports a click, and the click brings the game back"
    xdotool mousemove $icon click 1
    waitfor sh -c "xprop -id $game WM_STATE | grep -q Normal" || fail "the click did not restore"
else
    [ "$(state "$game")" = Iconic ] || fail "with no tray the game is not minimised: $(state "$game")"
    xdotool windowactivate --sync "$game" 2>/dev/null || xdotool windowmap "$game"
    waitfor sh -c "xprop -id $game WM_STATE | grep -q Normal" || fail "not restorable"
fi

step "a payment window names its site and stays above the game, after a click on the game, in either mode"
read -r x y w h < <(geometry "$game")
# The demo game's payment button, at the top right corner of its page.
xdotool mousemove $((x + w - 2 - 8 - 40)) $((y + 2 + 45 + 8 + 14)) click 1
payment() { xdotool search --onlyvisible --name "^http://127\.0\.0\.1:$port - " 2>/dev/null | head -1; }
payment_shown() { [ -n "$(payment)" ]; }
waitfor payment_shown ||
    fail "no payment window named after its site; windows: $(xdotool search --onlyvisible --name . 2>/dev/null |
        while read -r w; do xdotool getwindowname "$w"; done | tr '\n' '|')"
pay=$(payment)
# Whether the payment window is above the game window in the window manager's stacking order.
above() {
    xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v g="$(printf '0x%x' "$game")" \
        -v p="$(printf '0x%x' "$pay")" '{ for (i = 1; i <= NF; ++i) { if ($i == g) gi = i; if ($i == p) pi = i } }
                                         END { exit !(gi && pi && pi > gi) }'
}
sleep 0.5
above || fail "the payment window opened below the game"
xdotool mousemove $((x + 300)) $((y + 300)) click 1
sleep 1
above || fail "a click on the game put the payment window below it"
double_click $((x + 300)) $((y + 20))
xdotool mousemove $((wx + 300)) $((wy + 300)) click 1
sleep 1
above || fail "in the whole-work-area mode, a click on the game put the payment window below it"
double_click $((wx + 300)) $((wy + 20))

step "a second popup does not cover the first, and the first, opened again by its name, comes to the front"
# The notes' button, under the payment's.
xdotool mousemove $((x + w - 2 - 8 - 40)) $((y + 2 + 45 + 44 + 14)) click 1
notes_window() {
    xdotool search --onlyvisible --name "^http://127\.0\.0\.1:$port" 2>/dev/null | grep -vx "$pay" | head -1
}
notes_shown() { [ -n "$(notes_window)" ]; }
waitfor notes_shown ||
    fail "no second popup; windows: $(xdotool search --onlyvisible --name . 2>/dev/null |
        while read -r w; do xdotool getwindowname "$w"; done | tr '\n' '|')"
notes=$(notes_window)
sleep 1
read -r px py _ _ < <(geometry "$pay")
read -r nx ny _ _ < <(geometry "$notes")
[ "$px,$py" != "$nx,$ny" ] || fail "the second popup covers the first at $nx,$ny"
# Which of the two the window manager stacks higher.
pay_on_top() {
    xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v n="$(printf '0x%x' "$notes")" \
        -v p="$(printf '0x%x' "$pay")" '{ for (i = 1; i <= NF; ++i) { if ($i == n) ni = i; if ($i == p) pi = i } }
                                         END { exit !(ni && pi && pi > ni) }'
}
pay_on_top && fail "the payment window stayed above the popup opened after it"
xdotool mousemove $((x + w - 2 - 8 - 40)) $((y + 2 + 45 + 8 + 14)) click 1
waitfor pay_on_top || fail "the payment window, opened again, stayed behind the other popup"

if [ "$tray" != sni ]; then
    end_program
    exit 0
fi
# Keys, at a hand's pace, and no mouse: F6 takes the focus from the page to the window's own
# buttons, Tab goes along them, Enter and Space press, Esc goes back to the page.
keys() {
    local k
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.4
    done
}
step "keys only: from the game page to its title bar and back to the servers"
xdotool windowactivate --sync "$game" 2>/dev/null
sleep 0.5
keys F6 Return # 换服, the title bar's first button
launcher_shown() { [ -n "$(window 1127)" ]; }
waitfor launcher_shown || fail "换服 by the keys did not bring the launcher back"
[ "$(state "$game")" != Normal ] || fail "the game window stayed up"
read -r x y _ _ < <(geometry "$(window 1127)")
[ "$x,$y" = "$lx,$ly" ] || fail "the launcher came back at $x,$y, not where it was left, $lx,$ly"
step "keys only: a server from the launcher's page, the mode toggled, the exit confirmed"
sleep 2
xdotool windowactivate --sync "$(window 1127)" 2>/dev/null
sleep 0.5
keys F6 Escape Tab Return # to the page, to its first server's link, in
waitfor sh -c "xprop -id $game WM_STATE | grep -q Normal" || fail "the first server by the keys did not start the game"
sleep 2
read -r x y w h < <(geometry "$game")
keys F6 Tab Tab Tab Tab space # 换服, 刷新, 隐藏, 最小化, 最大化: pressed
whole_area() { read -r mx my mw _ < <(geometry "$game") && [ "$mx,$my,$mw" = "$wx,$wy,$ww" ]; }
waitfor whole_area || fail "the mode key left the game at $(geometry "$game"), not the work area"
keys space
normal_size() { read -r _ _ nw nh < <(geometry "$game") && [ "$nw,$nh" = "$w,$h" ]; }
waitfor normal_size || fail "the mode key again left the game at $(geometry "$game")"
keys Tab Return # 退出, then the box's default answer, 是
sleep 1
keys Return
program_ended "the exit was confirmed by the keys"
