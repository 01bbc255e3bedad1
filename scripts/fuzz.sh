#!/bin/bash
# fuzz.sh <fuzz-build-dir> [seconds]: runs every fuzz target of fuzz/ for a
# bounded time, starting from its seed files. A crash, a sanitizer report, an
# input taking longer than 10 s, or an allocation the input does not justify
# fails the run; the input that did it is kept in <fuzz-build-dir>/artifacts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-60}
work=$(mktemp -d /tmp/vetak-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
status=0
while IFS= read -r src; do
  rel=${src#"$root/fuzz/"}
  target="${rel%%/*}_$(basename "$src" .cpp)"
  echo "== fuzzing $target for ${seconds} s"
  mkdir -p "$work/$target"
  if ! "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$work/$target" "${src%.cpp}" >"$work/$target.log" 2>&1; then
    status=1
    tail -n 80 "$work/$target.log"
  else
    grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
  fi
done < <(find "$root/fuzz" -name 'fuzz_*.cpp' | sort)
exit $status
