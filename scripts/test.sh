#!/bin/bash
# Installs what is missing, builds and runs every test: the normal build, the
# AddressSanitizer/UBSan build (all but the SQLCipher module, which needs
# RTLD_DEEPBIND), a short run of the file readers' fuzz targets, and the
# ThreadSanitizer build (all but what loads that module, likewise).
#
#   bash scripts/test.sh           the test command (.ci/run)
#   bash scripts/test.sh --busy    the same on a busy machine: a busy loop on
#                                  every core beside twice as many tests at once
#                                  as there are cores, so that a test that
#                                  depends on the machine's speed shows
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
busy=0
case ${1:-} in
--busy) busy=1 ;;
"") ;;
*) echo "usage: $0 [--busy]" >&2; exit 2 ;;
esac
bash "$root/scripts/install-deps.sh"

echo "== code format"
bash "$root/scripts/check-format.sh"

out=${VETAK_TEST_BUILD:-$root/build-test}
mkdir -p "$out"
db=$(mktemp -d /tmp/vetak-mariadb.XXXXXX)
loops=()
cleanup() {
  # The busy loops are ended by their own process ids, nothing else.
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
  bash "$root/scripts/mariadb.sh" stop "$db" || true
  rm -rf "$db"
}
trap cleanup EXIT
export VETAK_TEST_MYSQL_PORT=${VETAK_TEST_MYSQL_PORT:-33306}
bash "$root/scripts/mariadb.sh" start "$db"
export VETAK_TEST_MYSQL_HOST=127.0.0.1 VETAK_TEST_MYSQL_USER=vetak VETAK_TEST_MYSQL_PASSWORD=vetak VETAK_TEST_MYSQL_DATABASE=vetak_test

# run_tests <build-dir> [ctest options...]: in busy mode beside a busy loop
# on every core, started for this run only so that the builds keep their pace.
run_tests() {
  local dir=$1 jobs=$(nproc) status=0
  shift
  if [ $busy -eq 1 ]; then
    jobs=$((2 * $(nproc)))
    for _ in $(seq "$(nproc)"); do
      sha1sum /dev/zero >/dev/null &
      loops+=($!)
    done
    echo "-- $(nproc) busy loops, $jobs tests at once"
  fi
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure "$@" || status=$?
  if [ ${#loops[@]} -gt 0 ]; then
    kill "${loops[@]}" 2>/dev/null || true
    wait "${loops[@]}" 2>/dev/null || true
    loops=()
  fi
  return $status
}

echo "== normal build"
bash "$root/scripts/build.sh" "$out/normal" -DVETAK_WERROR=ON
run_tests "$out/normal"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
bash "$root/scripts/build.sh" "$out/asan" -DVETAK_WERROR=ON -DVETAK_SANITIZE=address -DVETAK_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 run_tests "$out/asan" -LE no-asan

echo "== fuzzing the file readers (clang, libFuzzer, ASan + UBSan)"
bash "$root/scripts/build.sh" "$out/fuzz" -DVETAK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
bash "$root/scripts/fuzz.sh" "$out/fuzz" "${VETAK_FUZZ_SECONDS:-60}"

echo "== ThreadSanitizer"
bash "$root/scripts/build.sh" "$out/tsan" -DVETAK_WERROR=ON -DVETAK_SANITIZE=thread -DVETAK_BUILD_BENCH=OFF
# The build gives each test its TSAN_OPTIONS: a report fails the test at once.
run_tests "$out/tsan" -LE no-tsan
