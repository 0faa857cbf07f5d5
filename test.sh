#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test label: unit, gui,
# e2e, net; the bridge again under ThreadSanitizer, under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under libFuzzer for a bounded time; and the Qt-free modules
# cross-compiled for Windows and run under Wine (label windows).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
install_packages "${VARNEL_TEST_PACKAGES[@]}"
browser_engine_environment

cmake -S . -B build -G Ninja -DVARNEL_BUILD_TESTS=ON >/dev/null
cmake --build build
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNEL_WITH_QT=OFF \
      -DVARNEL_SANITIZE=thread >/dev/null
cmake --build build-tsan
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DVARNEL_WITH_QT=OFF "-DVARNEL_SANITIZE=address;undefined" -DVARNEL_FUZZ=ON >/dev/null
cmake --build build-fuzz
cmake -S . -B build-win -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DVARNEL_WITH_QT=OFF >/dev/null
cmake --build build-win

(cd build-tsan && ctest --output-on-failure -L 'unit|net')
(cd build-fuzz && ctest --output-on-failure -L 'unit|net|fuzz')
(cd build-win && VARNEL_WINE_PREFIX="$PWD/wine" ctest --output-on-failure -L windows)
cd build
ctest --output-on-failure
