#!/usr/bin/env bash
# Writes docs/web-viewer.png, the README's picture of the web page: the real
# page in Debian's headless Chromium, with the project's own sample pictures
# and packs (tests/web/make_web_samples, docs/example.pgd) open.
#   bash tools/screenshot-web.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-$PWD/docs/web-viewer.png}"
source tools/web-env.sh

prepare_web_run
node tests/web/screenshot.mjs "$output"
