#!/bin/bash
# Fails when an include in ui/ crosses the layers: common/ includes no other
# ui folder; shell/ only common/; a job folder only shell/, common/ and
# itself; program/ (the main window, which wires the jobs together) any.
# Also fails when a ui folder holds more than 30 source files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/ui"
folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
jobs=$(echo "$folders" | grep -vxE 'common|shell|program|install')
status=0
for folder in $folders; do
  case $folder in
    install) continue ;;
    program) allowed=$(echo "$folders" | tr '\n' ' ') ;;
    common) allowed="common" ;;
    shell) allowed="common shell" ;;
    *) allowed="common shell $folder" ;;
  esac
  while IFS=: read -r file line target; do
    included=${target%%/*}
    # A store folder of the same name (search/) holds other files.
    [ -f "$target" ] || continue
    if ! [[ " $allowed " == *" $included "* ]]; then
      echo "ui/${file#./}:$line includes $target" >&2
      status=1
    fi
  done < <(grep -rnoE '#include "[a-z0-9_]+/[a-z0-9_]+\.h"' "$folder" | sed -E 's/#include "([^"]+)"/\1/')
  count=$(find "$folder" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.ui' \) | wc -l)
  if [ "$count" -gt 30 ]; then
    echo "ui/$folder holds $count source files (at most 30)" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "ui layers: $(echo $jobs | wc -w) job folders, includes within their layers"
exit $status
