#!/usr/bin/env bash
# The web page's benchmark: the same conversions natively and in node through
# the page's .wasm, in one run, with the ratio per kind, and the time from
# dropping a 40 KB pack on the page in Debian's headless Chromium to all its
# pictures painted, and opening 2,000 small files at once against reading
# them alone, with the repaint after a settings change. Builds what it needs
# as tools/test-web.sh does.
#   bash tools/bench-web.sh [MILLISECONDS]   (each call repeated that long; default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/web-env.sh

prepare_web_run
echo "Native: $(uname -m), $(g++ --version | head -n 1); rows on the processor's vector path"
"$DRAVELLO_WEB_MAKE_SAMPLES" "$DRAVELLO_WEB_SAMPLES" --many 2000 >/dev/null
node tests/web/bench.mjs "$DRAVELLO_WEB_BENCH_NATIVE" "${1:-300}" "$DRAVELLO_WEB_SAMPLES/many"
