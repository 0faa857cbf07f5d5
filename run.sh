#!/usr/bin/env bash
# Installs what Varnel needs, builds it, serves the bundled demo site on 127.0.0.1 and starts the
# client against it. Without a display the client runs on a virtual one, and a screenshot of the
# launcher is saved as build/launcher.png. Says why and ends with a non-zero status when the demo
# site, the virtual display or the client cannot start.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages "${VARNEL_RUN_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DVARNEL_BUILD_TESTS=OFF >/dev/null
cmake --build build --target varnel varnel-demo-server varnel-screenshot
port=$(sed -n 's/^VARNEL_DEMO_PORT:STRING=//p' build/CMakeCache.txt)

pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT
fail() {
    echo "run.sh: $*" >&2
    exit 1
}
# Whether process `pid` still runs.
running() { kill -0 "$1" 2>/dev/null; }

./build/tools/varnel-demo-server demo "$port" &
server=$!
pids+=($server)
# The server listens at once, or ends saying why (the port is taken).
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    running "$server" || fail "the demo site cannot start on port $port (is it taken?)"
    sleep 0.1
done
# A port taken by another server answers too: this one has ended by now if it could not listen.
sleep 0.3
running "$server" || fail "the demo site cannot start on port $port (is it taken?)"
browser_engine_environment

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    ./build/src/app/varnel || fail "the client ended with status $?"
    exit 0
fi

# No display: a virtual one on a free number, the client on it, and a look at what it shows.
rm -f build/launcher.png
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    running "${pids[-1]}" || break
    sleep 0.1
done
[ -s "$display_file" ] || fail "the virtual display (Xvfb) did not start"
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"
./build/src/app/varnel &
client=$!
pids+=($client)
sleep "${VARNEL_SCREENSHOT_DELAY:-10}"
if ! running "$client"; then
    status=0
    wait "$client" || status=$?
    fail "the client ended with status $status before its launcher could be seen"
fi
./build/tools/varnel-screenshot build/launcher.png || fail "no screenshot of the launcher"
echo "Screenshot of the launcher: build/launcher.png"
kill "$client" 2>/dev/null || true
wait "$client" 2>/dev/null || true
