#!/usr/bin/env bash
# What the two scripts build: scripts/run.sh the program and what it needs,
# scripts/test.sh everything (plain and under the sanitizers). The scripts
# run in a copy of their folder, with every package reported installed and
# cmake, ctest and the program replaced by stand-ins that note how they were
# called.
set -euo pipefail
SOURCE="$1"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/node_modules" "$tree/build/shell" "$work/bin"
cp "$SOURCE/scripts/run.sh" "$SOURCE/scripts/setup.sh" "$SOURCE/scripts/test.sh" "$tree/scripts/"
# The fonts' packages in place, as after an earlier set-up.
echo '{}' > "$tree/package-lock.json"
cp "$tree/package-lock.json" "$tree/node_modules/.package-lock.json"
cp "$tree/package-lock.json" "$tree/node_modules/.orbelin-lock"

calls="$work/calls"
for tool in cmake ctest npm; do
    printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$tool" "$calls" > "$work/bin/$tool"
done
printf '#!/bin/sh\necho "install ok installed"\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho "orbelin $*" >> "%s"\n' "$calls" > "$tree/build/shell/orbelin"
chmod +x "$work/bin/"* "$tree/build/shell/orbelin"

fail() {
    echo "$1" >&2
    echo "calls:" >&2
    cat "$calls" >&2
    exit 1
}

: > "$calls"
PATH="$work/bin:$PATH" "$tree/scripts/run.sh" --some-argument > /dev/null 2>&1
builds="$(grep '^cmake --build' "$calls" || true)"
[ "$builds" = "cmake --build --preset default --target orbelin" ] || fail "run.sh does not build the program alone"
tail -n 1 "$calls" | grep -qx 'orbelin --some-argument' || fail "run.sh does not start the program last, with its arguments"

: > "$calls"
PATH="$work/bin:$PATH" "$tree/scripts/test.sh" > /dev/null 2>&1
builds="$(grep '^cmake --build' "$calls" || true)"
[ "$builds" = "$(printf 'cmake --build --preset default\ncmake --build --preset sanitize')" ] ||
    fail "test.sh does not build everything, plain and under the sanitizers"
grep -q '^ctest --preset default' "$calls" || fail "test.sh runs no plain suite"
grep -q '^ctest --preset sanitize' "$calls" || fail "test.sh runs no sanitizer suite"
! grep -q '^orbelin' "$calls" || fail "test.sh starts the program"
echo "run.sh builds the program alone; test.sh builds and runs everything"
