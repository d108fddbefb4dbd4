#!/usr/bin/env bash
# Builds the module and installs it into the virtual environment .venv inside
# this checkout (made on first use; nothing goes into the system's Python).
# Re-running it recompiles only what changed.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$root"

need_build_packages
make_venv
install_build_tools
configure_release
install_module
say "installed $("$py" -P -c 'import tavrilon; print(tavrilon.__file__)')"
echo "Run Python from the environment with .venv/bin/python, or after: . .venv/bin/activate"
