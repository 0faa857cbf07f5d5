# Roots of a Debian release, made with debootstrap from this machine's own Debian mirror; sourced
# by the package test and the other release's test leg. Needs root.

# This system's release, by its code name (bookworm, trixie).
debian_release() {
    (. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
}

# The Debian release that the tests run on besides this one: Debian 13 beside 12, 12 beside 13.
other_debian_release() {
    case "$(debian_release)" in
        bookworm) echo trixie ;;
        *) echo bookworm ;;
    esac
}

# The first Debian mirror this machine's package sources name.
debian_mirror() {
    local mirror
    mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
                 awk '/^(URIs:|deb) / { print ($1 == "deb" && $2 ~ /^\[/) ? $3 : $2; exit }' || true)
    echo "${mirror:-http://deb.debian.org/debian}"
}

# Package sources for `release`, in the form this machine's own take: its Debian sources (the
# release, its updates and its security fixes) under the other release's name.
debian_sources() {
    local release=$1 this
    this=$(debian_release)
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
        awk -v RS= -v ORS='\n\n' '/debian-archive-keyring|\/debian(-security)?[ \/]/' |
        sed -E "s/\b$this\b/$release/g"
}

# A minimal root of `release` in `dir`, from a tarball kept in `cache` (made there the first time).
debian_minbase_root() {
    local release=$1 dir=$2 cache=$3 tarball
    tarball="$cache/$release-minbase.tar"
    mkdir -p "$cache" "$dir"
    if [ ! -f "$tarball" ]; then
        local fresh="$cache/$release-fresh"
        rm -rf --one-file-system "$fresh"
        debootstrap --variant=minbase "$release" "$fresh" "$(debian_mirror)" \
            >"$cache/$release-debootstrap.log" 2>&1 ||
            { tail -20 "$cache/$release-debootstrap.log"; rm -rf --one-file-system "$fresh"; return 1; }
        tar -C "$fresh" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
        rm -rf --one-file-system "$fresh"
    fi
    tar -C "$dir" -xf "$tarball"
    local sources
    sources=$(debian_sources "$release")
    rm -f "$dir/etc/apt/sources.list" "$dir"/etc/apt/sources.list.d/*
    if grep -q '^URIs:' <<<"$sources"; then
        echo "$sources" >"$dir/etc/apt/sources.list.d/debian.sources"
    else
        echo "$sources" >"$dir/etc/apt/sources.list"
    fi
    cp /etc/resolv.conf "$dir/etc/"
}
