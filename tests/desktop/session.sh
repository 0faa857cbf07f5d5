# What the desktop tests share, sourced after their arguments are read and `leg` names the run:
# a work folder, the processes started (ended, and the folder removed, when the test ends, the
# program's log shown if it failed), the failure, the step and the wait. Everything started ends
# before the script does: an X server still going down would take the next one's socket with it.
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    # What has not ended 5 s after being asked to (a server that hangs) is killed.
    (sleep 5 && kill -KILL "${pids[@]}") 2>/dev/null &
    local watchdog=$!
    wait "${pids[@]}" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
    rm -rf "$work"
}
# (A test that fails before the program started has no log: the tail's failure must not end the
# trap under `set -e` before the cleanup, or what was started lives on and holds the output.)
trap 'status=$?; [ $status = 0 ] || tail -20 "$work/program.log" 2>/dev/null || true; cleanup' EXIT
# A command that ends the script by failing, outside `fail`, says where.
trap 'echo "FAIL ($leg): line $LINENO: $BASH_COMMAND" >&2' ERR
fail() {
    echo "FAIL ($leg): $*" >&2
    exit 1
}
step() { echo "-- $*"; }
# Waits up to 20 s for a command to succeed, however long each try takes.
waitfor() {
    local deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    return 1
}

# A virtual display that answers. It keeps going when its last client leaves: an X server that
# resets then turns away whoever connects during the reset (the window manager, once, in a long
# run of tests). One that names its number and then answers nobody is killed, and another is
# started.
start_display() {
    local attempt xvfb
    for attempt in 1 2 3; do
        rm -f "$work/display"
        Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$work/display" \
            2>>"$work/xvfb.log" &
        xvfb=$!
        if waitfor test -s "$work/display"; then
            export DISPLAY=":$(cat "$work/display")"
            for _ in $(seq 25); do
                if timeout 2 xprop -root -len 0 >/dev/null 2>&1; then
                    pids+=("$xvfb")
                    return 0
                fi
                sleep 0.2
            done
        fi
        echo "display ${DISPLAY:-?} does not answer (attempt $attempt)" >&2
        kill -KILL "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    done
    fail "no display: $(tail -5 "$work/xvfb.log")"
}

# The session ends the program (`program_pid`), which must end with status 0; the test passes.
end_program() {
    step "the session ends the program"
    kill -TERM "$program_pid"
    passed
}

# The program ends by itself within a while after `$1` (what the test did to end it), with
# status 0; the test passes.
program_ended() {
    ended() { ! kill -0 "$program_pid" 2>/dev/null; }
    waitfor ended || fail "still running after $1"
    passed
}

# The program's status, once it has ended, is 0: the test passes.
passed() {
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" = 0 ] || fail "exit status $status"
    echo "PASS ($leg)"
}

# A Wayland compositor's runtime folder. Compositors will not run as root (sway) or should not:
# as root, they run as nobody through `as_user`, and the program, as root, still reaches their
# sockets.
wayland_runtime() {
    export XDG_RUNTIME_DIR="$work/run"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    as_user=()
    if [ "$(id -u)" = 0 ]; then
        chown nobody:nogroup "$XDG_RUNTIME_DIR"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
}
