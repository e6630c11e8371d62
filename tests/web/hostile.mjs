// Small files the tests make for themselves: pictures whose pixel data are
// mostly missing and packs whose entries claim more than a picture, which the
// page must refuse before it takes room for them.

// The 20-byte PGD of a fuzzing run: 32760 x 32767, 2 bits and a mask, and
// no pixel data at all.
export const hostilePgd = Buffer.from('504d4250140000000201f87fff7f010101000000', 'hex');

// A PGD header of `depth` bits (no mask) and `width` x `height` pixels over
// the first `present` bytes of its pixel data (zeros), its size field the
// file's true size.
export function pgdWithData(depth, width, height, present) {
  const file = Buffer.alloc(20 + present);
  file.write('PMBP', 0, 'latin1');
  file.writeUInt32LE(file.length, 4);
  file[8] = depth;
  file.writeUInt16LE(width, 10);
  file.writeUInt16LE(height, 12);
  file.writeUInt32LE(1, 16);
  return file;
}

// A pack of `magic` ('KAPF' an FPK, 'CRAP' a PAR) holding `entries`
// ([{ name, method, data }], `method` the name's byte 15: 0 stored, 0xC0
// zlib, 0x80 LZSS; `data` as stored, a compressed entry's size word first).
export function packOf(magic, entries) {
  const tableEnd = 8 + 24 * entries.length;
  const head = Buffer.alloc(tableEnd);
  head.write(magic, 0, 'latin1');
  head.writeUInt32LE(entries.length, 4);
  let offset = tableEnd;
  entries.forEach(({ name, method, data }, index) => {
    const record = 8 + 24 * index;
    head.write(name, record, 'latin1');
    if (method !== 0) head[record + 15] = method;
    head.writeUInt32LE(offset, record + 16);
    head.writeUInt32LE(data.length, record + 20);
    offset += data.length;
  });
  return Buffer.concat([head, ...entries.map((entry) => entry.data)]);
}

// A zlib entry's stored bytes that declare `original` bytes: its size word,
// and stream bytes enough for zlib to make that many (zeros, never decoded).
export function claimingEntry(original) {
  const data = Buffer.alloc(4 + Math.ceil(original / 1032));
  data.writeUInt32LE(original, 0);
  return data;
}
