// The native converter's output for the web page's tests and benchmark: the
// reference the page's pixels and PNG files must equal.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const defaultSettings = { icons: false, sprites: false, invert: true, transparent: '00ff00', checkerboard: false };

// The converter's options for the page's settings.
export function converterOptions(settings, format = 'png') {
  const options = ['-t', settings.transparent];
  if (settings.icons) options.push('--icons');
  if (settings.sprites) options.push('--sprites');
  if (!settings.invert) options.push('--no-invert');
  if (settings.checkerboard && format === 'png') options.push('--png-transparency');
  return options;
}

// Converts `file` (a picture or a pack) with the settings into `format`
// ("png" or "bmp"): a Map from each output's stem (the picture's, or each
// entry's name without its extension) to the file's bytes. A file the
// converter cannot convert gives an empty map.
export function convertWithConverter(converter, file, settings, format) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'dravello-web-ref-'));
  try {
    try {
      execFileSync(converter, ['convert', file, '-o', folder + '/', '-f', format, ...converterOptions(settings, format)], {
        stdio: ['ignore', 'ignore', 'pipe'],
      });
    } catch {
      // Whatever was written still counts; the rest is missing from the map.
    }
    const outputs = new Map();
    for (const name of fs.readdirSync(folder)) {
      outputs.set(name.replace(/\.[^.]*$/, ''), fs.readFileSync(path.join(folder, name)));
    }
    return outputs;
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Runs `dravello convert -r` over `inputs` (files and folders) as the page
// takes them: each by its base name, in a folder of copies, into an output
// folder, with the page's settings. Returns { outputs, failures }: a Map
// from each output's path in the output folder (names from code page 932)
// to its bytes, and each failure reported as "NAME: reason".
export function runConverter(converter, inputs, settings, format) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dravello-web-run-'));
  try {
    const names = inputs.map((input) => path.basename(input));
    for (const input of inputs) fs.cpSync(input, path.join(work, 'in', path.basename(input)), { recursive: true });
    const run = spawnSync(converter, ['convert', '-r', ...names, '-o', '../out/', '-f', format, ...converterOptions(settings, format)], {
      cwd: path.join(work, 'in'), encoding: 'utf8',
    });
    const failures = run.stderr.split('\n').filter((line) => line.startsWith('dravello: ')).map((line) => line.slice('dravello: '.length));
    const outputs = new Map();
    const shiftJis = new TextDecoder('shift_jis');
    const walk = (folder, prefix) => {
      for (const name of fs.readdirSync(folder, { encoding: 'buffer' })) {
        const full = path.join(folder, name.toString('latin1'));
        const shown = `${prefix}${shiftJis.decode(name)}`;
        if (fs.statSync(Buffer.from(full, 'latin1')).isDirectory()) walk(full, `${shown}/`);
        else outputs.set(shown, fs.readFileSync(Buffer.from(full, 'latin1')));
      }
    };
    if (fs.existsSync(path.join(work, 'out'))) walk(path.join(work, 'out'), '');
    return { outputs, failures };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// The stem under which the converter writes the picture the page names
// `name` ("title.pgd", or "PACK/ENTRY").
export function outputStem(name) {
  return name.slice(name.lastIndexOf('/') + 1).replace(/\.[^.]*$/, '');
}

// An 8-bit BMP as the converter writes it, as RGBA rows from the top. With
// `transparentIndex`, pixels of palette entry 4 (only transparent pixels
// take it) get alpha 0.
export function decodeBmp(bytes, transparentIndex) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const dataAt = view.getUint32(10, true);
  const width = view.getInt32(18, true);
  const height = view.getInt32(22, true);
  if (view.getUint16(28, true) !== 8) throw new Error('not an 8-bit BMP');
  const stride = (width + 3) & ~3;
  const rgba = new Uint8ClampedArray(4 * width * height);
  for (let y = 0; y < height; ++y) {
    const row = dataAt + (height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const index = bytes[row + x];
      const quad = 54 + 4 * index;
      const at = 4 * (y * width + x);
      rgba[at] = bytes[quad + 2];
      rgba[at + 1] = bytes[quad + 1];
      rgba[at + 2] = bytes[quad];
      rgba[at + 3] = transparentIndex && index === 4 ? 0 : 255;
    }
  }
  return { width, height, rgba };
}

// The first pixel where `actual` differs from `expected` (fully transparent
// pixels compare by their alpha alone: a canvas keeps no colour under alpha
// 0), or null when they agree.
export function firstDifference(actual, expected) {
  if (actual.length !== expected.length) return `${actual.length} bytes of RGBA, expected ${expected.length}`;
  for (let at = 0; at < expected.length; at += 4) {
    const transparent = expected[at + 3] === 0;
    const same = transparent
      ? actual[at + 3] === 0
      : actual[at] === expected[at] && actual[at + 1] === expected[at + 1] && actual[at + 2] === expected[at + 2] &&
        actual[at + 3] === expected[at + 3];
    if (!same) {
      return `pixel ${at / 4}: ${Array.from(actual.subarray(at, at + 4))} instead of ${Array.from(expected.subarray(at, at + 4))}`;
    }
  }
  return null;
}

// Where the tests find what tools/test-web.sh built.
export function testPaths() {
  const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
  return {
    repo,
    site: process.env.DRAVELLO_WEB_SITE ?? path.join(repo, 'build/web'),
    samples: process.env.DRAVELLO_WEB_SAMPLES ?? path.join(repo, 'build/web-samples'),
    converter: process.env.DRAVELLO_CONVERTER ?? path.join(repo, 'build/web-native/cli/dravello'),
    npm: process.env.DRAVELLO_WEB_NPM ?? path.join(repo, 'build/web-npm'),
  };
}

// Every sample file the page must open: the project's samples and packs, and
// the docs' example picture and pack.
export function sampleFiles(paths) {
  const folder = path.join(paths.samples, 'samples');
  return [
    ...fs.readdirSync(folder).sort().map((name) => path.join(folder, name)),
    path.join(paths.repo, 'docs/example.pgd'),
    path.join(paths.repo, 'docs/example.par'),
  ];
}
