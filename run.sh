#!/usr/bin/env bash
# Installs what Varnel needs, builds it, serves the bundled demo site on 127.0.0.1 and starts the
# client against it. Without a display the client runs on a virtual one, and a screenshot of the
# launcher is saved as build/launcher.png.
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
./build/tools/varnel-demo-server demo "$port" &
pids+=($!)
browser_engine_environment

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    ./build/src/app/varnel
    exit 0
fi

# No display: a virtual one, the client on it, and a look at what it shows.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
sleep 1
./build/src/app/varnel &
client=$!
pids+=($client)
sleep "${VARNEL_SCREENSHOT_DELAY:-10}"
./build/tools/varnel-screenshot build/launcher.png
echo "Screenshot of the launcher: build/launcher.png"
kill "$client" 2>/dev/null || true
wait "$client" 2>/dev/null || true
