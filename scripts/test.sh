#!/bin/bash
# Installs what is missing, builds and runs every test: the normal build, the
# AddressSanitizer/UBSan build (all but the SQLCipher module, which needs
# RTLD_DEEPBIND), a short run of the file readers' fuzz targets, and the
# ThreadSanitizer build (all but what loads that module, likewise).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

echo "== code format"
bash "$root/scripts/check-format.sh"

out=${VETAK_TEST_BUILD:-$root/build-test}
mkdir -p "$out"
db=$(mktemp -d /tmp/vetak-mariadb.XXXXXX)
cleanup() { bash "$root/scripts/mariadb.sh" stop "$db" || true; rm -rf "$db"; }
trap cleanup EXIT
export VETAK_TEST_MYSQL_PORT=${VETAK_TEST_MYSQL_PORT:-33306}
bash "$root/scripts/mariadb.sh" start "$db"
export VETAK_TEST_MYSQL_HOST=127.0.0.1 VETAK_TEST_MYSQL_USER=vetak VETAK_TEST_MYSQL_PASSWORD=vetak VETAK_TEST_MYSQL_DATABASE=vetak_test

jobs=$(nproc)
echo "== normal build"
bash "$root/scripts/build.sh" "$out/normal" -DVETAK_WERROR=ON
ctest --test-dir "$out/normal" -j"$jobs" --output-on-failure

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
bash "$root/scripts/build.sh" "$out/asan" -DVETAK_WERROR=ON -DVETAK_SANITIZE=address -DVETAK_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$out/asan" -j"$jobs" --output-on-failure -LE no-asan

echo "== fuzzing the file readers (clang, libFuzzer, ASan + UBSan)"
bash "$root/scripts/build.sh" "$out/fuzz" -DVETAK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
bash "$root/scripts/fuzz.sh" "$out/fuzz" "${VETAK_FUZZ_SECONDS:-60}"

echo "== ThreadSanitizer"
bash "$root/scripts/build.sh" "$out/tsan" -DVETAK_WERROR=ON -DVETAK_SANITIZE=thread -DVETAK_BUILD_BENCH=OFF
# The build gives each test its TSAN_OPTIONS: a report fails the test at once.
ctest --test-dir "$out/tsan" -j"$jobs" --output-on-failure -LE no-tsan
