# What ./run, ./test and ./bench share. Source it from the project's root.

install_packages() {
    local wanted missing sudo=()
    mapfile -t wanted <tools/packages.txt
    if ! command -v dpkg-query >/dev/null; then
        command -v clang++-19 >/dev/null && command -v cmake >/dev/null && return
        echo "This is not a Debian system. Install its equivalents of: ${wanted[*]}" >&2
        exit 1
    fi

    mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}" | sort) \
        <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort -u))
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}" >&2
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update >&2 || true
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2; then
        echo "Could not install these Debian 12 packages: ${missing[*]}" >&2
        exit 1
    fi
}

# All cores, unless VELDRANE_JOBS or `git config veldrane.jobs` says otherwise.
job_count() {
    echo "${VELDRANE_JOBS:-$(git config veldrane.jobs 2>/dev/null || nproc)}"
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    install_packages
    [[ -f build/$preset/build.ninja ]] || cmake --preset "$preset" >&2
    ninja -C "build/$preset" -j "$(job_count)" -k 0 "$@" | sed -u "/^env CCACHE_BASEDIR/d" >&2
}
