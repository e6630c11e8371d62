#!/usr/bin/env bash
# Every C++ source of the tree is formatted as .clang-format says.
set -uo pipefail
cd "$(dirname "$0")/.."

bash tools/ensure-packages.sh clang-format git || exit 1

sources=$(git ls-files '*.cpp' '*.h') || exit 1
[ -n "$sources" ] || { echo "no sources found to check"; exit 1; }
unformatted=0
while IFS= read -r file; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not formatted: $file (clang-format -i $file)"
    unformatted=$((unformatted + 1))
  fi
done <<<"$sources"

if [ "$unformatted" -ne 0 ]; then
  echo "$unformatted files are not formatted"
  exit 1
fi
echo "every source is formatted ($(wc -l <<<"$sources") files)"
