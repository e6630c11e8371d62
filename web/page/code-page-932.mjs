// File names as the handheld reads them: code page 932 (Shift_JIS as
// Windows writes it). Browsers decode it but do not encode it, so the table
// is made from the browser's own decoder, once, when it is first wanted: each
// character takes the first code that decodes to it, as Windows writes it
// (the NEC-selected rows 0xED and 0xEE, which repeat IBM's, are never
// written). Nine characters more take the code of their look-alike, as the
// converter's iconv writes them. Any other character without a code is
// refused, not replaced.

let table = null;

function makeTable() {
  const decoder = new TextDecoder('shift_jis', { fatal: true });
  const codes = new Map();
  const pair = new Uint8Array(2);
  for (let lead = 0x81; lead <= 0xfc; ++lead) {
    if ((lead > 0x9f && lead < 0xe0) || lead === 0xed || lead === 0xee) continue;
    for (let trail = 0x40; trail <= 0xfc; ++trail) {
      if (trail === 0x7f) continue;
      pair[0] = lead;
      pair[1] = trail;
      let text;
      try {
        text = decoder.decode(pair);
      } catch {
        continue;
      }
      if (text.length === 1 && !codes.has(text)) codes.set(text, [lead, trail]);
    }
  }
  // Half-width katakana, one byte each.
  for (let code = 0xa1; code <= 0xdf; ++code) codes.set(String.fromCharCode(0xff61 + code - 0xa1), [code]);
  const lookAlikes = [
    ['\u00a2', [0x81, 0x91]], ['\u00a3', [0x81, 0x92]], ['\u00a5', [0x5c]], ['\u00ac', [0x81, 0xca]],
    ['\u2014', [0x81, 0x5c]], ['\u2016', [0x81, 0x61]], ['\u203e', [0x7e]], ['\u2212', [0x81, 0x7c]],
    ['\u301c', [0x81, 0x60]],
  ];
  for (const [character, code] of lookAlikes) codes.set(character, code);
  return codes;
}

// The code page 932 bytes of `name`, or null when a character has no code.
// A name refused for its combining marks is tried once more composed: a
// file system that decomposes names hands "が" over as "か" and a mark.
export function codePage932(name) {
  return encoded(name) ?? (/\p{M}/u.test(name) ? encoded(name.normalize('NFC')) : null);
}

function encoded(name) {
  const bytes = [];
  for (const character of name) {
    const unit = character.codePointAt(0);
    if (unit < 0x80) {
      bytes.push(unit);
      continue;
    }
    table ??= makeTable();
    const code = table.get(character);
    if (!code) return null;
    bytes.push(...code);
  }
  return Uint8Array.from(bytes);
}
