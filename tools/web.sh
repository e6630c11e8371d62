#!/usr/bin/env bash
# Builds the web page into build/web/: the core compiled to WebAssembly by
# Debian's emscripten (dravello.mjs, dravello.wasm), with zlib, libpng and
# libdeflate built from Debian's source packages, beside the page's own files
# and the zip writer from npm. Installs what is missing first.
#   bash tools/web.sh            build
#   bash tools/web.sh --serve    build, then serve build/web on
#                                http://127.0.0.1:8016/ (PORT=... for another)
# The folder is the whole site: copy it to any static host as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

packages=(emscripten cmake ninja-build)
# A node that is already there serves (emscripten wants one, any will do).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
bash tools/ensure-packages.sh "${packages[@]}"

# Debian's emscripten finds its node modules there; its cache ships prebuilt
# and read-only, so EM_CACHE must not point elsewhere.
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE

deps="$repo/build/web-deps"
[ -f "$deps/zlib/zlib.h" ] || bash tools/debian-source.sh zlib "$deps/zlib" >/dev/null
[ -f "$deps/libpng/png.h" ] || bash tools/debian-source.sh libpng1.6 "$deps/libpng" >/dev/null
[ -f "$deps/libdeflate/libdeflate.h" ] || bash tools/debian-source.sh libdeflate "$deps/libdeflate" >/dev/null

# The npm packages, exactly as the lock file has them, kept out of the tree.
npm_dir="$repo/build/web-npm"
if ! cmp -s web/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules" ]; then
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir"
  cp web/package.json web/package-lock.json "$npm_dir/"
  (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi

build="$repo/build/web-cmake"
if ! { emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDRAVELLO_WASM_ZLIB_SOURCE="$deps/zlib" -DDRAVELLO_WASM_PNG_SOURCE="$deps/libpng" \
  -DDRAVELLO_WASM_DEFLATE_SOURCE="$deps/libdeflate" &&
  ninja -C "$build" dravello_web; } >"$repo/build/web-build.log" 2>&1; then
  cat "$repo/build/web-build.log" >&2
  exit 1
fi

site="$repo/build/web"
rm -rf "$site"
mkdir -p "$site"
cp "$build/web/dravello.mjs" "$build/web/dravello.wasm" "$site/"
cp web/page/* "$site/"
cp "$npm_dir/node_modules/fflate/esm/browser.js" "$site/fflate.mjs"
cp "$npm_dir/node_modules/fflate/LICENSE" "$site/fflate-LICENSE.txt"
cp LICENSE "$site/LICENSE.txt"
# The service worker keeps every file of the site, under a version made of
# their contents (sorted, so that the same files give the same bytes).
node --input-type=module - "$site" <<'EOF'
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
const site = process.argv[2];
const names = fs.readdirSync(site).filter((name) => name !== 'sw.js').sort();
const hash = crypto.createHash('sha256');
for (const name of names) hash.update(name).update('\0').update(fs.readFileSync(path.join(site, name)));
const worker = path.join(site, 'sw.js');
fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8')
  .replace('@SITE_VERSION@', hash.digest('hex').slice(0, 16))
  .replace('/* @SITE_FILES@ */', names.map((name) => `'${name}'`).join(', ')));
EOF
echo "Built the page in $site"

if [ "${1:-}" = "--serve" ]; then
  echo "Serving $site on 127.0.0.1 only; stop with Ctrl-C"
  exec node web/serve.mjs "$site" "${PORT:-8016}"
fi
