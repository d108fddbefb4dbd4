#!/usr/bin/env bash
# Formats the tracked C++ files with clang-format and the repository's
# .clang-format, in place. With --check, changes nothing: lists the files
# whose formatting differs and fails when there is any.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$root"

check=0
case "${1:-}" in
    "") ;;
    --check) check=1 ;;
    *) die "usage: scripts/format.sh [--check]" ;;
esac

# One pinned release, the one CI's Clang builds use, so that every checkout
# formats alike.
clang_format=clang-format-19
command -v "$clang_format" >/dev/null || need_packages "$clang_format"

mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h')
if [ "$check" -eq 0 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" "$clang_format" -i --style=file
    say "formatted ${#files[@]} files"
    exit 0
fi

differ=0
for f in "${files[@]}"; do
    if ! "$clang_format" --style=file "$f" | cmp -s - "$f"; then
        echo "$f"
        differ=$((differ + 1))
    fi
done
[ "$differ" -eq 0 ] || die "$differ of ${#files[@]} files differ from .clang-format (run scripts/format.sh)"
say "all ${#files[@]} files match .clang-format"
