#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test label.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages "${VARNEL_TEST_PACKAGES[@]}"
browser_engine_environment

cmake -S . -B build -G Ninja -DVARNEL_BUILD_TESTS=ON >/dev/null
cmake --build build
cd build
# Every label: unit, gui, e2e.
ctest --output-on-failure
