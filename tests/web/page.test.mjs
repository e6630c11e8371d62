// The page in Debian's headless Chromium, held to the testing contract of
// docs/web.md: every sample and sample pack opened, each canvas against the
// converter's pixels; settings, damaged files, downloads, and no request
// beyond 127.0.0.1.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { dropFiles, galleryPixels, openBrowser, openPage, renderCount, waitForRender } from './browser.mjs';
import {
  convertWithConverter, decodeBmp, defaultSettings, firstDifference, outputStem, sampleFiles, testPaths,
} from './reference.mjs';

const paths = testPaths();
const samples = sampleFiles(paths);
const damaged = path.join(paths.samples, 'damaged');
let session;

before(async () => {
  session = await openBrowser();
});

after(async () => {
  await session?.close();
});

// Every canvas of the gallery against the converter's output for `files`
// with `settings`: the same pictures, each with the same pixels.
async function assertGalleryIsConverters(page, files, settings) {
  const canvases = await galleryPixels(page);
  const seen = new Set();
  for (const file of files) {
    const base = path.basename(file);
    const reference = convertWithConverter(paths.converter, file, settings, 'bmp');
    const mine = canvases.filter((canvas) => canvas.name === base || canvas.name.startsWith(`${base}/`));
    assert.deepEqual(mine.map((canvas) => outputStem(canvas.name)).sort(), [...reference.keys()].sort(), `${base}: the pictures shown`);
    for (const canvas of mine) {
      const expected = decodeBmp(reference.get(outputStem(canvas.name)), settings.checkerboard);
      assert.deepEqual([canvas.width, canvas.height], [expected.width, expected.height], canvas.name);
      assert.equal(firstDifference(canvas.rgba, expected.rgba), null, canvas.name);
      seen.add(canvas.name);
    }
  }
  assert.equal(seen.size, canvases.length, 'every canvas belongs to a file opened');
  return canvases.length;
}

test('every sample and sample pack opens with the converter\'s pixels, and settings re-render at once', async () => {
  const { page, errors } = await openPage(session);
  let renders = await renderCount(page);
  await page.setInputFiles('#files', samples);
  renders = await waitForRender(page, renders);
  // Icons and sprites are off by default, as in the plug-in.
  assert.equal(await assertGalleryIsConverters(page, samples, defaultSettings), 15);

  const changes = [
    ['#icons', { icons: true }],
    ['#sprites', { sprites: true }],
    ['#invert', { invert: false }],
    ['#checkerboard', { checkerboard: true }],
  ];
  let settings = defaultSettings;
  for (const [box, change] of changes) {
    await page.click(box);
    renders = await waitForRender(page, renders);
    settings = { ...settings, ...change };
    await assertGalleryIsConverters(page, samples, settings);
  }
  await page.$eval('#transparent', (input) => {
    input.value = '#336699';
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  renders = await waitForRender(page, renders);
  await page.click('#checkerboard');
  renders = await waitForRender(page, renders);
  settings = { ...settings, transparent: '336699', checkerboard: false };
  assert.equal(await assertGalleryIsConverters(page, samples, settings), 24);

  // The settings went into the address and into storage.
  const query = new URL(page.url()).searchParams;
  assert.deepEqual(['icons', 'sprites', 'invert', 'transparent'].map((key) => query.get(key)), ['1', '1', '0', '336699']);
  const { page: again } = await openPage(session);
  assert.equal(await again.$eval('#transparent-code', (code) => code.textContent), '#336699');
  await again.close();
  assert.deepEqual(errors, []);
  await page.close();
});

test('settings given in the address apply to the first picture opened; a folder opens', async () => {
  const settings = { icons: true, sprites: true, invert: false, transparent: 'ff00ff', checkerboard: false };
  const { page, errors } = await openPage(session, '?icons=1&sprites=1&invert=0&transparent=ff00ff&checkerboard=0');
  const renders = await renderCount(page);
  await page.setInputFiles('#files', samples);
  await waitForRender(page, renders);
  assert.equal(await assertGalleryIsConverters(page, samples, settings), 24);
  // A folder chosen opens as its files do.
  const before = await renderCount(page);
  await page.click('#clear');
  await waitForRender(page, before);
  const cleared = await renderCount(page);
  await page.setInputFiles('#folder', path.join(paths.samples, 'samples'));
  await waitForRender(page, cleared);
  assert.equal(await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.length), 20);
  // The arrow keys move the large view along the gallery.
  const names = await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.map((canvas) => canvas.dataset.name));
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('#large', (canvas) => canvas.dataset.viewOf), names[2]);
  assert.deepEqual(errors, []);
  await page.close();
});

// The default settings spelt out: the settings an earlier test chose stay in
// the browser's storage.
const defaultQuery = '?icons=0&sprites=0&invert=1&transparent=00ff00&checkerboard=0';

test('damaged and unknown files dropped land in the problems list, and the rest opens', async () => {
  const { page, errors } = await openPage(session, defaultQuery);
  const renders = await renderCount(page);
  const files = fs.readdirSync(damaged).sort().map((name) => path.join(damaged, name));
  await dropFiles(page, files);
  await waitForRender(page, renders);
  const problems = await page.$$eval('#problems li', (items) => items.map((item) => item.textContent));
  assert.deepEqual(problems, [
    'huge.pgd: damaged, 268,361,666 bytes of its pixel data are missing',
    'notes.txt: not a P/ECE picture or pack',
    'spoilt.par/masked.pgd: damaged, it cannot be unpacked',
    'truncated.pgd: damaged, 1,418 bytes of its pixel data are missing',
    'wrong-size.pgd: damaged, the size in its header does not match',
  ]);
  const names = await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.map((canvas) => canvas.dataset.name));
  assert.deepEqual(names, ['gradient.pgd', 'spoilt.par/gradient.pgd', 'spoilt.par/mono.pgd']);
  // No memory was taken for the huge picture's declared size.
  const memory = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  assert.ok(memory < 200e6, `the page holds ${memory} bytes`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page speaks Japanese to a Japanese browser', async () => {
  const japanese = await openBrowser({ locale: 'ja-JP' });
  try {
    const { page } = await openPage(japanese);
    const renders = await renderCount(page);
    await page.setInputFiles('#files', [path.join(damaged, 'wrong-size.pgd')]);
    await waitForRender(page, renders);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
    assert.equal(await page.$eval('#problems li', (item) => item.textContent),
      'wrong-size.pgd: 壊れています（ヘッダーのサイズが実際のファイルサイズと合いません）');
    await page.click('#language');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  } finally {
    await japanese.close();
  }
});

test('the PNG download and the ZIP of all equal the converter\'s PNG files', async () => {
  const { page } = await openPage(session, '?icons=1&sprites=1&checkerboard=1&transparent=00ff00&invert=1');
  const settings = { ...defaultSettings, icons: true, sprites: true, checkerboard: true };
  const renders = await renderCount(page);
  const par = samples.find((file) => file.endsWith('pictures.par'));
  const masked = samples.find((file) => file.endsWith('masked.pgd'));
  await page.setInputFiles('#files', [masked, par]);
  await waitForRender(page, renders);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-png')]);
  assert.equal(download.suggestedFilename(), 'masked.png');
  const png = fs.readFileSync(await download.path());
  assert.ok(png.equals(convertWithConverter(paths.converter, masked, settings, 'png').get('masked')), 'masked.png');

  const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#download-zip')]);
  const { unzipSync } = createRequire(path.join(paths.npm, 'package.json'))('fflate');
  const entries = unzipSync(fs.readFileSync(await zip.path()));
  const expected = { 'masked.png': png };
  for (const [stem, bytes] of convertWithConverter(paths.converter, par, settings, 'png')) expected[`pictures.par/${stem}.png`] = bytes;
  assert.deepEqual(Object.keys(entries).sort(), Object.keys(expected).sort());
  for (const [name, bytes] of Object.entries(entries)) assert.ok(Buffer.from(bytes).equals(expected[name]), name);
  await page.close();
});

test('no request left 127.0.0.1', () => {
  assert.ok(session.requests.length > 0);
  assert.deepEqual(session.requests.filter((requested) => !requested.startsWith(session.url)), []);
});
