// The web page's benchmark (tools/bench-web.sh runs it):
// 1. the same conversions natively (bench/web/web_bench_native) and in node
//    through the page's .wasm, in one run, with the ratio per kind;
// 2. the time from dropping a 40 KB pack on the page in Chromium to all its
//    pictures painted.
//   node tests/web/bench.mjs NATIVE_PROGRAM [MILLISECONDS]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { dropFiles, openBrowser, openPage, renderCount, waitForRender } from './browser.mjs';
import { testPaths } from './reference.mjs';

const paths = testPaths();
const [nativeProgram, millisecondsArgument] = process.argv.slice(2);
const milliseconds = Number(millisecondsArgument ?? 300);
const bench = path.join(paths.samples, 'bench');
const files = [
  ...['large.pgd', 'large-masked.pgd', 'large-mono.pgd', 'large.psp', 'large.par'].map((name) => path.join(bench, name)),
  path.join(paths.samples, 'samples/icon.pid'),
];

// What each line stands for.
const kinds = {
  'large.pgd:rgba': '2-bit PGD 1024x1024 -> RGBA',
  'large-masked.pgd:rgba': 'masked PGD 1024x1024 -> RGBA',
  'large-mono.pgd:rgba': '1-bit PGD 1024x1024 -> RGBA',
  'large.psp:rgba': 'PSP sprite 1024x8 -> RGBA',
  'icon.pid:rgba': 'PID icon 32x32 -> RGBA',
  'large.par:0': 'pack entry, LZSS, 256 KiB',
  'large.par:1': 'pack entry, zlib, 256 KiB',
  'large.pgd:png': '2-bit PGD 1024x1024 -> PNG',
  'large-mono.pgd:png': '1-bit PGD 1024x1024 -> PNG',
  'large.psp:png': 'PSP sprite 1024x8 -> PNG',
  'icon.pid:png': 'PID icon 32x32 -> PNG',
};

function timeCalls(call) {
  call();
  const start = performance.now();
  let calls = 0;
  let elapsed = 0;
  do {
    call();
    calls += 1;
    elapsed = performance.now() - start;
  } while (elapsed < milliseconds);
  return (elapsed * 1e6) / calls;
}

// The same calls as the native program, on the module's exports with the
// input already in its memory, as the native program has it.
async function loadModule() {
  const { default: createDravello } = await import(path.join(paths.site, 'dravello.mjs'));
  return createDravello({ wasmBinary: fs.readFileSync(path.join(paths.site, 'dravello.wasm')) });
}

function wasmTimes(m) {
  const flags = 1 | 2 | 4;
  const green = 0x00ff00;
  const times = new Map();
  for (const file of files) {
    const bytes = fs.readFileSync(file);
    const name = path.basename(file);
    const input = m._DravelloAlloc(bytes.length);
    m.HEAPU8.set(bytes, input);
    const scratch = m._DravelloAlloc(64);
    if (m._DravelloPackOpen(input, bytes.length, scratch) === 0) {
      const table = m.HEAPU32[scratch >> 2];
      for (let index = 0; index < m._DravelloPackCount(table); ++index) {
        times.set(`${name}:${index}`, timeCalls(() => {
          m._DravelloPackExtract(input, bytes.length, table, index, scratch, scratch + 4);
          m._DravelloFree(m.HEAPU32[scratch >> 2]);
        }));
      }
      m._DravelloPackClose(table);
    } else if (m._DravelloDescribe(input, bytes.length, flags, green, scratch) === 0) {
      const width = m.HEAP32[(scratch >> 2) + 4];
      const height = m.HEAP32[(scratch >> 2) + 5];
      const rgba = m._DravelloAlloc(4 * width * height);
      times.set(`${name}:rgba`, timeCalls(() => m._DravelloConvertRgba(input, bytes.length, flags, green, rgba)));
      times.set(`${name}:png`, timeCalls(() => {
        m._DravelloEncodePng(input, bytes.length, flags, green, scratch, scratch + 4);
        m._DravelloFree(m.HEAPU32[scratch >> 2]);
      }));
      m._DravelloFree(rgba);
    }
    m._DravelloFree(scratch);
    m._DravelloFree(input);
  }
  return times;
}

function nativeTimes() {
  const output = execFileSync(nativeProgram, [String(milliseconds), ...files], { encoding: 'utf8' });
  return new Map(output.trim().split('\n').map((line) => {
    const [name, ns] = line.split(' ');
    return [name, Number(ns)];
  }));
}

// Drops the 40 KB pack on the page five times and keeps the median time to
// all its pictures painted, as the page measures it and as seen from here.
async function dropTimes() {
  const session = await openBrowser();
  try {
    const { page } = await openPage(session, '?icons=1&sprites=1&invert=1&transparent=00ff00&checkerboard=0');
    const pack = path.join(bench, 'bench40k.fpk');
    const inPage = [];
    const outside = [];
    let pictures = 0;
    for (let run = 0; run < 6; ++run) {
      let renders = await renderCount(page);
      if (run > 0) {
        await page.click('#clear');
        renders = await waitForRender(page, renders);
      }
      const before = await dropFiles(page, [pack]);
      await waitForRender(page, renders);
      const after = await page.evaluate(() => ({ at: performance.now(), ms: Number(document.body.dataset.openedInMs) }));
      pictures = await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.length);
      // The first drop warms the page up.
      if (run > 0) {
        inPage.push(after.ms);
        outside.push(after.at - before);
      }
    }
    const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
    return { bytes: fs.statSync(pack).size, pictures, inPage: median(inPage), outside: median(outside) };
  } finally {
    await session.close();
  }
}

// Three rounds of both in turn, keeping each call's best time: other work on
// the machine only ever adds to a time.
const rounds = 3;
const module = await loadModule();
const native = new Map();
const wasm = new Map();
const keepBest = (best, times) => {
  for (const [key, ns] of times) best.set(key, Math.min(best.get(key) ?? Infinity, ns));
};
for (let round = 0; round < rounds; ++round) {
  keepBest(native, nativeTimes());
  keepBest(wasm, wasmTimes(module));
}
console.log('Conversions through the page\'s C interface, natively and in node through the .wasm');
console.log(`(node ${process.version}; each call repeated for ${milliseconds} ms, the best of ${rounds} rounds)`);
console.log('kind'.padEnd(34) + 'native µs'.padStart(12) + 'wasm µs'.padStart(12) + 'ratio'.padStart(8));
for (const [key, title] of Object.entries(kinds)) {
  if (!native.has(key) || !wasm.has(key)) continue;
  const n = native.get(key) / 1000;
  const w = wasm.get(key) / 1000;
  console.log(title.padEnd(34) + n.toFixed(1).padStart(12) + w.toFixed(1).padStart(12) + (w / n).toFixed(2).padStart(8));
}
const drop = await dropTimes();
console.log(`\nDropping a ${(drop.bytes / 1024).toFixed(1)} KiB pack (${drop.pictures} pictures) in Chromium, median of 5:`);
console.log(`  ${drop.inPage.toFixed(1)} ms to all pictures painted as the page measures it (from the drop handler),`);
console.log(`  ${drop.outside.toFixed(1)} ms from before the drop event to the page's report, seen from the test`);
