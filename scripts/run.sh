#!/bin/bash
# Installs what is missing, builds and starts veTAK. The program gets a build
# folder of its own, so a test build in build/ keeps its settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DVETAK_BUILD_TESTS=OFF -DVETAK_BUILD_BENCH=OFF
exec "$root/build-release/bin/VetakV2" "$@"
