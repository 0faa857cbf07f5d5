#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test label: unit, gui,
# e2e, net; the bridge again under ThreadSanitizer, under AddressSanitizer with
# UndefinedBehaviorSanitizer, and under libFuzzer for a bounded time; and the Windows build,
# its windows with a stand-in browser, cross-compiled and run under Wine (label windows); then
# the unit, gui, e2e and package labels again on the other Debian release (13 beside 12, 12
# beside 13), in a root of that release that scripts/release-leg makes and keeps.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
source scripts/debian-root.sh
install_packages "${VARNEL_TEST_PACKAGES[@]}"
browser_engine_environment

# The other release's root is made while this one builds: it is mostly downloading.
other=$(other_debian_release)
prepare_log="build-$other/prepare.log"
if [ "$(id -u)" = 0 ]; then
    mkdir -p "build-$other"
    scripts/release-leg prepare "$other" >"$prepare_log" 2>&1 &
    prepare=$!
else
    echo "test.sh: the tests on Debian $other need root (chroot, mounts): left out" >&2
fi

cmake -S . -B build -G Ninja -DVARNEL_BUILD_TESTS=ON >/dev/null
cmake --build build
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNEL_WITH_QT=OFF \
      -DVARNEL_SANITIZE=thread >/dev/null
cmake --build build-tsan
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DVARNEL_WITH_QT=OFF "-DVARNEL_SANITIZE=address;undefined" -DVARNEL_FUZZ=ON >/dev/null
cmake --build build-fuzz
# The Windows build against Qt for mingw-w64 (Qt's base modules, no browser engine), which the
# project is handed read-only beside it: unpacked into the build folder once. Without it, only
# the Qt-free modules are built for Windows.
qt_archive=""
for candidate in "${VARNEL_QT_MINGW_ARCHIVE:-}" ../shared/qt6-mingw/qt6-base-6.4.2-x86_64-w64-mingw32.tar.xz \
                 /work/shared/qt6-mingw/qt6-base-6.4.2-x86_64-w64-mingw32.tar.xz; do
    [ -n "$candidate" ] && [ -f "$candidate" ] && { qt_archive="$candidate"; break; }
done
if [ -n "$qt_archive" ]; then
    if [ ! -d build-win/qt6-mingw ]; then
        rm -rf build-win && mkdir -p build-win
        tar -C build-win -xJf "$qt_archive"
    fi
    cmake -S . -B build-win -G Ninja -Wno-dev \
          -DCMAKE_TOOLCHAIN_FILE="$PWD/build-win/qt6-mingw/lib/cmake/Qt6/qt.toolchain.cmake" \
          -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DVARNEL_WITH_ENGINE=OFF >/dev/null
else
    echo "test.sh: no Qt for mingw-w64 found (set VARNEL_QT_MINGW_ARCHIVE): the Windows build" \
         "leaves its windows out" >&2
    cmake -S . -B build-win -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
          -DVARNEL_WITH_QT=OFF >/dev/null
fi
cmake --build build-win

(cd build-tsan && ctest --output-on-failure -L 'unit|net')
(cd build-fuzz && ctest --output-on-failure -L 'unit|net|fuzz')
# The Windows programs' windows on a display of their own.
(cd build-win && VARNEL_WINE_PREFIX="$PWD/wine" \
     xvfb-run -a -s "-screen 0 1600x900x24" ctest --output-on-failure -L windows)
(cd build && ctest --output-on-failure)

if [ -n "${prepare:-}" ]; then
    wait "$prepare" || { tail -30 "$prepare_log"; echo "test.sh: no $other root" >&2; exit 1; }
    scripts/release-leg build "$other"
    scripts/release-leg test "$other" 'unit|gui|e2e|package'
fi
