// The web page's benchmark (tools/bench-web.sh runs it):
// 1. the same conversions natively (bench/web/web_bench_native) and in node
//    through the page's .wasm, in one run, with the ratio per kind;
// 2. the time from dropping a 40 KB pack on the page in Chromium to all its
//    pictures painted;
// 3. opening MANY small files (make_web_samples --many) at once: the time to
//    the first picture painted and to all, beside reading the same files
//    alone in the same page, the progress shown and the longest task; then,
//    with them open, the time a settings change takes to repaint the
//    pictures on the screen.
//   node tests/web/bench.mjs NATIVE_PROGRAM [MILLISECONDS [MANY_FOLDER]]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { dropFiles, openBrowser, openPage, renderCount, waitForRender } from './browser.mjs';
import { testPaths } from './reference.mjs';

const paths = testPaths();
const [nativeProgram, millisecondsArgument, manyFolder] = process.argv.slice(2);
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
    const description = m._DravelloAlloc(m._DravelloDescriptionSize());
    if (m._DravelloPackOpen(input, bytes.length, scratch) === 0) {
      const table = m.HEAPU32[scratch >> 2];
      for (let index = 0; index < m._DravelloPackCount(table); ++index) {
        times.set(`${name}:${index}`, timeCalls(() => {
          m._DravelloPackEntry(input, bytes.length, table, index, scratch, scratch + 4, scratch + 8);
          if (m.HEAPU32[(scratch >> 2) + 2] === 1) m._DravelloFree(m.HEAPU32[scratch >> 2]);
        }));
      }
      m._DravelloPackClose(table);
    } else if (m._DravelloDescribe(input, bytes.length, flags, description, scratch) === 0) {
      const width = m.HEAP32[(scratch >> 2) + 4];
      const height = m.HEAP32[(scratch >> 2) + 5];
      const rgba = m._DravelloAlloc(4 * width * height);
      times.set(`${name}:rgba`, timeCalls(() => m._DravelloConvertRgba(description, input, bytes.length, flags, green, rgba)));
      times.set(`${name}:png`, timeCalls(() => {
        m._DravelloEncodePng(description, input, bytes.length, flags, green, scratch, scratch + 4);
        m._DravelloFree(m.HEAPU32[scratch >> 2]);
      }));
      m._DravelloFree(rgba);
    }
    m._DravelloFree(description);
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
    return { bytes: fs.statSync(pack).size, pictures, inPage: median(inPage), outside: median(outside) };
  } finally {
    await session.close();
  }
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// In the page: the files of a file input read alone, all at once, as fast
// as the browser gives them: the limit of any opening. Resolves to the
// milliseconds from the input's change event to the last byte.
async function readAlone(page, files) {
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    input.id = 'read-alone';
    input.hidden = true;
    input.addEventListener('change', async (event) => {
      const started = performance.now();
      await Promise.all([...input.files].map((file) => file.arrayBuffer()));
      window.readAloneMs = performance.now() - started;
      input.dataset.read = String(event.timeStamp);
    });
    document.body.append(input);
  });
  await page.setInputFiles('#read-alone', files);
  await page.waitForFunction(() => document.getElementById('read-alone').dataset.read !== undefined, null, { timeout: 60000 });
  const ms = await page.evaluate(() => window.readAloneMs);
  await page.evaluate(() => document.getElementById('read-alone').remove());
  return ms;
}

// Watches, in the page, the status line's texts and the tasks longer than
// 50 ms that start after the file input's change event (the task that
// hands the files to the page is the browser's, the same for any page).
async function watchOpening(page) {
  await page.evaluate(() => {
    window.opening = { statuses: [], longest: 0, longTasks: 0, changedAt: Infinity };
    document.getElementById('files').addEventListener('change', (event) => {
      window.opening.changedAt = event.timeStamp;
    }, { once: true });
    new MutationObserver(() => window.opening.statuses.push(document.getElementById('status').textContent))
      .observe(document.getElementById('status'), { childList: true, characterData: true, subtree: true });
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.startTime < window.opening.changedAt) continue;
        window.opening.longest = Math.max(window.opening.longest, entry.duration);
        window.opening.longTasks += 1;
      }
    }).observe({ type: 'longtask', buffered: true });
  });
}

// The milliseconds from a change of the setting `id` to the frame after
// the pictures on the screen were drawn again: the page's own listener
// runs first and draws them; this one's frame follows it.
async function repaintAfter(page, id, value) {
  return page.evaluate(async ([control, colour]) => {
    const input = document.getElementById(control);
    const done = new Promise((resolve) => {
      input.addEventListener(colour ? 'input' : 'change', (event) => {
        const started = event.timeStamp;
        // A colour is applied in the next frame: the frame after that shows it.
        const frames = colour ? 2 : 1;
        const wait = (left) => requestAnimationFrame(() => (left > 1 ? wait(left - 1) : setTimeout(() => resolve(performance.now() - started), 0)));
        wait(frames);
      }, { once: true });
    });
    if (colour) {
      input.value = colour;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    } else {
      input.click();
    }
    return done;
  }, [id, value]);
}

// A drag over the colour picker: `steps` input events, one every 16 ms;
// the milliseconds from the first to the frame after the last colour shows.
async function colourDrag(page, steps) {
  return page.evaluate(async (count) => {
    const input = document.getElementById('transparent');
    const started = performance.now();
    for (let step = 0; step < count; ++step) {
      input.value = `#${(0x102030 + step * 0x050505).toString(16)}`;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve, 16));
    }
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
    return performance.now() - started;
  }, steps);
}

async function openMany(folder) {
  const files = fs.readdirSync(folder).sort().map((name) => path.join(folder, name));
  const session = await openBrowser({ viewport: { width: 1280, height: 900 } });
  try {
    const runs = [];
    for (let run = 0; run < 5; ++run) {
      const { page } = await openPage(session, '?icons=1&sprites=1&invert=1&transparent=00ff00&checkerboard=0');
      const alone = await readAlone(page, files);
      await watchOpening(page);
      const renders = await renderCount(page);
      await page.setInputFiles('#files', files);
      await page.waitForFunction((before) => Number(document.body.dataset.renders) > before, renders, { timeout: 120000 });
      const opened = await page.evaluate(() => ({
        first: Number(document.body.dataset.firstPictureInMs),
        all: Number(document.body.dataset.openedInMs),
        pictures: document.querySelectorAll('#gallery canvas[data-name]').length,
        height: document.documentElement.scrollHeight,
        progress: window.opening.statuses.filter((text) => /^Reading/.test(text)).length,
        longest: window.opening.longest,
        longTasks: window.opening.longTasks,
      }));
      const changes = {};
      for (const [name, id, value] of [['invert', 'invert'], ['sprites off', 'sprites'], ['sprites on', 'sprites'], ['colour', 'transparent', '#336699']]) {
        changes[name] = await repaintAfter(page, id, value);
        await page.waitForFunction(() => document.body.dataset.state === 'ready');
      }
      changes['colour drag of 10 steps'] = await colourDrag(page, 10);
      runs.push({ alone, ...opened, changes });
      await page.close();
    }
    return { files: files.length, runs };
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

if (manyFolder) {
  const many = await openMany(manyFolder);
  const pick = (key) => median(many.runs.map((run) => run[key]));
  const last = many.runs[many.runs.length - 1];
  console.log(`\nOpening ${many.files} small files at once in Chromium, medians of ${many.runs.length} runs (each in a new page):`);
  console.log(`  reading them alone in the same page: ${pick('alone').toFixed(0)} ms (the limit)`);
  // Each run's times over its own limit: the machine's load moves both alike.
  const ratio = (key) => median(many.runs.map((run) => run[key] / run.alone)).toFixed(2);
  console.log(`  the first picture painted after ${pick('first').toFixed(0)} ms (${ratio('first')}x the limit)`);
  console.log(`  all open, the gallery laid out and the pictures on the screen painted after ${pick('all').toFixed(0)} ms (${ratio('all')}x the limit)`);
  console.log(`  ${last.pictures} pictures, a page ${last.height} px high; "Reading..." shown ${pick('progress')} times; the longest task ${pick('longest').toFixed(0)} ms (${pick('longTasks')} over 50 ms)`);
  console.log('  with them open, from a settings change to the pictures on the screen repainted:');
  for (const name of Object.keys(last.changes)) {
    console.log(`    ${name.padEnd(26)} ${median(many.runs.map((run) => run.changes[name])).toFixed(1)} ms`);
  }
}
