#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. Every
# file names its headers from src/ ("solver/mesh.h"), so one include path
# serves all libraries and the compiler cannot see a dependency that runs the
# wrong way; this check does:
#
#   text <- model, materials <- solver <- indicators
#   dxf <- model, materials, text
#   render <- the core (text .. indicators, dxf)
#   cli <- the core, render
#   ui, app <- everything but cli
#
# Which Qt modules a layer may use the libraries' links decide: the core sees
# no Qt headers at all, render and cli only QtGui's.
#
# Usage: scripts/check-layers.sh [SRC_DIR]   (default: the src/ beside this script)
# Prints every offending include as FILE:LINE and exits 1; exits 0 when all
# includes follow the layers.
set -euo pipefail

src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
src="${src%/}"

core="text model materials solver indicators dxf"
declare -A allowed=(
  [text]="text"
  [model]="text model materials"
  [materials]="text model materials"
  [solver]="text model materials solver"
  [indicators]="text model materials solver indicators"
  [dxf]="text model materials dxf"
  [render]="$core render"
  [cli]="$core render cli"
  [ui]="$core render ui"
  [app]="$core render ui"
)

status=0
shown="$(basename "$src")"  # files are printed as src/layer/name
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">]'

# A folder without a rule would escape the check.
for dir in "$src"/*/; do
  layer="$(basename "$dir")"
  if [[ -z "${allowed[$layer]+x}" ]]; then
    echo "$shown/$layer: no layer rule for this folder (add it to scripts/check-layers.sh)"
    status=1
  fi
done

for layer in $(printf '%s\n' "${!allowed[@]}" | sort); do
  [[ -d "$src/$layer" ]] || continue
  while IFS= read -r -d '' file; do
    # LINE:#include "folder/name.h" (or <folder/name.h>)
    while IFS= read -r hit; do
      line="${hit%%:*}"
      text="${hit#*:}"
      [[ "$text" =~ $include_re ]] || continue
      target="${BASH_REMATCH[1]}"
      case "$target" in
        */*) ;;
        *) continue ;;  # beside the file itself, or a system header
      esac
      top="${target%%/*}"
      if [[ "$top" == "." || "$top" == ".." ]]; then
        echo "$shown/${file#"$src"/}:$line: $layer includes $target: name headers from src/ (layer/name.h)"
        status=1
        continue
      fi
      [[ -n "${allowed[$top]+x}" ]] || continue  # not one of ours (<sys/stat.h>, <linux/magic.h>)
      if [[ " ${allowed[$layer]} " != *" $top "* ]]; then
        echo "$shown/${file#"$src"/}:$line: $layer must not include $target ($layer may include: ${allowed[$layer]})"
        status=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
  done < <(find "$src/$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

if ((status == 0)); then echo "includes follow the layers"; fi
exit "$status"
