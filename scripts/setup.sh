#!/usr/bin/env bash
# Installs everything building, testing and running need on Debian 12, then
# configures and builds: scripts/setup.sh [preset [target...]]. Safe to run
# again: each step skips what is done.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the build, the tests, the benchmarks and the program use, and nothing
# else. QtQuick.Window and QtQml.WorkerScript are imported by the Material
# style and by QtQml; xauth is what xvfb-run needs.
PACKAGES=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-declarative-dev qt6-declarative-private-dev qt6-declarative-dev-tools
    qml6-module-qtquick qml6-module-qtqml
    qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-layouts qml6-module-qtquick-window
    qml6-module-qtqml-workerscript qcoro-qt6-dev
    libsqlite3-dev nlohmann-json3-dev libbz2-dev
    libgtest-dev libbenchmark-dev
    python3 python3-fonttools
    xvfb xauth libgl1-mesa-dri fonts-dejavu-core desktop-file-utils xdotool libxtst-dev
)

# Node.js and npm: Debian's, unless the machine already has them.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Icon fonts and their metadata, pinned by the lockfile. Their packages'
# peer dependencies (a JavaScript toolchain the fonts do not need) are left
# out; a tree that still holds them is installed again.
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.orbelin-lock ||
    grep -q '"peer": true' node_modules/.package-lock.json; then
    npm ci --omit=peer --ignore-scripts --no-audit --no-fund
    cp package-lock.json node_modules/.orbelin-lock
fi

# Fonts the catalogue needs but no package ships as they are.
if [ -f tools/fonts/build_fonts.py ]; then /usr/bin/python3 tools/fonts/build_fonts.py; fi

# The preset, then the targets to build (with what they need); none given:
# everything, the tests and benchmarks included.
PRESET="${1:-default}"
TARGETS=("${@:2}")
cmake --preset "$PRESET" >/dev/null
if ((${#TARGETS[@]})); then
    cmake --build --preset "$PRESET" --target "${TARGETS[@]}"
else
    cmake --build --preset "$PRESET"
fi
