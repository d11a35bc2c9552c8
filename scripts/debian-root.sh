# Sourced by the try-*.sh scripts: a Debian 12 minbase root made once with debootstrap and
# cached, and fresh copies of it. Needs root and a Debian mirror.
debian_root_cache=${XDG_CACHE_HOME:-$HOME/.cache}/tablelink-package-root

# Prints the cached base root, making it first when it is missing.
debian_root_base() {
    local base=$debian_root_cache/base mirror
    if [ ! -x "$base/usr/bin/apt-get" ]; then
        mkdir -p "$debian_root_cache"
        command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null 2>&1
        # the mirror this machine's apt already uses
        mirror=$(grep -hoE '^URIs: *[^ ]+' /etc/apt/sources.list.d/*.sources 2>/dev/null |
            awk '{print $2}' | grep -v -- -security | head -n 1)
        [ -n "$mirror" ] ||
            mirror=$(awk '$1 == "deb" && $3 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
        rm -rf "$base"
        if ! timeout 1200 debootstrap --variant=minbase bookworm "$base" "$mirror" \
            >"$debian_root_cache/debootstrap.log" 2>&1; then
            echo "debootstrap failed (see $debian_root_cache/debootstrap.log)" >&2
            rm -rf "$base"
            return 1
        fi
    fi
    echo "$base"
}

# Prints a new copy of the base root, with the host's resolver.
debian_root_copy() {
    local base root
    base=$(debian_root_base) || return 1
    root=$(mktemp -d "$debian_root_cache/run.XXXX")
    cp -a "$base/." "$root/"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
    echo "$root"
}

# Runs the shell command $2 in root $1 as root, with a clean environment.
debian_root_run() {
    chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive /bin/bash -c "$2"
}
