#!/usr/bin/env bash
# Usage: bash tests/readme/readme_examples.sh
# Runs the example commands of the README's converter sections, in the order
# shown, in a fresh clone of the current commit, as a newcomer would: every
# fenced `sh` block of "The command-line converter" and "Making pictures and
# packs" in one shell, stopping at the first command that fails. Then checks
# that the picture the README shows is what the converter makes of its
# example.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo="$PWD"
bash tools/ensure-packages.sh git python3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone -q "$repo" "$scratch/clone"
cd "$scratch/clone"

# The blocks of the sections named, from their heading to the next heading
# of the same level.
python3 - README.md >"$scratch/examples.sh" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
wanted = ("The command-line converter", "Making pictures and packs")
blocks, section, inside = [], None, False
for line in text.splitlines():
    if not inside and line.startswith("## "):
        section = line[3:].strip()
    if line.startswith("```"):
        if inside:
            inside = False
        elif line.strip() == "```sh" and section in wanted:
            inside = True
            blocks.append([])
        continue
    if inside:
        blocks[-1].append(line)
if not blocks:
    sys.exit("readme_examples: no sh blocks found in the converter's sections")
print("set -euxo pipefail")
for block in blocks:
    print("\n".join(block))
print(f"echo 'readme examples: {len(blocks)} blocks ran'", file=sys.stdout)
PY

bash "$scratch/examples.sh"

# The README's picture is the converter's output for docs/example.pgd.
build/converter/cli/dravello convert -q docs/example.pgd -o "$scratch/check/"
if ! cmp -s "$scratch/check/example.png" docs/example.png; then
  echo "readme_examples: docs/example.png is not what the converter makes of docs/example.pgd" >&2
  exit 1
fi
echo "readme examples: docs/example.png is the converter's output"
