#!/usr/bin/env bash
# The complexity budget: runs clang-tidy's cognitive-complexity check
# (.clang-tidy, threshold 25) over every source file under src/ and compares
# the functions above the budget with scripts/complexity-budget.txt.
# A function above 25 that the list does not name, or one whose figure grew
# past its entry, fails the check; a function that came down is reported so
# that its entry can be lowered or removed.
# Usage: scripts/tidy.sh [build-dir]      (default: build; needs its
#        compile_commands.json)
#        scripts/tidy.sh --write [build-dir]   rewrites the list from the code
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
write=0
if [ "${1:-}" = "--write" ]; then write=1; shift; fi
build="${1:-$root/build}"
budget="$root/scripts/complexity-budget.txt"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure the build first" >&2
  exit 2
fi

found="$(mktemp)"
trap 'rm -f "$found"' EXIT
# The compiler's own warnings (-Werror in the ci build) are not this check's:
# -w leaves clang-tidy's finding alone.
mapfile -t files < <(cd "$root" && git ls-files 'src/*.cpp')
printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -I{} sh -c 'clang-tidy --quiet --extra-arg=-w -p "$1" "$2" 2>/dev/null; true' _ "$build" "$root/{}" |
  sed -n -E "s#^$root/([^:]+):[0-9]+:[0-9]+: warning: function '([^']+)' has cognitive complexity of ([0-9]+).*#\1 \2 \3#p" |
  sort -u >"$found"

if [ "$write" = 1 ]; then
  {
    echo "# Functions above the complexity budget of 25 (scripts/tidy.sh), with"
    echo "# their figure: each may only come down. file function complexity"
    sort -k3,3nr "$found"
  } >"$budget"
  echo "tidy: wrote $(wc -l <"$found") entries to $budget"
  exit 0
fi

status=0
while read -r file fn figure; do
  allowed="$(awk -v f="$file" -v n="$fn" '$1 == f && $2 == n { print $3 }' "$budget")"
  if [ -z "$allowed" ]; then
    echo "tidy: $file: $fn has a cognitive complexity of $figure, above the budget of 25: split it"
    status=1
  elif [ "$figure" -gt "$allowed" ]; then
    echo "tidy: $file: $fn grew from $allowed to $figure (budget 25): split it"
    status=1
  elif [ "$figure" -lt "$allowed" ]; then
    echo "tidy: $file: $fn came down from $allowed to $figure: lower its entry in scripts/complexity-budget.txt"
  fi
done <"$found"
echo "tidy: $(wc -l <"$found") functions above 25, all within their entries" >&2
[ "$status" = 0 ] || echo "tidy: the complexity budget is not kept" >&2
exit $status
