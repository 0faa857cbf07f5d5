#!/usr/bin/env bash
# The game window's whole-work-area mode in a Wayland session whose compositor maximises floating
# windows: weston's desktop shell on a headless output, with its panel, natively and through
# weston's X server (whose window manager announces no work area). The game starts maximised by
# its address's flag, handed to the launcher's bridge as a page would; the program says what
# size the window system gave the window (a Wayland program learns no position).
#
#   weston-test.sh PROGRAM DEMO_SERVER DEMO_DIR PORT native|xwayland
set -euo pipefail
program=$1 server=$2 demo=$3 port=$4 mode=$5
leg="weston $mode"
source "$(dirname "$0")/session.sh"
wayland_runtime
# The compositor is up once its socket is there and, through its X server, once that listens.
weston_ready() {
    test -S "$XDG_RUNTIME_DIR/wayland-1" &&
        { [ "$mode" != xwayland ] || grep -q 'xserver listening on display' "$work/weston.log"; }
}
# Whether process `pid` runs (an ended one not yet waited for does not).
alive() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}
weston_settled() { weston_ready || ! alive "$weston_pid"; }
# Debian 12's weston now and then dies of a segmentation fault while it starts its X server,
# before any client: such a start is tried again, twice at most.
for attempt in 1 2 3; do
    "${as_user[@]}" env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        weston --backend=headless-backend.so --use-pixman --width=1600 --height=900 \
        --socket=wayland-1 --shell=desktop-shell.so --idle-time=0 \
        $([ "$mode" = xwayland ] && echo --xwayland) >"$work/weston.log" 2>&1 &
    weston_pid=$!
    pids+=($weston_pid)
    waitfor weston_settled || true
    weston_ready && break
    alive "$weston_pid" && break # still starting after the wait: not a crash
    status=0
    wait "$weston_pid" || status=$?
    step "weston ended while it started (status $status, try $attempt): $(tail -2 "$work/weston.log")"
    rm -f "$XDG_RUNTIME_DIR"/wayland-1 "$XDG_RUNTIME_DIR"/wayland-1.lock
done
waitfor test -S "$XDG_RUNTIME_DIR/wayland-1" || fail "no compositor: $(tail -5 "$work/weston.log")"
export WAYLAND_DISPLAY=wayland-1
platform=wayland
if [ "$mode" = xwayland ]; then
    # weston starts its X server for the first program that connects; the server lets in only
    # its own user, and this one.
    waitfor grep -q 'xserver listening on display' "$work/weston.log" || fail "no X server"
    export DISPLAY=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" |
        grep -o ':[0-9]*')
    "${as_user[@]}" env DISPLAY="$DISPLAY" xhost "+si:localuser:$(id -un)" >/dev/null ||
        fail "the X server does not answer"
    platform=xcb
fi

"$server" "$demo" "$port" >/dev/null 2>&1 &
pids+=($!)
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_CACHE_HOME="$work/home/cache" QT_QPA_PLATFORM=$platform \
    QT_LOGGING_RULES="varnel.window.debug=true" "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

# The launcher's bridge listens once the launcher is up.
bridge_up() { (exec 3<>/dev/tcp/127.0.0.1/3581) 2>/dev/null; }
waitfor bridge_up || fail "no launcher bridge"
sleep 3 # the start page

step "a game whose address asks for the whole work area: the compositor's maximised state"
# The command drops the first 18 characters of its address, as a load-game address's; the
# launcher hands a page under a game-page prefix to the game window.
exec 3<>/dev/tcp/127.0.0.1/3581
printf '%s' "jumpto#client://loadgame|http://127.0.0.1:$port/playgame_demo.html?windowsize=max" |
    iconv -f UTF-8 -t UTF-16LE >&3 # the bridge's text is UTF-16
exec 3>&-
maximised() { grep -q 'game window QSize(1600, [0-9]*) QFlags<Qt::WindowState>(WindowMaximized)' "$work/program.log"; }
waitfor maximised || fail "not maximised: $(grep 'game window' "$work/program.log" | tail -3)"
height=$(grep -o 'game window QSize(1600, [0-9]*) QFlags<Qt::WindowState>(WindowMaximized)' \
    "$work/program.log" | tail -1 | grep -o ', [0-9]*' | tr -d ', ')
# The panel keeps its strip of the output.
[ "$height" -lt 900 ] && [ "$height" -ge 800 ] || fail "maximised height $height, not the work area's"
echo "maximised: 1600x$height"

end_program
