#!/usr/bin/env bash
# Runs every test in the virtual environment .venv inside this checkout: installs
# what is missing (Debian packages with apt-get, the Python test tools, the
# `test` extra of pyproject.toml, into .venv), builds the module, the C++ tests
# and the benchmarks in the one Release tree build/release, installs the module
# into .venv, then runs pytest and ctest.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$root"

need_build_packages
need_packages libgtest-dev libbenchmark-dev
make_venv
install_build_tools
configure_release -DTAVRILON_BUILD_TESTS=ON -DTAVRILON_BUILD_BENCH=ON

say "building the library, module, C++ tests and benchmarks (build/release)"
cmake --build "$release"
install_module test

module="$("$py" -P -c 'import tavrilon; print(tavrilon.__file__)')"
case "$module" in
    "$venv"/*) ;;
    *) die "the tests would import tavrilon from $module, not from .venv" ;;
esac

say "Python tests (tavrilon from ${module#"$root"/})"
# -P: the current folder is not put on sys.path, so only the installed module is seen.
# -n: one worker per core (PYTEST_WORKERS overrides), as ctest below.
"$py" -P -m pytest -q -p no:cacheprovider -n "${PYTEST_WORKERS:-auto}" tests/python

say "C++ tests"
ctest --test-dir "$release" --output-on-failure --no-tests=error -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
