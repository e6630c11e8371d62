// The page in Debian's headless Chromium, held to the testing contract of
// docs/web.md: the page against the converter over the samples, damaged
// inputs and a folder under every option; the keyboard, the view and its
// zoom, a phone's layout; settings, downloads, Japanese, the check of
// accessibility, use without a network, and no request beyond 127.0.0.1.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  canvasPixels, dropFiles, fileChoosers, galleryPixels, openBrowser, openContext, openPage, renderCount, waitForRender,
} from './browser.mjs';
import { claimingEntry, hostilePgd, packOf, pgdWithData } from './hostile.mjs';
import {
  convertWithConverter, decodeBmp, defaultSettings, firstDifference, outputStem, runConverter, sampleFiles, testPaths,
} from './reference.mjs';

const paths = testPaths();
const samples = sampleFiles(paths);
const damagedFolder = path.join(paths.samples, 'damaged');
const damaged = fs.readdirSync(damagedFolder).sort().map((name) => path.join(damagedFolder, name));
const folder = path.join(paths.samples, 'folder');
const npm = createRequire(path.join(paths.npm, 'package.json'));
let session;

before(async () => {
  session = await openBrowser();
});

after(async () => {
  await session?.close();
});

// The default settings spelt out: the settings an earlier test chose stay in
// the browser's storage.
const defaultQuery = '?icons=0&sprites=0&invert=1&transparent=00ff00&checkerboard=0';

async function chooseFiles(page, selector, files) {
  const renders = await renderCount(page);
  await page.setInputFiles(selector, files);
  return waitForRender(page, renders);
}

async function listed(page, selector) {
  return page.$$eval(selector, (items) => items.map((item) => item.textContent));
}

async function zipDownload(page) {
  const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#download-zip')]);
  const entries = npm('fflate').unzipSync(fs.readFileSync(await zip.path()));
  return new Map(Object.entries(entries).map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

const withoutExtension = (name) => name.replace(/\.[^./]*$/, '');

// The page holding `inputs` (files chosen one by one, and folders) against
// `dravello convert -r INPUTS -o OUT/` with the same settings: the same
// problems in the same words (beyond them the converter reports only what
// the page counts as switched off), the same pictures under the same output
// names with the same pixels, and a ZIP of the converter's PNG files (the
// checkerboard only shows transparent pixels: the files are the same with
// it on or off).
async function assertPageIsConverter(page, inputs, settings, title = '') {
  const bmp = runConverter(paths.converter, inputs, settings, 'bmp');
  const png = runConverter(paths.converter, inputs, { ...settings, checkerboard: false }, 'png');

  const problems = await listed(page, '#problems li');
  const switchedOff = await page.$$eval('#switched-off-list li', (items) => items.map((item) => item.dataset.name));
  for (const problem of problems) assert.ok(bmp.failures.includes(problem), `${title}: the page alone says "${problem}"`);
  for (const failure of bmp.failures) {
    const name = failure.slice(0, failure.indexOf(': '));
    const off = switchedOff.some((shown) => shown === name || shown.startsWith(`${name}/`));
    assert.ok(problems.includes(failure) || off, `${title}: the converter alone says "${failure}"`);
  }

  const canvases = await galleryPixels(page);
  assert.deepEqual(canvases.map((canvas) => withoutExtension(canvas.output)).sort(),
    [...bmp.outputs.keys()].map(withoutExtension).sort(), `${title}: the pictures and their output names`);
  for (const canvas of canvases) {
    const expected = decodeBmp(bmp.outputs.get(`${withoutExtension(canvas.output)}.bmp`), settings.checkerboard);
    assert.deepEqual([canvas.width, canvas.height], [expected.width, expected.height], `${title}: ${canvas.name}`);
    assert.equal(firstDifference(canvas.rgba, expected.rgba), null, `${title}: ${canvas.name}`);
  }

  const zip = await zipDownload(page);
  assert.deepEqual([...zip.keys()].sort(), [...png.outputs.keys()].sort(), `${title}: the ZIP's names`);
  for (const [name, bytes] of zip) assert.ok(bytes.equals(png.outputs.get(name)), `${title}: ${name} in the ZIP`);
  return canvases.length;
}

test('the page shows what the converter makes of samples, damaged files and a folder, under every option', async () => {
  const { page, errors } = await openPage(session, defaultQuery);
  const files = [...samples, ...damaged];
  await chooseFiles(page, '#files', files);
  await chooseFiles(page, '#folder', folder);
  const inputs = [...files, folder];
  // Each change made on the page, as a user makes it; the settings then in
  // force.
  const steps = [
    ['the defaults', null, {}],
    ['icons', '#icons', { icons: true }],
    ['sprites', '#sprites', { sprites: true }],
    ['levels as stored', '#invert', { invert: false }],
    ['transparent pixels transparent', '#checkerboard', { checkerboard: true }],
    ['another transparent colour, opaque', '#transparent', { transparent: '336699', checkerboard: false }],
  ];
  let settings = defaultSettings;
  for (const [title, control, change] of steps) {
    if (control === '#transparent') {
      let renders = await renderCount(page);
      await page.$eval(control, (input) => {
        input.value = '#336699';
        input.dispatchEvent(new Event('input', { bubbles: true }));
      });
      renders = await waitForRender(page, renders);
      await page.click('#checkerboard');
      await waitForRender(page, renders);
    } else if (control) {
      const renders = await renderCount(page);
      await page.click(control);
      await waitForRender(page, renders);
    }
    settings = { ...settings, ...change };
    const pictures = await assertPageIsConverter(page, inputs, settings, title);
    assert.ok(pictures >= 20, `${title}: ${pictures} pictures`);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('settings given in the address apply to the first picture opened, and stay in the browser', async () => {
  const settings = { icons: true, sprites: true, invert: false, transparent: 'ff00ff', checkerboard: false };
  const { page, errors } = await openPage(session, '?icons=1&sprites=1&invert=0&transparent=ff00ff&checkerboard=0');
  await chooseFiles(page, '#files', samples);
  assert.equal(await assertPageIsConverter(page, samples, settings), 24);
  const { page: again } = await openPage(session);
  assert.equal(await again.$eval('#transparent-code', (code) => code.textContent), '#ff00ff');
  assert.deepEqual(await again.evaluate(() => ['icons', 'sprites', 'invert'].map((id) => document.getElementById(id).checked)), [true, true, false]);
  await again.close();
  assert.deepEqual(errors, []);
  await page.close();
});

test('the address takes the usual spellings of on and off, and the link the page makes carries every setting', async () => {
  const context = await openContext(session);
  const cases = [
    // [query, then icons, sprites, invert, checkerboard, the colour]
    ['?icons=true&sprites=yes&invert=off&checkerboard=ON&transparent=ff00ff', true, true, false, true, 'ff00ff'],
    ['?icons=False&sprites=no&invert=on&checkerboard=0&transparent=%2300FF00', false, false, true, false, '00ff00'],
    ['?icons&sprites=1&invert=FALSE&checkerboard=Yes', true, true, false, true, '00ff00'],
    // A spelling of neither leaves the setting as the browser keeps it.
    ['?icons=maybe&sprites=2&invert=&checkerboard=nein&transparent=green', true, true, true, true, '00ff00'],
  ];
  for (const [query, icons, sprites, invert, checkerboard, colour] of cases) {
    const { page, errors } = await openPage({ ...session, context }, query);
    const shown = await page.evaluate(() => ['icons', 'sprites', 'invert', 'checkerboard'].map((id) => document.getElementById(id).checked));
    assert.deepEqual(shown, [icons, sprites, invert, checkerboard], query);
    assert.equal(await page.$eval('#transparent-code', (code) => code.textContent), `#${colour}`, query);
    const link = new URL(page.url()).searchParams;
    assert.deepEqual(['icons', 'sprites', 'invert', 'checkerboard', 'transparent'].map((name) => link.get(name)),
      [icons, sprites, invert, checkerboard].map((on) => (on ? '1' : '0')).concat(colour), `${query}: the link`);
    assert.deepEqual(errors, []);
    await page.close();
  }
  await context.close();
});

test('damaged files dropped land in the problems list in the converter\'s words, and the rest opens', async () => {
  const { page, errors } = await openPage(session, defaultQuery);
  const renders = await renderCount(page);
  await dropFiles(page, [...damaged, path.join(paths.samples, 'huge.pgd')]);
  await waitForRender(page, renders);
  assert.deepEqual(await listed(page, '#problems li'), [
    'cut.fpk: broken pack: its entry table does not fit the file',
    'empty.pgd: not a P/ECE picture',
    // Its header declares 32760 x 32767 pixels over 64 bytes of data; the
    // converter, whose contract is missing bytes as 0, converts it.
    'huge.pgd: damaged: the pixel data is cut short',
    'notes.txt: not a P/ECE picture',
    'sounds.fpk: holds no P/ECE pictures',
    'spoilt.par/masked.pgd: broken data in the pack',
    'unknown.par/odd.pgd: packed with a method this program does not know',
    'wrong-size.pgd: not a P/ECE picture',
  ]);
  // An icon that is only switched off is no problem.
  assert.deepEqual(await page.$$eval('#switched-off-list li', (items) => items.map((item) => item.dataset.name)),
    ['icons.par/face.pid', 'kamyu.pid', 'spoilt.par/icon.pid', 'spoilt.par/sprite.psp']);
  // A pack that holds no picture is a problem and no group of the gallery.
  assert.ok(!(await listed(page, '#gallery .group h2')).includes('sounds.fpk'));
  // A PGD whose data end early shows, the missing bytes as 0, as the
  // converter writes it.
  assert.ok(await page.$('#gallery canvas[data-name="truncated.pgd"]'));
  // No memory was taken for the huge picture's declared size.
  const memory = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  assert.ok(memory < 200e6, `the page holds ${memory} bytes`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a picture with less than half of its pixel data, and a pack entry claiming more than a picture, cost nothing', async () => {
  const { page, errors } = await openPage(session, defaultQuery);
  const file = (name, buffer) => ({ name, mimeType: 'application/octet-stream', buffer });
  const claims = packOf('CRAP', [
    { name: 'hostile.pgd', method: 0, data: hostilePgd },
    { name: 'big.pgd', method: 0xc0, data: claimingEntry(26e6) },
    { name: 'mono.pgd', method: 0, data: fs.readFileSync(path.join(paths.samples, 'samples/mono.pgd')) },
  ]);
  await chooseFiles(page, '#files', [
    file('hostile.pgd', hostilePgd),
    file('half.pgd', pgdWithData(2, 16, 8, 16)),
    file('short.pgd', pgdWithData(2, 16, 8, 15)),
    file('claims.par', claims),
    // More pixels than the page draws (8200 x 8200 at 1 bit), half of them there.
    file('wide.pgd', pgdWithData(1, 8200, 8200, 8200 * 8200 / 16)),
  ]);
  assert.deepEqual(await listed(page, '#problems li'), [
    'claims.par/big.pgd: too large: out of memory',
    'claims.par/hostile.pgd: damaged: the pixel data is cut short',
    'hostile.pgd: damaged: the pixel data is cut short',
    'short.pgd: damaged: the pixel data is cut short',
    'wide.pgd: too large: out of memory',
  ]);
  assert.deepEqual(await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.map((canvas) => canvas.dataset.name)),
    ['half.pgd', 'claims.par/mono.pgd']);
  assert.deepEqual(errors, []);
  await page.close();
});

test('files chosen again open once, and names sort naturally', async () => {
  const { page } = await openPage(session, defaultQuery);
  const files = ['_69.pgd', '_7.pgd', 'sub/deep.pgd'].map((name) => path.join(folder, name));
  await chooseFiles(page, '#files', files);
  await chooseFiles(page, '#files', files.slice(0, 2));
  assert.deepEqual(await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.map((canvas) => canvas.dataset.name)),
    ['_7.pgd', '_69.pgd', 'deep.pgd']);
  assert.match(await page.$eval('#status', (status) => status.textContent), /^3 files open: 3 pictures \(2 of those chosen were open already\)$/);
  await page.close();
});

test('the status line tells what is open as the settings stand, the files of a folder left out counted; the focus stays in reach', async () => {
  const { page, errors } = await openPage(session, defaultQuery);
  const click = (selector) => async () => {
    const renders = await renderCount(page);
    await page.click(selector);
    await waitForRender(page, renders);
  };
  const leftOut = ' (2 files of the folders left out: neither pictures nor packs)';
  const steps = [
    // [title, what the user does, the status line after it, the focus after it]
    ['a folder chosen', () => chooseFiles(page, '#folder', folder), `6 files open: 4 pictures, 1 did not open${leftOut}`, null],
    ['icons switched on', click('#icons'), `6 files open: 5 pictures, 1 did not open${leftOut}`, null],
    ['the folder chosen again', () => chooseFiles(page, '#folder', folder),
      `6 files open: 5 pictures, 1 did not open${leftOut} (8 of those chosen were open already)`, null],
    // The sprite switched off comes in, and the focus goes to it.
    ['"Show them"', click('#show-switched-off'), `6 files open: 6 pictures, 1 did not open${leftOut}`, 'tile folder/game.dat/hero.psp'],
    ['"Close all"', click('#clear'), 'Closed everything.', 'choose-files'],
  ];
  for (const [title, act, status, focus] of steps) {
    await act();
    assert.equal(await page.$eval('#status', (element) => element.textContent), status, title);
    if (focus) {
      const focused = await page.evaluate(() => {
        const active = document.activeElement;
        return active.classList.contains('tile') ? `tile ${active.querySelector('canvas').dataset.name}` : active.id;
      });
      assert.equal(focused, focus, `${title}: the focus`);
    }
  }
  assert.deepEqual(errors, []);
  await page.close();
});

// Where the view, the selected tile and the focus are.
async function whereThingsAre(page) {
  return page.evaluate(() => {
    const inSight = (element) => {
      if (!element || element.hidden) return false;
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.top >= 0 && box.left >= 0 && box.top < innerHeight && box.left < innerWidth;
    };
    const view = document.querySelector('[data-role="view"]');
    const selected = document.querySelector('#gallery .tile.selected');
    const whole = (element) => {
      const box = element.getBoundingClientRect();
      return box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
    };
    return {
      viewShown: !view.hidden,
      // Its foot (the note of the keys) too.
      viewInSight: inSight(view) && inSight(view.querySelector('canvas[data-name]')) && whole(view.querySelector('.note')),
      viewOf: view.hidden ? null : view.querySelector('canvas[data-name]')?.dataset.name,
      selected: selected?.querySelector('canvas').dataset.name,
      tileInSight: inSight(selected),
      focusOnTile: document.activeElement === selected,
      focusInView: view.contains(document.activeElement),
    };
  });
}

for (const [title, viewport, mobile] of [['a wide screen', { width: 1280, height: 700 }, false], ['a phone', { width: 390, height: 760 }, true]]) {
  test(`on ${title} the keyboard alone chooses files and walks the pictures, the view in sight`, async () => {
    const own = await openBrowser({ viewport, mobile });
    try {
      const { page, errors } = await openPage(own, defaultQuery);
      const choosers = fileChoosers(page);
      // Tab to the button that chooses files; Enter opens the chooser.
      for (let presses = 0; presses < 10; ++presses) {
        await page.keyboard.press('Tab');
        if (await page.evaluate(() => document.activeElement.id === 'choose-files')) break;
      }
      assert.equal(await page.evaluate(() => document.activeElement.id), 'choose-files');
      let renders = await renderCount(page);
      await page.keyboard.press('Enter');
      const chooser = await choosers.next();
      await chooser.setFiles([...samples, ...damaged]);
      renders = await waitForRender(page, renders);
      const names = await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.map((canvas) => canvas.dataset.name));
      assert.ok(names.length > 12);
      // Into the gallery: its selected tile is the one stop there.
      for (let presses = 0; presses < 10; ++presses) {
        await page.keyboard.press('Tab');
        if ((await whereThingsAre(page)).focusOnTile) break;
      }
      const wide = viewport.width > 760;
      // Each key, the picture selected after it and whether the view is open.
      const steps = [
        [null, 0, wide],
        ['ArrowRight', 1, wide],
        ['End', names.length - 1, wide],
        ['ArrowLeft', names.length - 2, wide],
        ['Escape', names.length - 2, false],
        ['Home', 0, false],
        ['Enter', 0, true],
        ['ArrowRight', 1, true],
        ['End', names.length - 1, true],
        ['Escape', names.length - 1, false],
      ];
      for (const [key, index, open] of steps) {
        if (key) await page.keyboard.press(key);
        const where = await whereThingsAre(page);
        const step = `after ${key}`;
        assert.equal(where.selected, names[index], step);
        assert.equal(where.viewShown, open, step);
        if (open) {
          assert.ok(where.viewInSight, `${step}: the view is in sight`);
          assert.equal(where.viewOf, names[index], step);
        }
        // On a phone the view covers the window and keeps the focus.
        if (open && !wide) assert.ok(where.focusInView, `${step}: the focus is in the view`);
        else assert.ok(where.focusOnTile && where.tileInSight, `${step}: the focus is on the tile, in sight`);
      }
      // Enter or Space on the drop area opens the chooser too.
      await page.focus('#drop');
      await page.keyboard.press(' ');
      assert.ok((await choosers.next()).isMultiple());
      assert.deepEqual(errors, []);
    } finally {
      await own.close();
    }
  });
}

test('at 8x every edge of a picture can be scrolled to, and a long sprite\'s thumbnail stays readable', async () => {
  const { page } = await openPage(session, '?icons=1&sprites=1&invert=1&transparent=00ff00&checkerboard=0');
  await chooseFiles(page, '#files', [path.join(paths.samples, 'samples/gradient.pgd'), path.join(paths.samples, 'bench/large.psp')]);
  await page.click('#gallery canvas[data-name="gradient.pgd"]');
  await page.selectOption('#zoom', '8');
  const edges = await page.evaluate(() => {
    const stage = document.getElementById('stage');
    const canvas = stage.querySelector('canvas');
    const seen = [];
    for (const [left, top] of [[0, 0], [stage.scrollWidth, stage.scrollHeight]]) {
      stage.scrollTo(left, top);
      const box = canvas.getBoundingClientRect();
      const room = stage.getBoundingClientRect();
      seen.push({ left: box.left >= room.left, top: box.top >= room.top, right: box.right <= room.right, bottom: box.bottom <= room.bottom });
    }
    return { width: canvas.getBoundingClientRect().width, room: stage.clientWidth, start: seen[0], end: seen[1] };
  });
  assert.equal(edges.width, 128 * 8);
  assert.ok(edges.width > edges.room, 'the picture is wider than the view');
  assert.deepEqual([edges.start.left, edges.start.top], [true, true], 'the top left corner');
  assert.deepEqual([edges.end.right, edges.end.bottom], [true, true], 'the bottom right corner');
  // The keyboard scrolls the zoomed picture too, and the check of
  // accessibility finds nothing serious with it so large.
  assert.deepEqual(await seriousFindings(page), []);

  const sprite = await page.$eval('#gallery canvas[data-name="large.psp"]', (canvas) => canvas.getBoundingClientRect().height);
  assert.ok(sprite >= 24, `the 1024 x 8 sprite's thumbnail is ${sprite} px high`);
  await page.click('#gallery .tile:has(canvas[data-name="large.psp"])');
  await page.selectOption('#zoom', 'fit');
  assert.equal(await page.$eval('[data-role="view"] canvas', (canvas) => canvas.dataset.name), 'large.psp');
  await page.close();
});

test('on a phone the pictures come before the problems and the settings', async () => {
  const phone = await openBrowser({ viewport: { width: 390, height: 760 }, mobile: true });
  try {
    const { page } = await openPage(phone, defaultQuery);
    await chooseFiles(page, '#files', [...samples, ...damaged]);
    const tops = await page.evaluate(() => Object.fromEntries(['#gallery canvas', '#problems-box', '#switched-off', '#settings']
      .map((selector) => [selector, document.querySelector(selector).getBoundingClientRect().top])));
    assert.ok(tops['#gallery canvas'] < 760, 'the first picture is above the fold');
    assert.ok(tops['#gallery canvas'] < tops['#problems-box'] && tops['#problems-box'] < tops['#settings']);
    assert.ok(tops['#problems-box'] < tops['#switched-off']);
    await page.close();
  } finally {
    await phone.close();
  }
});

// Phones, emulated as such (a touch screen, three device pixels a CSS pixel,
// a layout viewport that grows with anything wider than the screen), in both
// languages: with pictures, a hundred problems and the encoder's results
// on it the page is no wider than the screen and the problems leave the rest
// in reach; the full-window view and its buttons are on the screen at "Fit";
// Back closes the view and the page stays as it was.
for (const [language, locale] of [['en', 'en-GB'], ['ja', 'ja-JP']]) {
  test(`phones 360, 390 and 430 px wide, in ${language}: the page fits the screen, and Back closes the view`, async (t) => {
    const junkFolder = fs.mkdtempSync(path.join(paths.samples, 'junk-'));
    t.after(() => fs.rmSync(junkFolder, { recursive: true, force: true }));
    const junk = Array.from({ length: 100 }, (_, index) => {
      const file = path.join(junkFolder, `unreadable-${String(index).padStart(3, '0')}.pgd`);
      fs.writeFileSync(file, 'no picture');
      return file;
    });
    const artwork = fs.readdirSync(path.join(paths.samples, 'artwork')).map((name) => path.join(paths.samples, 'artwork', name));
    for (const width of [360, 390, 430]) {
      const at = `${width} px, ${language}`;
      const context = await openContext(session, { mobile: true, viewport: { width, height: 780 }, locale });
      const { page, errors } = await openPage({ ...session, context }, defaultQuery);
      assert.equal(await page.evaluate(() => document.documentElement.lang), language, at);
      await chooseFiles(page, '#files', [...samples, ...damaged, ...junk]);
      await page.setInputFiles('input[type=file][data-action="encode"]', artwork);
      await page.waitForFunction(() => Number(document.body.dataset.encodes ?? 0) > 0);
      const layout = await page.evaluate(() => ({
        scrollWidth: document.documentElement.scrollWidth,
        innerWidth,
        innerHeight,
        problems: document.getElementById('problems-box').getBoundingClientRect().height,
        problemsReachable: document.getElementById('problems').tabIndex === 0,
      }));
      assert.equal(layout.innerWidth, width, `${at}: the layout is the screen's width`);
      assert.ok(layout.scrollWidth <= width, `${at}: the page is ${layout.scrollWidth} px wide`);
      assert.ok(layout.problems < 0.6 * layout.innerHeight, `${at}: the problems take ${layout.problems} px`);
      assert.ok(layout.problemsReachable, `${at}: the problems scroll from the keyboard`);

      const pictures = await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.length);
      const address = page.url();
      await page.tap('#gallery .tile');
      await page.waitForFunction(() => !document.querySelector('[data-role="view"]').hidden);
      assert.equal(await page.$eval('#zoom', (zoom) => zoom.value), 'fit');
      const outside = await page.evaluate(() => {
        const screen = visualViewport;
        return ['#previous', '#next', '#zoom', '#download-png', '#close-view', '#large', '[data-role="view"]'].filter((selector) => {
          const box = document.querySelector(selector).getBoundingClientRect();
          return box.width === 0 || box.left < screen.offsetLeft || box.top < screen.offsetTop ||
            box.right > screen.offsetLeft + screen.width + 0.5 || box.bottom > screen.offsetTop + screen.height + 0.5;
        });
      });
      assert.deepEqual(outside, [], `${at}: beyond the screen at "Fit"`);

      await page.evaluate(() => history.back());
      await page.waitForFunction(() => document.querySelector('[data-role="view"]').hidden);
      assert.equal(page.url(), address, `${at}: Back stays on the page`);
      assert.equal(await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.length), pictures, `${at}: all still open`);
      // Closed by its button, the view leaves no entry of its own behind.
      await page.tap('#gallery .tile');
      await page.waitForFunction(() => !document.querySelector('[data-role="view"]').hidden);
      await page.tap('#close-view');
      await page.waitForFunction(() => document.querySelector('[data-role="view"]').hidden && history.state?.view !== true);
      assert.deepEqual(errors, [], at);
      await context.close();
    }
  });
}

test('the page speaks Japanese to a Japanese browser, the converter\'s reasons translated', async () => {
  const japanese = await openBrowser({ locale: 'ja-JP' });
  try {
    const { page } = await openPage(japanese);
    const file = (name, buffer) => ({ name, mimeType: 'application/octet-stream', buffer });
    await chooseFiles(page, '#files', [...['wrong-size.pgd', 'cut.fpk'].map((name) => file(name, fs.readFileSync(path.join(damagedFolder, name)))),
      file('hostile.pgd', hostilePgd)]);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'ja');
    assert.deepEqual(await listed(page, '#problems li'), [
      'cut.fpk: 壊れたパックです（エントリ表がファイルに収まりません）',
      'hostile.pgd: 壊れています：画素のデータが途中で切れています',
      'wrong-size.pgd: P/ECE の画像ではありません',
    ]);
    await page.click('#language');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    assert.equal(await page.$eval('#problems li', (item) => item.textContent), 'cut.fpk: broken pack: its entry table does not fit the file');
  } finally {
    await japanese.close();
  }
});

test('the PNG download is the converter\'s file under the converter\'s name, the checkerboard on or not', async () => {
  // The checkerboard shows transparent pixels; the file keeps them in the
  // transparent colour, as the converter writes them.
  const settings = { ...defaultSettings, icons: true, sprites: true };
  const { page } = await openPage(session, '?icons=1&sprites=1&checkerboard=1&transparent=00ff00&invert=1');
  const files = ['kamyu.pgd', 'kamyu.pid'].map((name) => path.join(damagedFolder, name));
  await chooseFiles(page, '#files', files);
  const expected = runConverter(paths.converter, files, settings, 'png').outputs;
  for (const [name, output] of [['kamyu.pgd', 'kamyu.pgd.png'], ['kamyu.pid', 'kamyu.pid.png']]) {
    await page.click(`#gallery canvas[data-name="${name}"]`);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-png')]);
    assert.equal(download.suggestedFilename(), output);
    assert.ok(fs.readFileSync(await download.path()).equals(expected.get(output)), output);
  }
  await page.close();
});

// axe-core's findings of the page as it stands that are serious or worse.
async function seriousFindings(page) {
  await page.evaluate(fs.readFileSync(npm.resolve('axe-core/axe.min.js'), 'utf8'));
  const results = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return results.violations.filter((violation) => ['serious', 'critical'].includes(violation.impact))
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

for (const [title, viewport, colorScheme, mobile] of [
  ['wide, light', { width: 1280, height: 900 }, 'light', false],
  ['wide, dark', { width: 1280, height: 900 }, 'dark', false],
  ['a phone\'s full view', { width: 390, height: 760 }, 'light', true],
]) {
  test(`axe-core finds nothing serious: ${title}`, async () => {
    const own = await openBrowser({ viewport, colorScheme, mobile });
    try {
      const { page } = await openPage(own, defaultQuery);
      assert.deepEqual(await seriousFindings(page), [], 'before anything is open');
      await chooseFiles(page, '#files', [...samples, ...damaged]);
      if (viewport.width < 760) await page.click('#gallery .tile');
      assert.deepEqual(await seriousFindings(page), [], 'with pictures, problems and the view');
    } finally {
      await own.close();
    }
  });
}

test('once opened, the page opens and works without a network', async () => {
  const own = await openBrowser();
  try {
    const { page } = await openPage(own, defaultQuery);
    // The service worker has taken the files once it controls the page.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    await own.context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'ready', null, { timeout: 20000 });
    await chooseFiles(page, '#files', [path.join(paths.samples, 'samples/masked.pgd')]);
    assert.deepEqual(await page.$$eval('#gallery canvas[data-name]', (canvases) => canvases.map((canvas) => canvas.dataset.name)), ['masked.pgd']);
    // The installed page opens the six file types of the one table of them
    // (file_types/file_types.h), each by its MIME type and extension.
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    const table = fs.readFileSync(path.join(paths.repo, 'file_types/file_types.h'), 'utf8');
    const types = [...table.matchAll(/^\s*\{"(\.[a-z]+)", "([a-z]+\/[a-z.-]+)"/gm)].map(([, extension, mime]) => [mime, [extension]]);
    assert.equal(types.length, 6);
    assert.deepEqual(manifest.file_handlers[0].accept, Object.fromEntries(types));
  } finally {
    await own.close();
  }
});

test('no request left 127.0.0.1', () => {
  assert.ok(session.requests.length > 0);
  assert.deepEqual(session.requests.filter((requested) => !requested.startsWith(session.url)), []);
});

// Runs `dravello ARGS` in `folder`: { status, lines, problems } with the
// lines it wrote to stderr, "dravello: " taken off the front, and those of
// them that had it (the problems and warnings, not the summary).
function converterIn(folder, args) {
  const run = spawnSync(paths.converter, args, { cwd: folder, encoding: 'utf8' });
  const written = run.stderr.split('\n').filter(Boolean);
  const strip = (text) => text.replace(/^dravello: /, '');
  return { status: run.status, lines: written.map(strip), problems: written.filter((text) => text !== strip(text)).map(strip) };
}

// The page writes counts with the thousands separator.
const grouped = (line) => line.replace(/\d{4,}(?= (bytes|pixels|entries)\b)/g, (digits) => Number(digits).toLocaleString('en'));

// What the page offers in `container` after making something: the
// links' names and the bytes their addresses hold, and the lines of text
// beside them.
async function offered(page, container) {
  const files = await page.$$eval(`${container} a[download]`, (links) => Promise.all(links.map(async (link) => {
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return { name: link.download, base64: btoa(text) };
  })));
  const lines = await page.$$eval(`${container} p:not(.made)`, (items) => items.map((item) => item.textContent));
  return { files: files.map(({ name, base64 }) => ({ name, bytes: Buffer.from(base64, 'base64') })), lines };
}

test('a pack made in the page is the converter\'s, byte for byte, and so are its refusals', async (t) => {
  const folder = fs.mkdtempSync(path.join(paths.samples, 'pack-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const copy = (from, name) => {
    fs.copyFileSync(from, path.join(folder, name));
    return path.join(folder, name);
  };
  const pictures = ['gradient.pgd', 'masked.pgd', 'icon.pid', 'sprite.psp'].map((name) => copy(path.join(paths.samples, 'samples', name), name));
  const japanese = copy(path.join(paths.samples, 'samples/mono.pgd'), 'タイトル画面.pgd');
  const sixteen = copy(path.join(paths.samples, 'samples/mono.pgd'), 'sixteen_bytes.pg');
  const emoji = copy(path.join(paths.samples, 'samples/mono.pgd'), 'smile\u{1F600}.pgd');
  const notes = copy(path.join(damagedFolder, 'notes.txt'), 'notes.txt');
  const cases = [
    // [title, files, method, the pack's name]
    ['stored, an FPK', [...pictures, notes], 'store', 'all.fpk'],
    ['the smallest of each, a PAR', [...pictures, japanese], 'auto', 'game.par'],
    ['LZSS', [...pictures, japanese], 'lzss', 'lzss.par'],
    ['zlib', pictures, 'zlib', 'zlib.PAR'],
    ['a 16-byte name, stored by auto', [sixteen, ...pictures], 'auto', 'sixteen.fpk'],
    ['a 16-byte name, compressed', [pictures[0], sixteen], 'lzss', 'refused.par'],
    ['a name beyond code page 932', [pictures[0], emoji], 'auto', 'refused.par'],
    ['a name that tells no kind', pictures, 'auto', 'pictures.pva'],
  ];
  const { page, errors } = await openPage(session, defaultQuery);
  for (const [title, files, method, output] of cases) {
    const reference = converterIn(folder, ['pack', ...files.map((file) => path.basename(file)), '-o', output, '--method', method, '--force']);
    if (await page.isEnabled('#clear-pack')) await page.click('#clear-pack');
    await page.setInputFiles('input[type=file][data-action="pack"]', files);
    await page.waitForFunction((count) => document.body.dataset.packFiles === String(count), files.length);
    await page.selectOption('[name="method"]', method);
    await page.fill('[name="output"]', output);
    await page.click('#make-pack');
    const made = await offered(page, '#pack-result');
    assert.deepEqual(made.lines, reference.lines.map(grouped), `${title}: the words`);
    if (reference.status === 0) {
      assert.deepEqual(made.files.map((file) => file.name), [output], title);
      assert.ok(made.files[0].bytes.equals(fs.readFileSync(path.join(folder, output))), `${title}: the bytes`);
    } else {
      assert.deepEqual(made.files, [], `${title}: nothing offered`);
    }
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the pack\'s name is the name of a file saved, and files of one name are told apart on the pack\'s list', async (t) => {
  const folder = fs.mkdtempSync(path.join(paths.samples, 'twins-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const twins = ['a', 'b'].map((sub, index) => {
    fs.mkdirSync(path.join(folder, sub));
    const file = path.join(folder, sub, 'kamyu.pgd');
    fs.copyFileSync(path.join(paths.samples, 'samples', index === 0 ? 'mono.pgd' : 'gradient.pgd'), file);
    return file;
  });
  const sizes = twins.map((file) => fs.statSync(file).size.toLocaleString('en'));
  const { page, errors } = await openPage(session, defaultQuery);
  await page.setInputFiles('input[type=file][data-action="pack"]', twins);
  await page.waitForFunction(() => document.body.dataset.packFiles === '2');
  assert.deepEqual(await listed(page, '#pack-list li'), [
    `kamyu.pgd (${sizes[0]} bytes)`, `kamyu.pgd (${sizes[1]} bytes), the same name as no. 1: only one can be packed`,
  ]);
  await page.click('#clear-pack');
  await page.setInputFiles('input[type=file][data-action="pack"]', twins.slice(0, 1));
  await page.waitForFunction(() => document.body.dataset.packFiles === '1');
  for (const [output, refusal] of [
    ['.par', 'the pack\'s name needs a name before its .par or .fpk, not \'.par\' alone'],
    ['games/title.fpk', 'the pack\'s name is the name of the file saved, without folders, not \'games/title.fpk\''],
  ]) {
    await page.fill('[name="output"]', output);
    await page.click('#make-pack');
    assert.deepEqual(await offered(page, '#pack-result'), { files: [], lines: [refusal] }, output);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

// The converter's words for encode's refusals and warnings as the page
// words them: where the converter names its options, the page names its
// own controls.
const pageWording = [
  ['(--pad widens it)', '("Widen to a multiple of 8" widens it)'],
  ['without --strict', 'without "Refuse greys between the four levels"'],
  ['--mask off leaves no mask plane', 'with the mask off there is no mask plane'],
  ['--depth 2 keeps four levels', '"2 bits (4 levels)" keeps four levels'],
];
const inPageWords = (line) => grouped(pageWording.reduce((text, [from, to]) => text.replace(from, to), line));

test('pictures made from artwork in the page are the converter\'s, byte for byte, with its refusals and warnings', async (t) => {
  const folder = path.join(paths.samples, 'artwork');
  const names = fs.readdirSync(folder).sort();
  const out = fs.mkdtempSync(path.join(paths.samples, 'encoded-'));
  t.after(() => fs.rmSync(out, { recursive: true, force: true }));
  const cases = [
    // [title, the page's choices, whether the levels are inverted]
    ['a PGD, as the defaults have it', { kind: 'pgd', depth: '2', mask: 'auto' }, true],
    ['sprites', { kind: 'psp' }, true],
    ['icons', { kind: 'pid' }, true],
    ['1-bit PGD pictures', { kind: 'pgd', depth: '1' }, true],
    ['no mask plane', { kind: 'pgd', depth: '2', mask: 'off' }, true],
    ['a mask plane always', { kind: 'pgd', depth: '2', mask: 'on' }, true],
    ['widened, greys between the levels refused', { kind: 'pgd', depth: '2', mask: 'auto', pad: true, strict: true }, true],
    ['levels as stored', { kind: 'pgd', depth: '2', mask: 'auto' }, false],
  ];
  const { page, errors } = await openPage(session, defaultQuery);
  const encodes = () => page.evaluate(() => Number(document.body.dataset.encodes ?? 0));
  const waitForEncodes = (before) => page.waitForFunction((count) => Number(document.body.dataset.encodes ?? 0) > count, before);
  let before = await encodes();
  await page.setInputFiles('input[type=file][data-action="encode"]', names.map((name) => path.join(folder, name)));
  await waitForEncodes(before);
  for (const [title, choices, invert] of cases) {
    const options = ['--kind', choices.kind];
    before = await encodes();
    await page.selectOption('[name="kind"]', choices.kind);
    if (choices.depth) {
      await page.selectOption('[name="depth"]', choices.depth);
      options.push('--depth', choices.depth);
    }
    if (choices.mask) {
      await page.selectOption('[name="mask"]', choices.mask);
      options.push('--mask', choices.mask);
    }
    for (const flag of ['pad', 'strict']) {
      await page.setChecked(`[name="${flag}"]`, Boolean(choices[flag]));
      if (choices[flag]) options.push(`--${flag}`);
    }
    if ((await page.isChecked('#invert')) !== invert) await page.click('#invert');
    if (!invert) options.push('--no-invert');
    // A case may change nothing the page sees; the kind chosen again makes it
    // encode all the same.
    await page.evaluate(() => document.getElementById('encode-kind').dispatchEvent(new Event('change')));
    await waitForEncodes(before);

    fs.rmSync(out, { recursive: true, force: true });
    const reference = converterIn(folder, ['encode', ...names, '-o', `${out}/`, ...options]);
    const made = await offered(page, '#encode-results');
    assert.deepEqual(made.lines, reference.problems.map(inPageWords), `${title}: the refusals and warnings`);
    const written = fs.existsSync(out) ? fs.readdirSync(out).sort() : [];
    assert.deepEqual(made.files.map((file) => file.name).sort(), written, `${title}: the pictures made`);
    for (const file of made.files) assert.ok(file.bytes.equals(fs.readFileSync(path.join(out, file.name))), `${title}: ${file.name}`);
    // Each picture made shows as the gallery would show its file.
    const shown = await canvasPixels(page, '#encode-results canvas[data-name]');
    assert.deepEqual(shown.map((canvas) => canvas.name).sort(), written, `${title}: the pictures shown`);
    for (const canvas of shown) {
      const bmp = convertWithConverter(paths.converter, path.join(out, canvas.name), { ...defaultSettings, icons: true, sprites: true, invert }, 'bmp');
      const expected = decodeBmp(bmp.get(outputStem(canvas.name)), false);
      assert.deepEqual([canvas.width, canvas.height], [expected.width, expected.height], `${title}: ${canvas.name} shown`);
      assert.equal(firstDifference(canvas.rgba, expected.rgba), null, `${title}: ${canvas.name} shown`);
    }
  }
  assert.deepEqual(errors, []);
  await page.close();
});
