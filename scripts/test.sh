#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once as it ships, and once
# more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh default
ctest --preset default -j "$(nproc)"

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize -j "$(nproc)"
