#!/usr/bin/env bash
# The installer as a player meets it, on a Windows of its own (a fresh Wine prefix) with an
# English system's code page (1252):
#   installer-test.sh BUILD_DIR WindowsProgramTest.exe EngineFilesProbe.exe
# CPack makes the installer; it installs silently into Program Files with its Start-menu entry;
# in a copy of what it installed, the browser engine's files, put where Qt's deployment tool puts
# them, are where the engine looks for them; the program started from the entry runs the program
# test (its screenshots named installed-*); the uninstaller takes the files and the entry away.
set -euo pipefail
build="$1" program_test="$2" probe="$3"
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
work="$build/installer-test"
rm -rf "$work"
mkdir -p "$work"
export VARNEL_WINE_PREFIX="$work/wine" VARNEL_WINE_LOCALE=en_US
drive_c="$VARNEL_WINE_PREFIX/prefix/drive_c"
folder="$drive_c/Program Files/Varnel"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Varnel"
entry='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Varnel\Varnel.lnk'

fail() { echo "installer test: $*" >&2; exit 1; }
# Wine without this test's DLL folders: only what the installer put in place.
bare_wine() { VARNEL_WINE_DLL_DIRS="" "$scripts/wine-run" "$@"; }
# Wine's programs all ended (the uninstaller runs on from a copy of itself).
settle() { WINEPREFIX="$VARNEL_WINE_PREFIX/prefix" wineserver -w; }

cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
installer=$(echo "$work"/package/Varnel-*-win64.exe)
[ -f "$installer" ] || fail "no installer in $work/package"

bare_wine "$installer" /S
settle
for file in varnel-fake.exe qt.conf Qt6Core.dll libstdc++-6.dll plugins/platforms/qwindows.dll \
            Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "not installed: $file"
done
ls "$folder"/translations/qt*_zh_CN.qm >/dev/null 2>&1 || fail "no Qt translation for zh_CN"
[ -f "$menu/Varnel.lnk" ] || fail "no Start-menu entry"
# Read whole first: grep -q ending the pipe early would fail lnkinfo's write under pipefail.
link=$(lnkinfo "$menu/Varnel.lnk")
grep -q 'Local path.*: C:\\Program Files\\Varnel\\varnel-fake.exe$' <<<"$link" ||
    fail "the Start-menu entry does not start the installed program: $link"

# The engine's files where windeployqt puts them, in a copy of the installed folder, and the
# probe beside the program, reading the installed qt.conf with the installed Qt.
layout="$work/layout"
cp -r "$folder" "$layout"
engine_files() {
    touch "$1/QtWebEngineProcess.exe"
    mkdir -p "$1/resources" "$1/translations/qtwebengine_locales"
    touch "$1/resources/qtwebengine_resources.pak" "$1/translations/qtwebengine_locales/en-US.pak"
}
engine_files "$layout"
cp "$probe" "$layout/"
found=$(cd "$layout" && bare_wine ./EngineFilesProbe.exe | tr -d '\r')
echo "$found"
at="Z:$layout"
expected="process $at
resources $at/resources
locales $at/translations/qtwebengine_locales"
[ "$(head -3 <<<"$found")" = "$expected" ] || fail "the engine would not find its files: $found"
# The probe tells a layout in which the engine looks elsewhere: the program in bin\ with a
# qt.conf that names only the prefix, the engine's files deployed to the folder above.
broken="$work/broken"
mkdir -p "$broken/bin"
cp "$layout"/*.dll "$probe" "$broken/bin/"
printf '[Paths]\nPrefix = ..\n' >"$broken/bin/qt.conf"
engine_files "$broken"
misplaced=$(cd "$broken/bin" && bare_wine ./EngineFilesProbe.exe | tr -d '\r')
grep -qx 'process missing' <<<"$misplaced" ||
    fail "the probe found the engine's process in a layout where the engine does not look"

# The program from its entry, under the program test.
VARNEL_PROGRAM_SHORTCUT="$entry" "$scripts/wine-run" --qtest "$program_test"
settle

bare_wine "$folder/Uninstall.exe" /S
settle
[ ! -e "$menu" ] || fail "the Start-menu entry is left: $(ls "$menu")"
[ -z "$(find "$folder" -type f 2>/dev/null)" ] || fail "files left: $(find "$folder" -type f)"
echo "installer test: passed"
