#!/usr/bin/env bash
# The web page's tests: builds the page (tools/web.sh) and the native
# converter with the maker of the test files (build/web-native), then runs,
# with node's test runner and its TAP output, the WebAssembly module's tests
# in node and the page's tests in Debian's headless Chromium, served from
# 127.0.0.1. Both compare with the native converter's output.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/web-env.sh

prepare_web_run
node --no-experimental-fetch --test --test-reporter=tap tests/web/module.test.mjs tests/web/page.test.mjs
