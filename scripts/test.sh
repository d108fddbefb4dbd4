#!/usr/bin/env bash
# Runs every test: installs what is missing (GoogleTest from the distribution,
# the Python test tools from the package index), installs the module from this
# tree, runs pytest, then builds and runs the C++ tests.
set -euo pipefail
cd "$(dirname "$0")/.."

need_apt=()
[ -f /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake ] || [ -f /usr/lib/cmake/GTest/GTestConfig.cmake ] \
    || [ -n "$(find /usr/lib -name GTestConfig.cmake -print -quit 2>/dev/null)" ] || need_apt+=(libgtest-dev)
command -v ninja >/dev/null || need_apt+=(ninja-build)
if [ ${#need_apt[@]} -gt 0 ]; then
    echo "== installing ${need_apt[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_apt[@]}" >/dev/null
fi
python3 -m pip install -q --disable-pip-version-check --root-user-action=ignore "cmake>=3.26" pytest numpy hypothesis

echo "== building and installing the module"
python3 -m pip install -q --disable-pip-version-check --root-user-action=ignore .

echo "== Python tests"
# Run from the tests folder so that the installed module is imported, not the tree.
(cd tests/python && python3 -m pytest -q -p no:cacheprovider .)

echo "== C++ tests"
cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRILON_WERROR=ON >/dev/null
cmake --build build/tests -j "$(nproc)"
ctest --test-dir build/tests --output-on-failure --no-tests=error -j "$(nproc)"
