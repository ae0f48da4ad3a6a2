#!/usr/bin/env bash
# Sets up, builds the program (and only what it needs: no test, no
# benchmark) and starts Orbelin.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh default orbelin >&2
exec build/shell/orbelin "$@"
