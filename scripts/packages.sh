# Debian packages that the program, its build and its tests need; sourced by run.sh and test.sh.
# Installs only what is missing, as root, with apt-get. The names hold on Debian 12 and 13 alike:
# where a package's name carries its version (the sanitizers' runtime, libclang-rt-dev on 12,
# -19-dev on 13), the release's default version is named instead, the one its `clang` is.

VARNEL_RUN_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-declarative-dev qt6-webengine-dev libgl-dev
                     qt6-translations-l10n qt6-wayland libxcb1-dev pkg-config fonts-noto-cjk fonts-dejavu-extra
                     xvfb xauth)
VARNEL_TEST_PACKAGES=("${VARNEL_RUN_PACKAGES[@]}" libgtest-dev xdotool clang libclang-rt-dev
                      desktop-file-utils g++-mingw-w64-x86-64-posix wine wine64 liblnk-utils icoutils locales nsis
                      openbox trayer xfce4-panel xfconf dbus-x11 x11-utils
                      fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6
                      sway swaybg xwayland grim wtype jq x11-xserver-utils libwayland-dev weston
                      at-spi2-core python3-pyatspi
                      dpkg-dev file lintian appstream debootstrap)

install_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The browser engine refuses to start as root with its sandbox. Only these scripts and the tests
# set this, never the program. The engine draws with the display's OpenGL, a virtual display's
# software one included, so game pages get WebGL; QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu,
# when set, draws without.
browser_engine_environment() {
    [ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
    return 0
}
