#!/usr/bin/env bash
# The code's formatting (.clang-format): --check lists every C++ file under
# src/, tests/, bench/ and fuzz/ that clang-format would change and fails;
# without it the files are formatted in place.
# Usage: scripts/format.sh [--check] [file...]   (default: every tracked file)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
cd "$root"
if (($#)); then files=("$@"); else mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'); fi
if [ "$check" = 0 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if ((${#bad[@]})); then
  echo "format: ${#bad[@]} files differ from .clang-format (run scripts/format.sh):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
