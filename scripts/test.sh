#!/usr/bin/env bash
# Configures, builds and runs every test. Any failing test fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
