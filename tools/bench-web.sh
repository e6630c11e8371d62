#!/usr/bin/env bash
# The web page's benchmark: the same conversions natively and in node through
# the page's .wasm, in one run, with the ratio per kind, and the time from
# dropping a 40 KB pack on the page in Debian's headless Chromium to all its
# pictures painted. Builds what it needs as tools/test-web.sh does.
#   bash tools/bench-web.sh [MILLISECONDS]   (each call repeated that long; default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/web-env.sh

prepare_web_run
echo "Native: $(uname -m), $(g++ --version | head -n 1); rows on the processor's vector path"
node tests/web/bench.mjs "$DRAVELLO_WEB_BENCH_NATIVE" "${1:-300}"
