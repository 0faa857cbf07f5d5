#!/usr/bin/env bash
# The Debian package on a clean system: builds it as the README says, checks it with lintian and
# its menu entry and software-centre data with their validators, installs it into a fresh root of
# the Debian release it was built on, starts the installed program there as a new user on a
# virtual display, and removes it.
#
#   package-test.sh SOURCE_DIR WORK_DIR DEMO_SERVER PORT
#
# The clean root is made with debootstrap from the machine's own Debian mirror and kept as a
# tarball under $VARNEL_ROOT_CACHE (default ~/.cache/varnel); it is made afresh when missing.
# Needs root (chroot, mounts).
set -euo pipefail
source_dir=$1 work=$2 demo_server=$3 port=$4
source "$source_dir/scripts/debian-root.sh"
cache=${VARNEL_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/varnel}
root="$work/root"
pids=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
step() { echo "-- $*"; }
# Waits up to 30 s for a command to succeed.
waitfor() {
    for _ in $(seq 150); do
        if "$@"; then return 0; fi
        sleep 0.2
    done
    return 1
}
# Nothing mounted inside the root may outlive the test, and nothing outside the root's own file
# system is ever removed with it.
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
    for mount in "$root/dev/shm" "$root/proc"; do
        mountpoint -q "$mount" && umount -l "$mount"
    done
    [ -d "$root" ] && rm -rf --one-file-system "$root"
    return 0
}
trap cleanup EXIT
if [ "$(id -u)" != 0 ]; then
    echo "SKIP: needs root for chroot and mounts"
    exit 77
fi
cleanup
mkdir -p "$work" "$cache"

step "the package is built"
build="$work/build"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEL_BUILD_TESTS=OFF \
      -DCMAKE_INSTALL_BINDIR=games "-DVARNEL_DEMO_PORT=$port" >/dev/null
cmake --build "$build" >/dev/null
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/varnel_*.deb)
[ -f "$deb" ] || fail "no package"
dpkg-deb -f "$deb" Depends | grep -q "libqt6webenginecore6" || fail "no library in Depends"

step "lintian, the menu entry and the software-centre data"
lintian --fail-on error,warning "$deb" || fail "lintian"
extracted="$work/extracted"
rm -rf "$extracted"
dpkg-deb -x "$deb" "$extracted"
desktop-file-validate "$extracted"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$extracted"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli"
app_id=$(basename "$extracted"/usr/share/applications/*.desktop .desktop)
for size in 16 22 24 32 48 64 128 256; do
    [ -f "$extracted/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png" ] ||
        fail "no ${size}px icon"
done

release=$(debian_release)
step "a clean root of $release"
# The same release and package sources as this machine, which built the package against them.
debian_minbase_root "$release" "$root" "$cache" || fail "debootstrap"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/dev/shm"

step "the package is installed with what it depends on"
cp "$deb" "$root/tmp/"
chroot "$root" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq /tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
    { tail -20 "$work/install.log"; fail "apt-get install"; }
program=$(dpkg-deb -c "$deb" | awk '$6 ~ /\/(bin|games)\/varnel$/ { sub(/^\./, "", $6); print $6 }')
[ -x "$root$program" ] || fail "no program at $program"

step "a new user starts it"
chroot "$root" useradd -m player
# A desktop session makes the desktop folder at the first login; this one has no session.
chroot "$root" su player -c 'mkdir -p ~/Desktop'
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
waitfor test -s "$work/display" || fail "no display"
export DISPLAY=":$(cat "$work/display")"
"$demo_server" "$source_dir/demo" "$port" >/dev/null 2>&1 &
pids+=($!)
# The program in the root reaches the display through its abstract socket, which the root shares
# with this machine as it shares its network.
chroot --userspec=player:player "$root" env -i HOME=/home/player "DISPLAY=$DISPLAY" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 QTWEBENGINE_DISABLE_SANDBOX=1 \
    QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu sh -c "cd && exec $program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
launcher() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Varnel$' 2>/dev/null); do
        xdotool getwindowgeometry "$w" | grep -q 'Geometry: 1127x621' && echo "$w" && return 0
    done
    return 1
}
waitfor launcher >/dev/null || { tail -20 "$work/program.log"; fail "no launcher window of 1127x621"; }
wm_class=$(xprop -id "$(launcher)" WM_CLASS | sed -E 's/.*, "([^"]*)"$/\1/')
grep -qx "StartupWMClass=$wm_class" "$extracted"/usr/share/applications/*.desktop ||
    fail "the windows' class $wm_class is not the menu entry's StartupWMClass"
check_bridge() {
    local answer
    exec 3<>/dev/tcp/127.0.0.1/3581 || return 1
    printf 'c\0h\0e\0c\0k\0' >&3 # "check" as the page's plug-in sends it, in UTF-16LE
    answer=$(timeout 5 head -c 7 <&3)
    exec 3<&-
    [ "$answer" = "count:1" ]
}
waitfor check_bridge 2>/dev/null || fail "the launcher's bridge does not answer \"check\""
shortcut="$root/home/player/Desktop/Varnel.desktop"
waitfor test -f "$shortcut" || fail "no desktop shortcut"
grep -qx "Exec=\"$program\"" "$shortcut" || fail "the shortcut runs $(grep Exec= "$shortcut")"
grep -qx "Icon=$app_id" "$shortcut" || fail "the shortcut shows $(grep Icon= "$shortcut")"
kill -TERM "$program_pid"
wait "$program_pid" || fail "the program ended with status $?"

step "the package is removed and leaves nothing under /usr"
chroot "$root" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq varnel' \
    >>"$work/install.log" 2>&1 || fail "apt-get purge"
left=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' |
           while read -r file; do [ -e "$root$file" ] && echo "$file"; done || true)
[ -z "$left" ] || fail "left behind: $left"
left=$(find "$root/usr" -iname "*varnel*")
[ -z "$left" ] || fail "left behind: $left"
! chroot "$root" dpkg-query -W varnel >/dev/null 2>&1 || fail "still known to dpkg"
echo "PASS"
