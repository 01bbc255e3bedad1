#!/bin/bash
# Fails when a source file differs from the tree's .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "Unformatted files above: run  clang-format -i <file>  (Debian 12's clang-format 14)." >&2
  exit 1
fi
echo "format: ${#files[@]} files checked"
