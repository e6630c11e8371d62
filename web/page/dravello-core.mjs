// The page's side of the WebAssembly module: bytes in, descriptions, RGBA
// pixels, PNG files and pack entries out. Every call copies its input into
// the module's memory and frees what it took before it returns, so the page
// holds nothing in the module between calls.
import createDravello from './dravello.mjs';

// The core's result codes (formats/picture_decoder.h, packs/pack_reader.h),
// and one of the bindings' own (web/dravello_web.h).
export const PictureResult = { ok: 0, notRecognised: 1, sizeMismatch: 2, empty: 3, stopped: 4, badRows: 5, pngFailed: 100 };
export const PackResult = {
  ok: 0, notAPack: 1, broken: 2, unknownMethod: 3, cannotRead: 4, outOfMemory: 5, stopped: 6, blockTooSmall: 7,
  noSuchEntry: 101,
};
export const Kinds = ['PGD', 'PID', 'PSP'];

const kFieldCount = 8;
const kNameBytes = 48;
const flagBits = { icons: 1, sprites: 2, invert: 4, transparentAlpha: 8 };

// The settings of the page as the module's flags and colour.
function settingsArguments(settings) {
  let flags = 0;
  if (settings.icons) flags |= flagBits.icons;
  if (settings.sprites) flags |= flagBits.sprites;
  if (settings.invert) flags |= flagBits.invert;
  if (settings.checkerboard) flags |= flagBits.transparentAlpha;
  // The core takes blue in bits 0-7, green 8-15, red 16-23: the same order as
  // the RRGGBB the page writes.
  return [flags, parseInt(settings.transparent, 16) >>> 0];
}

// Loads the module; in node, `options.wasmBinary` hands over the .wasm's bytes.
export async function loadDravello(options = {}) {
  const module = await createDravello(options);
  const shiftJis = new TextDecoder('shift_jis');

  // Runs `body` with `bytes` copied into the module's memory and
  // `scratchBytes` more of scratch space, both freed afterwards.
  function withInput(bytes, scratchBytes, body) {
    const input = module._DravelloAlloc(Math.max(bytes.length, 1));
    const scratch = module._DravelloAlloc(scratchBytes);
    if (input === 0 || scratch === 0) {
      module._DravelloFree(input);
      module._DravelloFree(scratch);
      return null;
    }
    try {
      module.HEAPU8.set(bytes, input);
      return body(input, scratch);
    } finally {
      module._DravelloFree(input);
      module._DravelloFree(scratch);
    }
  }

  function describe(bytes, settings) {
    return withInput(bytes, 4 * kFieldCount, (input, fields) => {
      module._DravelloDescribe(input, bytes.length, ...settingsArguments(settings), fields);
      const f = module.HEAP32.subarray(fields >> 2, (fields >> 2) + kFieldCount);
      return {
        result: f[0], kind: Kinds[f[1]], depth: f[2], masked: f[3] === 1,
        width: f[4], height: f[5], usedEntries: f[6], missingBytes: f[7],
      };
    }) ?? { result: PictureResult.badRows, missingBytes: 0 };
  }

  // RGBA for a canvas, rows from the top; `description` must be a complete
  // picture's (result ok, no missing bytes), so that the pixels asked for are
  // what the file really holds.
  function rgba(bytes, settings, description) {
    const size = 4 * description.width * description.height;
    return withInput(bytes, size, (input, pixels) => {
      const result = module._DravelloConvertRgba(input, bytes.length, ...settingsArguments(settings), pixels);
      if (result !== PictureResult.ok) return null;
      return new Uint8ClampedArray(module.HEAPU8.subarray(pixels, pixels + size));
    });
  }

  // The converter's PNG file of the picture, or null.
  function png(bytes, settings) {
    return withInput(bytes, 8, (input, out) => {
      const result = module._DravelloEncodePng(input, bytes.length, ...settingsArguments(settings), out, out + 4);
      if (result !== PictureResult.ok) return null;
      const at = module.HEAPU32[out >> 2];
      const file = module.HEAPU8.slice(at, at + module.HEAPU32[(out >> 2) + 1]);
      module._DravelloFree(at);
      return file;
    });
  }

  // A pack's entries: { result, entries: [{ name, result, bytes }] }, where
  // `name` is the entry's safe file name and `result` says whether its bytes
  // came out; `result` of the pack itself is notAPack for a file that is none.
  function readPack(bytes) {
    return withInput(bytes, 8 + kNameBytes, (input, scratch) => {
      const result = module._DravelloPackOpen(input, bytes.length, scratch);
      if (result !== PackResult.ok) return { result, entries: [] };
      const table = module.HEAPU32[scratch >> 2];
      const entries = [];
      const nameAt = scratch + 8;
      try {
        const count = module._DravelloPackCount(table);
        for (let index = 0; index < count; ++index) {
          module._DravelloPackEntryName(table, index, nameAt);
          const nameBytes = module.HEAPU8.subarray(nameAt, nameAt + kNameBytes);
          const name = shiftJis.decode(nameBytes.subarray(0, nameBytes.indexOf(0)));
          const entryResult = module._DravelloPackExtract(input, bytes.length, table, index, scratch, scratch + 4);
          let data = null;
          if (entryResult === PackResult.ok) {
            const at = module.HEAPU32[scratch >> 2];
            data = module.HEAPU8.slice(at, at + module.HEAPU32[(scratch >> 2) + 1]);
            module._DravelloFree(at);
          }
          entries.push({ name, result: entryResult, bytes: data });
        }
      } finally {
        module._DravelloPackClose(table);
      }
      return { result: PackResult.ok, entries };
    }) ?? { result: PackResult.outOfMemory, entries: [] };
  }

  return { describe, rgba, png, readPack, module };
}
