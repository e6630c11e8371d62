#!/usr/bin/env bash
# Prints the project's version, the one kept in the top CMakeLists.txt
# (project(Dravello VERSION ...)), which also feeds the DLLs' version
# information and `dravello --version`.
set -euo pipefail
version=$(sed -n 's/^project(Dravello VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
echo "$version"
