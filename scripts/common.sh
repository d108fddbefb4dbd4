# Shared by install.sh, test.sh and .ci/run; sourced, not run.
#
# Everything lives inside the checkout: the virtual environment in .venv (made
# with the python3 on PATH, or $PYTHON) and one Release build tree,
# build/release, in which the module, the C++ tests and the benchmarks share
# one compiled library. pip builds the module in that same tree (build-dir),
# so a re-install recompiles only what changed.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
venv="$root/.venv"
py="$venv/bin/python"
release="$root/build/release"

say() { printf '== %s\n' "$*"; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# Installs the Debian packages among "$@" that are missing, with sudo when not
# root. Stops with the command to run when it cannot install them.
need_packages() {
    local missing=() p
    if ! command -v dpkg-query >/dev/null; then
        echo "note: not a Debian system; make sure these (or their equivalents) are installed: $*" >&2
        return 0
    fi
    for p in "$@"; do
        [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=() how="apt-get install ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "missing Debian packages: ${missing[*]}; as root, run: $how"
        how="sudo $how"
        # Without a terminal sudo cannot ask for a password: fail at once instead.
        if [ -t 0 ]; then sudo=(sudo); else sudo=(sudo -n); fi
    fi
    say "installing ${missing[*]} (apt-get)"
    if ! { "${sudo[@]}" apt-get update -qq &&
           "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null; }; then
        die "could not install the Debian packages ${missing[*]}; run: $how"
    fi
}

# What building the module needs from the system: a C++ compiler, the venv
# module and the Python headers. (CMake and Ninja come from PyPI when missing.)
need_build_packages() {
    local python="${PYTHON:-python3}" want=()
    command -v "$python" >/dev/null || die "no $python on PATH (Python 3.11 or later is needed)"
    "$python" -c 'import sys; sys.exit(sys.version_info < (3, 11))' \
        || die "$python is $("$python" -c 'import sys; print(sys.version.split()[0])'); Python 3.11 or later is needed"
    command -v g++ >/dev/null || want+=(g++)
    [ -x "$py" ] || "$python" -c 'import ensurepip' 2>/dev/null || want+=(python3-venv)
    "$python" -c 'import os, sys, sysconfig; sys.exit(not os.path.isfile(os.path.join(sysconfig.get_paths()["include"], "Python.h")))' \
        || want+=(python3-dev)
    [ ${#want[@]} -eq 0 ] || need_packages "${want[@]}"
}

# Makes the virtual environment, or reuses it when it still works, and puts its
# bin/ first on PATH so that its cmake, ninja and ctest are the ones used.
make_venv() {
    if ! [ -x "$py" ] || ! "$py" -c 'import pip' 2>/dev/null; then
        say "making the virtual environment .venv"
        "${PYTHON:-python3}" -m venv --clear "$venv"
    fi
    export PATH="$venv/bin:$PATH"
    export VIRTUAL_ENV="$venv"
    # Only this checkout's module may be imported.
    unset PYTHONPATH PYTHONHOME
}

pip() { "$py" -m pip --disable-pip-version-check --no-input "$@"; }

# Prints the list that the given keys lead to in pyproject.toml, one item a line.
pyproject_list() {
    "$py" - "$root/pyproject.toml" "$@" <<'EOF'
import sys, tomllib
with open(sys.argv[1], "rb") as f:
    value = tomllib.load(f)
for key in sys.argv[2:]:
    value = value[key]
print(*value, sep="\n")
EOF
}

version_at_least() {  # version_at_least HAVE WANT
    [ "$(printf '%s\n%s\n' "$2" "$1" | sort -V | head -n1)" = "$2" ]
}

# Installs into the venv what pip needs to build without isolation (the
# build-system requirements of pyproject.toml), plus CMake and Ninja from PyPI
# when the system has none recent enough.
install_build_tools() {
    local reqs=() have
    mapfile -t reqs < <(pyproject_list build-system requires)
    have="$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')"
    if [ -z "$have" ] || ! version_at_least "$have" 3.26; then reqs+=("cmake>=3.26"); fi
    command -v ninja >/dev/null || reqs+=(ninja)
    say "build tools in .venv: ${reqs[*]}"
    # pip answers from what is installed when every requirement is met.
    pip install -q "${reqs[@]}"
}

# Configures build/release when it has no cache yet, or always when called
# with options (test.sh turns the tests and benchmarks on). The same options
# stay in the cache for pip's builds, which never override them.
configure_release() {
    if [ -f "$release/CMakeCache.txt" ] && [ $# -eq 0 ]; then
        return 0
    fi
    local opts=("$@")
    [ $# -gt 0 ] || opts=(-DTAVRILON_BUILD_TESTS=OFF -DTAVRILON_BUILD_BENCH=OFF)
    say "configuring build/release"
    cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_WERROR=ON \
        -DPython_EXECUTABLE="$py" "${opts[@]}" >/dev/null
}

# Builds the module in build/release and installs it into the venv, with
# the given extras ("test"). CMake's build of the wheel's targets (build.targets
# in pyproject.toml) runs first so that Ninja's progress shows; pip then finds
# them up to date and packs the wheel.
install_module() {
    local targets=()
    mapfile -t targets < <(pyproject_list tool scikit-build build targets)
    say "building the module (build/release)"
    cmake --build "$release" --target "${targets[@]}"
    say "installing the module into .venv"
    local target="."
    [ $# -eq 0 ] || target=".[$(IFS=,; echo "$*")]"
    (cd "$root" && pip install -q --no-build-isolation --config-settings=build-dir=build/release "$target")
}
