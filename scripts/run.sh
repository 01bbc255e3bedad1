#!/bin/bash
# Installs what is missing, builds and starts veTAK.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVETAK_BUILD_TESTS=OFF -DVETAK_BUILD_BENCH=OFF
exec "$root/build/bin/VetakV2" "$@"
