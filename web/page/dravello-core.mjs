// The page's side of the WebAssembly module. Each file's bytes are copied
// into the module's memory once and stay there while the file is open (a
// "held" block: { at, size, owned }); a pack's stored entries are read where
// they lie in it, and the others decoded once into blocks of their own. A
// picture is described once, the description kept in the module's memory
// too, and converted each time it is drawn, straight from those blocks.
import createDravello from './dravello.mjs';

// The core's result codes (formats/picture_decoder.h, packs/pack_reader.h),
// and one of the bindings' own (web/dravello_web.h).
export const PictureResult = { ok: 0, notRecognised: 1, sizeMismatch: 2, empty: 3, stopped: 4, badRows: 5, pngFailed: 100, dataCutShort: 102 };
export const PackResult = {
  ok: 0, notAPack: 1, broken: 2, unknownMethod: 3, cannotRead: 4, outOfMemory: 5, stopped: 6, blockTooSmall: 7,
  noSuchEntry: 101,
};
export const Kinds = ['PGD', 'PID', 'PSP'];
// The pack writer's results (packs/pack_writer.h), and its choices of how
// each entry is stored, by the converter's names for them.
export const PackWriteResult = {
  ok: 0, outOfMemory: 1, tooLarge: 2, nameEmpty: 3, nameTooLong: 4, nameLastByte: 5, nameBadBytes: 6, badKind: 7,
  bufferTooSmall: 8, failed: 9,
};
export const packChoices = { auto: 0, store: 1, lzss: 2, zlib: 3 };

// What making a picture of artwork comes to (artwork/artwork_reader.h,
// artwork/artwork_encoder.h, formats/picture_encoder.h,
// artwork/bmp_reader.h), and encode's choices as the module takes them.
export const ArtworkRead = { read: 0, notPngOrBmp: 1, pngFailed: 2, pngDataShort: 3, bmpFailed: 4, sideTooLarge: 5, tooManyPixels: 6, outOfMemory: 7 };
export const ArtworkRefusal = { none: 0, transparency: 1, greys: 2, shape: 3 };
export const EncodeResult = {
  ok: 0, badShape: 1, widthNotMultiple: 2, wrongIconSize: 3, wrongSpriteHeight: 4, tooLarge: 5, transparentPixel: 6, badLevel: 7,
  bufferTooSmall: 8,
};
export const BmpResult = {
  ok: 0, badHeader: 1, unknownHeader: 2, runLengths: 3, compressed: 4, sideTooLarge: 5, tooLarge: 6, badOffset: 7,
  badPalette: 8, badBitCount: 9, badMasks: 10, dataShort: 11,
};
export const encodeKinds = { pgd: 0, pid: 1, psp: 2 };
export const masks = { auto: 0, on: 1, off: 2 };
const encodeFlags = { invert: 4, pad: 16, strict: 32 };
// notGrey: pixels made transparent because their colour is not grey;
// notGreyColours: how many colours (5: more than 4); colourN, colourNPixels:
// up to 4 of them (0xRRGGBB), most pixels first; mergedGreys: at 1-bit
// depth, the light and dark grey pixels made black.
const artworkFields = ['read', 'bmpResult', 'refusal', 'encodeResult', 'kind', 'width', 'height', 'x', 'y', 'greys', 'greysX', 'greysY',
  'notGrey', 'notGreyColours', 'colour1', 'colour1Pixels', 'colour2', 'colour2Pixels', 'colour3', 'colour3Pixels',
  'colour4', 'colour4Pixels', 'mergedGreys'];

// The largest picture the page draws: its RGBA and a canvas of its size
// must fit in a browser's memory. A larger one is "too large".
export const largestPixels = 1 << 26;
// The largest file of such a picture, a masked 2-bit PGD: a pack entry that
// must be decoded into room of its own is not decoded when it declares
// more, as it could be no picture the page shows ("too large" then).
export const largestPictureFile = 20 + largestPixels * 3 / 8;

// What a host hands over of a file to tell a pack, and what a folder's
// listing reads of each file that has no picture's extension.
export const headBytes = 2048;

const kFieldCount = 8;
const kNameBytes = 48;
const flagBits = { icons: 1, sprites: 2, invert: 4, transparentAlpha: 8 };
// Recognition is asked once with icons and sprites on; the settings decide
// afterwards which kinds are shown. An icon is 256 bytes and a sprite a
// multiple of 24, so neither stands in the other's way, and a PGD is
// tested first either way.
const everyKind = flagBits.icons | flagBits.sprites;

// The settings of the page as the module's flags and colour. The core takes
// blue in bits 0-7, green 8-15, red 16-23: the order of the RRGGBB the page
// writes.
function drawingArguments(settings) {
  let flags = 0;
  if (settings.invert) flags |= flagBits.invert;
  if (settings.checkerboard) flags |= flagBits.transparentAlpha;
  return [flags, parseInt(settings.transparent, 16) >>> 0];
}

// Loads the module; in node, `options.wasmBinary` hands over the .wasm's bytes.
export async function loadDravello(options = {}) {
  const module = await createDravello(options);
  const shiftJis = new TextDecoder('shift_jis');
  // Scratch space for the calls' small outputs and for a file's head, taken
  // once.
  const scratch = module._DravelloAlloc(64 + kNameBytes);
  const descriptionSize = module._DravelloDescriptionSize();
  const headAt = module._DravelloAlloc(headBytes);
  // The RGBA block, grown to the largest picture drawn.
  let rgbaAt = 0;
  let rgbaSize = 0;

  // The memory's views are made anew after each call that may grow it.
  const u8 = () => module.HEAPU8;
  const u32 = (at) => module.HEAPU32[at >> 2];

  // Copies `bytes` into the module's memory: a held block, or null when the
  // memory is full.
  function hold(bytes) {
    const at = module._DravelloAlloc(Math.max(bytes.length, 1));
    if (at === 0) return null;
    u8().set(bytes, at);
    return { at, size: bytes.length, owned: true };
  }

  // Frees a held block (one that lies in another, a stored entry in its
  // pack, goes with that one) or a description.
  function release(held) {
    if (held && held.owned && held.at !== 0) module._DravelloFree(held.at);
    if (held) held.at = 0;
  }

  function startsLikePack(held) {
    return module._DravelloStartsLikePack(held.at, held.size) === 1;
  }

  // Whether a file of `fileSize` bytes that starts with `head` is a pack
  // as far as its first headBytes show.
  function looksLikePack(head, fileSize) {
    const shown = head.subarray(0, headBytes);
    u8().set(shown, headAt);
    return module._DravelloLooksLikePack(headAt, shown.length, fileSize) === 1;
  }

  // What the held bytes are, with every kind recognised: the fields the
  // page reads, and the description in the module's memory (`block`, freed
  // with release) that drawing takes.
  function describe(held) {
    const at = module._DravelloAlloc(descriptionSize);
    if (at === 0) return { result: PictureResult.badRows, missingBytes: 0, block: null };
    module._DravelloDescribe(held.at, held.size, everyKind, at, scratch);
    const f = module.HEAP32.subarray(scratch >> 2, (scratch >> 2) + kFieldCount);
    return {
      result: f[0], kind: Kinds[f[1]], depth: f[2], masked: f[3] === 1,
      width: f[4], height: f[5], usedEntries: f[6], missingBytes: f[7], block: { at, owned: true },
    };
  }

  // The picture's pixels as RGBA rows from the top, for ImageData: a view
  // into the module's memory, good until the next call. Null when the
  // memory is full or the picture cannot be converted.
  function rgba(held, description, settings) {
    const size = 4 * description.width * description.height;
    if (size > rgbaSize) {
      module._DravelloFree(rgbaAt);
      rgbaSize = 0;
      rgbaAt = module._DravelloAlloc(size);
      if (rgbaAt === 0) return null;
      rgbaSize = size;
    }
    const result = module._DravelloConvertRgba(description.block.at, held.at, held.size, ...drawingArguments(settings), rgbaAt);
    if (result !== PictureResult.ok) return null;
    return new Uint8ClampedArray(u8().buffer, rgbaAt, size);
  }

  // The converter's PNG file of the described picture, or null.
  function png(held, description, settings) {
    const result = module._DravelloEncodePng(description.block.at, held.at, held.size, ...drawingArguments(settings), scratch, scratch + 4);
    if (result !== PictureResult.ok) return null;
    const at = u32(scratch);
    const file = u8().slice(at, at + u32(scratch + 4));
    module._DravelloFree(at);
    return file;
  }

  // A held pack's entries: { result, entries: [{ name, result, held }] },
  // `name` the entry's name made safe as a file name, `held` its original
  // bytes when `result` is ok (a stored entry's within the pack's block).
  // Each entry's room is asked first: one that would take more than the
  // largest picture file the page shows is "out of memory" before any room
  // is taken.
  function readPack(held) {
    const result = module._DravelloPackOpen(held.at, held.size, scratch);
    if (result !== PackResult.ok) return { result, entries: [] };
    const table = u32(scratch);
    const entries = [];
    const nameAt = scratch + 8;
    try {
      const count = module._DravelloPackCount(table);
      for (let index = 0; index < count; ++index) {
        module._DravelloPackEntryName(table, index, nameAt);
        const nameBytes = u8().subarray(nameAt, nameAt + kNameBytes);
        const name = shiftJis.decode(nameBytes.subarray(0, nameBytes.indexOf(0)));
        let result = module._DravelloPackEntryRoom(held.at, held.size, table, index, scratch);
        if (result === PackResult.ok && u32(scratch) > largestPictureFile) result = PackResult.outOfMemory;
        if (result === PackResult.ok) result = module._DravelloPackEntry(held.at, held.size, table, index, scratch, scratch + 4, scratch + 8);
        const entry = result === PackResult.ok ? { at: u32(scratch), size: u32(scratch + 4), owned: u32(scratch + 8) === 1 } : null;
        entries.push({ name, result, held: entry });
      }
    } finally {
      module._DravelloPackClose(table);
    }
    return { result: PackResult.ok, entries };
  }

  // Whether `name` (code page 932 bytes) can name an entry stored by
  // `choice` (packChoices): 0, or the pack writer's fault (PackWriteResult).
  function checkPackName(name, choice) {
    const at = module._DravelloAlloc(Math.max(name.length, 1));
    if (at === 0) return PackWriteResult.outOfMemory;
    u8().set(name, at);
    const result = module._DravelloCheckPackName(at, name.length, choice);
    module._DravelloFree(at);
    return result;
  }

  // Writes the held files [{ name: code page 932 bytes, held }] into one
  // pack of `kind` ('fpk' or 'par'), each entry stored by `choice`:
  // { result, failed, bytes }, `failed` the file the writer failed on or -1
  // for the pack as a whole.
  function writePack(kind, choice, files) {
    const fileSize = 16;
    const table = module._DravelloAlloc(Math.max(files.length, 1) * fileSize);
    const names = files.map((file) => hold(file.name));
    let result = PackWriteResult.outOfMemory;
    let failed = -1;
    let bytes = null;
    if (table !== 0 && names.every(Boolean)) {
      files.forEach((file, index) => {
        module.HEAPU32.set([names[index].at, names[index].size, file.held.at, file.held.size], (table + index * fileSize) >> 2);
      });
      result = module._DravelloWritePack(kind === 'par' ? 1 : 0, choice, files.length, table, scratch, scratch + 4, scratch + 8);
      failed = module.HEAP32[(scratch + 8) >> 2];
      if (result === PackWriteResult.ok) {
        const at = u32(scratch);
        bytes = u8().slice(at, at + u32(scratch + 4));
        module._DravelloFree(at);
      }
    }
    for (const name of names) release(name);
    module._DravelloFree(table);
    return { result, failed, bytes };
  }

  // Makes the held artwork into the picture `choices` ask for ({ kind,
  // depth, mask, pad, strict, invert }, by the converter's names): { fields,
  // pngMessage, bytes }, `bytes` the file or null, `fields` what it came to
  // (artworkFields).
  function encodeArtwork(held, choices) {
    const fieldsAt = module._DravelloAlloc(4 * artworkFields.length + 160 + 8);
    if (fieldsAt === 0) return { fields: { read: ArtworkRead.outOfMemory }, pngMessage: '', bytes: null };
    const messageAt = fieldsAt + 4 * artworkFields.length;
    const outAt = messageAt + 160;
    let flags = 0;
    for (const name of ['invert', 'pad', 'strict']) if (choices[name]) flags |= encodeFlags[name];
    const result = module._DravelloEncodeArtwork(held.at, held.size, encodeKinds[choices.kind], Number(choices.depth),
      masks[choices.mask], flags, largestPixels, fieldsAt, messageAt, outAt, outAt + 4);
    const values = module.HEAP32.subarray(fieldsAt >> 2, (fieldsAt >> 2) + artworkFields.length);
    const fields = Object.fromEntries(artworkFields.map((name, index) => [name, values[index]]));
    const message = u8().subarray(messageAt, messageAt + 160);
    const pngMessage = new TextDecoder().decode(message.subarray(0, Math.max(message.indexOf(0), 0)));
    let bytes = null;
    if (result === 0) {
      const at = u32(outAt);
      bytes = u8().slice(at, at + u32(outAt + 4));
      module._DravelloFree(at);
    } else if (fields.read === 0 && fields.refusal === 0) {
      fields.read = ArtworkRead.outOfMemory;
    }
    module._DravelloFree(fieldsAt);
    return { fields, pngMessage, bytes };
  }

  // The held bytes as a new array (for a test, or a download of the bytes).
  function bytesOf(held) {
    return u8().slice(held.at, held.at + held.size);
  }

  return {
    hold, release, startsLikePack, looksLikePack, describe, rgba, png, readPack, checkPackName, writePack, encodeArtwork,
    bytesOf, module,
  };
}
