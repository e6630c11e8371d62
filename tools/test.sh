#!/usr/bin/env bash
# Runs every test of the project, installing what is missing first. Each stage
# builds what it needs in build/ and runs its tests; all stages run, and the
# script fails when any of them failed.
set -uo pipefail
cd "$(dirname "$0")/.."

stages=(format native wine fuzz cli web release desktop gimp)
passed=0
failed=0
failures=()
for stage in "${stages[@]}"; do
  script="tools/test-$stage.sh"
  [ -f "$script" ] || continue
  echo "=== $stage ==="
  if bash "$script"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$stage")
  fi
done

echo
[ ${#failures[@]} -gt 0 ] && echo "failed stages: ${failures[*]}"
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
