// The WebAssembly module in node, through the page's own wrapper: pictures
// and packs against the native converter, damaged input, and the settings.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { claimingEntry, hostilePgd, packOf, pgdWithData } from './hostile.mjs';
import {
  convertWithConverter, decodeBmp, defaultSettings, firstDifference, outputStem, sampleFiles, testPaths,
} from './reference.mjs';

const paths = testPaths();
let dravello;
let PictureResult;
let PackResult;

before(async () => {
  const core = await import(path.join(paths.site, 'dravello-core.mjs'));
  ({ PictureResult, PackResult } = core);
  dravello = await core.loadDravello({ wasmBinary: fs.readFileSync(path.join(paths.site, 'dravello.wasm')) });
});

// Every picture of a file as the page opens it: [name, held], the bytes
// held in the module's memory.
function picturesOf(file) {
  const held = dravello.hold(fs.readFileSync(file));
  const name = path.basename(file);
  if (!dravello.startsLikePack(held)) return [[name, held]];
  return dravello.readPack(held).entries.map((entry) => [`${name}/${entry.name}`, entry.held]);
}

// The module recognises every kind; the settings switch icons and sprites
// off, as the page's survey does.
function shownWith(description, settings) {
  return description.result === PictureResult.ok && (settings.icons || description.kind !== 'PID') &&
    (settings.sprites || description.kind !== 'PSP');
}

const held = (bytes) => dravello.hold(bytes);

const settingsCases = [
  ['the defaults', defaultSettings],
  ['icons, sprites, levels as stored, magenta', { icons: true, sprites: true, invert: false, transparent: 'ff00ff', checkerboard: false }],
  ['icons, sprites, transparent pixels transparent', { ...defaultSettings, icons: true, sprites: true, checkerboard: true }],
];

for (const [title, settings] of settingsCases) {
  test(`every sample's pixels equal the converter's, with ${title}`, () => {
    let compared = 0;
    for (const file of sampleFiles(paths)) {
      const reference = convertWithConverter(paths.converter, file, settings, 'bmp');
      for (const [name, bytes] of picturesOf(file)) {
        const description = dravello.describe(bytes);
        const expected = reference.get(outputStem(name));
        if (!shownWith(description, settings)) {
          assert.equal(expected, undefined, `${name}: the converter converts what the module does not recognise`);
          continue;
        }
        assert.ok(expected, `${name}: the converter wrote nothing`);
        const bmp = decodeBmp(expected, settings.checkerboard);
        assert.deepEqual([description.width, description.height], [bmp.width, bmp.height], name);
        assert.equal(firstDifference(dravello.rgba(bytes, description, settings), bmp.rgba), null, name);
        ++compared;
      }
    }
    // Icons and sprites count only when their settings are on.
    assert.equal(compared, settings.icons ? 24 : 15);
  });

  test(`every sample's PNG file equals the converter's, with ${title}`, () => {
    for (const file of sampleFiles(paths)) {
      const reference = convertWithConverter(paths.converter, file, settings, 'png');
      for (const [name, bytes] of picturesOf(file)) {
        const expected = reference.get(outputStem(name));
        const description = dravello.describe(bytes);
        const png = shownWith(description, settings) ? dravello.png(bytes, description, settings) : null;
        assert.equal(png === null, expected === undefined, name);
        if (png !== null) assert.ok(Buffer.from(png).equals(expected), `${name}: the PNG files differ`);
      }
    }
  });
}

test('the sample packs hold the loose sample pictures, byte for byte', () => {
  const folder = path.join(paths.samples, 'samples');
  for (const pack of ['pictures.par', 'pictures.pva', 'pictures.fpk']) {
    const entries = dravello.readPack(held(fs.readFileSync(path.join(folder, pack)))).entries;
    assert.deepEqual(entries.map((entry) => entry.name), ['gradient.pgd', 'masked.pgd', 'mono.pgd', 'icon.pid', 'sprite.psp']);
    for (const entry of entries) {
      assert.deepEqual(Buffer.from(dravello.bytesOf(entry.held)), fs.readFileSync(path.join(folder, entry.name)), entry.name);
    }
  }
});

test('damaged and unknown files are told apart, and a huge header takes no memory', () => {
  const folder = path.join(paths.samples, 'damaged');
  const describe = (name) => dravello.describe(held(fs.readFileSync(path.join(folder, name))));
  assert.equal(describe('wrong-size.pgd').result, PictureResult.sizeMismatch);
  assert.equal(describe('notes.txt').result, PictureResult.notRecognised);
  assert.equal(dravello.readPack(held(fs.readFileSync(path.join(folder, 'notes.txt')))).result, PackResult.notAPack);
  // A quarter of its data missing, it shows with them as 0.
  const truncated = describe('truncated.pgd');
  assert.deepEqual([truncated.result, truncated.missingBytes], [PictureResult.ok, 704]);
  const heapBefore = dravello.module.HEAPU8.length;
  const huge = describe('../huge.pgd');
  assert.deepEqual([huge.result, huge.width, huge.height], [PictureResult.dataCutShort, 32760, 32767]);
  assert.equal(huge.missingBytes, 32760 * 32767 / 4 - 64);
  assert.equal(dravello.module.HEAPU8.length, heapBefore);

  const spoilt = dravello.readPack(held(fs.readFileSync(path.join(folder, 'spoilt.par'))));
  assert.deepEqual(spoilt.entries.map((entry) => entry.result), [0, PackResult.broken, 0, 0, 0]);
});

test('a picture with less than half of its pixel data is damaged, and a pack entry claiming more than a picture is not decoded', () => {
  const heapBefore = dravello.module.HEAPU8.length;
  // [what, the file, the result, whether it converts]
  const cases = [
    ['the 20-byte PGD declaring 32760 x 32767 pixels', hostilePgd, PictureResult.dataCutShort],
    ['half the data of a 16 x 8 picture', pgdWithData(2, 16, 8, 16), PictureResult.ok],
    ['one byte less than half', pgdWithData(2, 16, 8, 15), PictureResult.dataCutShort],
  ];
  for (const [what, file, result] of cases) {
    const bytes = held(file);
    const description = dravello.describe(bytes);
    assert.equal(description.result, result, what);
    // Nothing converts a damaged picture, whatever asks.
    assert.equal(dravello.rgba(bytes, description, defaultSettings) !== null, result === PictureResult.ok, what);
    dravello.release(description.block);
    dravello.release(bytes);
  }
  const claims = held(packOf('CRAP', [
    { name: 'hostile.pgd', method: 0, data: hostilePgd },
    { name: 'big.pgd', method: 0xc0, data: claimingEntry(26e6) },
  ]));
  const { result, entries } = dravello.readPack(claims);
  assert.equal(result, PackResult.ok);
  assert.deepEqual(entries.map((entry) => [entry.name, entry.result]), [['hostile.pgd', PackResult.ok], ['big.pgd', PackResult.outOfMemory]]);
  assert.equal(dravello.describe(entries[0].held).result, PictureResult.dataCutShort);
  assert.equal(dravello.module.HEAPU8.length, heapBefore, 'no room was taken');
});

test('inversion swaps the levels and the transparent colour is the one asked for', () => {
  const masked = held(fs.readFileSync(path.join(paths.samples, 'samples/masked.pgd')));
  const description = dravello.describe(masked);
  // Each call's pixels stay only until the next call.
  const shown = dravello.rgba(masked, description, defaultSettings).slice();
  const stored = dravello.rgba(masked, description, { ...defaultSettings, invert: false, transparent: '123456' }).slice();
  const see = dravello.rgba(masked, description, { ...defaultSettings, checkerboard: true }).slice();
  // The top-left corner lies outside the disc: transparent.
  assert.deepEqual(Array.from(shown.subarray(0, 4)), [0, 255, 0, 255]);
  assert.deepEqual(Array.from(stored.subarray(0, 4)), [0x12, 0x34, 0x56, 255]);
  assert.equal(see[3], 0);
  // A pixel of the third ring, level 2: inverted, it shows as level 1 does
  // stored, and the grey levels lie evenly from black to white.
  const ring = 4 * (32 * 96 + 30);
  assert.deepEqual(Array.from(stored.subarray(ring, ring + 3)), [170, 170, 170]);
  assert.deepEqual(Array.from(shown.subarray(ring, ring + 3)), [85, 85, 85]);
});

// A PGD of `width` x `height` with pseudo-random levels (and mask), built
// here (the header as the formats have it: magic "PMBP", file size, depth,
// mask flag, width, height, 0, 1): masked 2-bit unless `depth` and `masked`
// say otherwise.
function maskedPgd(width, height, seed, depth = 2, masked = true) {
  const pixels = width * height;
  const bytes = new Uint8Array(20 + (pixels * depth) / 8 + (masked ? pixels / 8 : 0));
  const view = new DataView(bytes.buffer);
  view.setUint32(0, 0x50424d50, true);
  view.setUint32(4, bytes.length, true);
  bytes[8] = depth;
  bytes[9] = masked ? 1 : 0;
  view.setInt16(10, width, true);
  view.setInt16(12, height, true);
  view.setUint32(16, 1, true);
  for (let at = 20; at < bytes.length; ++at) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    bytes[at] = seed >>> 16;
  }
  return bytes;
}

test('pictures of small and uneven pixel counts convert as the converter does', (t) => {
  const folder = fs.mkdtempSync(path.join(paths.samples, 'sizes-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  // 8 to 48 pixels, then one large enough for many steps of 16 pixels; the
  // masked kind in every size, the plain 2-bit and the 1-bit ones in some.
  const sizes = [[8, 1], [8, 2], [8, 3], [16, 1], [24, 1], [8, 5], [40, 3], [2040, 7]];
  const kinds = [
    ...sizes.map(([width, height]) => [width, height, 2, true]),
    ...[[8, 3], [40, 3], [72, 2], [2040, 7]].flatMap(([width, height]) => [[width, height, 2, false], [width, height, 1, false]]),
  ];
  for (const [width, height, depth, masked] of kinds) {
    const name = `odd${width}x${height}-${depth}${masked ? 'm' : ''}.pgd`;
    const bytes = maskedPgd(width, height, width * 31 + height, depth, masked);
    fs.writeFileSync(path.join(folder, name), bytes);
    for (const checkerboard of [false, true]) {
      const settings = { ...defaultSettings, checkerboard };
      const reference = convertWithConverter(paths.converter, path.join(folder, name), settings, 'bmp');
      const expected = decodeBmp(reference.get(outputStem(name)), checkerboard);
      const picture = held(bytes);
      const rgba = dravello.rgba(picture, dravello.describe(picture), settings);
      // Compared byte for byte: in the module nothing is lost under alpha 0.
      const withColour = decodeBmp(reference.get(outputStem(name)), false).rgba;
      if (checkerboard) for (let at = 3; at < withColour.length; at += 4) withColour[at] = expected.rgba[at];
      assert.deepEqual(rgba, withColour, `${name}, checkerboard ${checkerboard}`);
    }
  }
});

test('a picture large enough to be compressed in pieces gives the converter\'s PNG file', (t) => {
  const folder = fs.mkdtempSync(path.join(paths.samples, 'pieces-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  // 1024 x 1100 masked: 564 KB of 4-bit rows, more than two pieces' worth.
  const name = 'pieces.pgd';
  const bytes = maskedPgd(1024, 1100, 77);
  fs.writeFileSync(path.join(folder, name), bytes);
  const reference = convertWithConverter(paths.converter, path.join(folder, name), defaultSettings, 'png');
  const picture = held(bytes);
  const png = dravello.png(picture, dravello.describe(picture), defaultSettings);
  assert.ok(png !== null && Buffer.from(png).equals(reference.get(outputStem(name))), 'the PNG files differ');
});
