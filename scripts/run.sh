#!/usr/bin/env bash
# Sets up, builds and starts Orbelin.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh default >&2
exec build/shell/orbelin "$@"
