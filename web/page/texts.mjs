// Every word the page shows, in Japanese and English, and the one place
// where the core's result codes become words for the user.
import { PackResult, PictureResult } from './dravello-core.mjs';

export const texts = {
  ja: {
    title: 'Dravello — P/ECE の画像ビューア',
    lead: 'P/ECE の画像（PGD・PID・PSP）とパック（FPK・PAR・PVA）を、このブラウザーの中だけで開きます。ファイルはどこにも送られません。',
    drop: 'ここにファイルやフォルダーをドロップ',
    chooseFiles: 'ファイルを選ぶ…',
    chooseFolder: 'フォルダーを選ぶ…',
    settings: '表示設定',
    invert: '0～3 を反転表示',
    transparent: '透明色',
    icons: 'アイコン（PID）ファイル対応',
    sprites: 'スプライト（PSP）ファイル対応',
    checkerboard: '透明部分を市松模様で表示',
    settingsNote: 'PID と PSP にはフォーマットの識別情報が無いため、既定ではオフです。設定はこのブラウザーに保存され、アドレスにも付くのでリンクで共有できます。',
    problems: '開けなかったファイル',
    empty: 'まだ何も開いていません。',
    loose: 'ファイル',
    packEntries: (count) => `${count} 枚`,
    notPictures: (count) => `画像でないエントリ ${count} 個`,
    offBySettings: (count) => `設定でオフのアイコン・スプライト ${count} 個`,
    zoom: '倍率',
    fit: '合わせる',
    previous: '前へ',
    next: '次へ',
    downloadPng: 'PNG で保存',
    downloadZip: 'すべて ZIP で保存',
    clear: 'すべて閉じる',
    kind: '種類',
    size: 'サイズ',
    depth: '色数',
    mask: 'マスク',
    yes: 'あり',
    no: 'なし',
    depthValue: (depth) => (depth === 1 ? '2 階調（1 ビット）' : '4 階調（2 ビット）'),
    kinds: { PGD: 'PGD 画像', PID: 'PID アイコン', PSP: 'PSP スプライト' },
    keys: '← → キーで画像を移動できます。',
    language: 'English',
    cannotStart: 'このブラウザーでは Dravello を動かせません。WebAssembly SIMD に対応したブラウザー（Chrome・Edge 91、Firefox 89、Safari 16.4 以降）でお試しください',
    footer: 'Dravello はオフラインでも動きます。どの静的ホスティングにもそのまま置けます。',
    reasons: {
      notRecognised: 'P/ECE の画像でもパックでもありません',
      iconOff: 'PID アイコンのようです（設定で「アイコン（PID）ファイル対応」をオンにすると開けます）',
      spriteOff: 'PSP スプライトのようです（設定で「スプライト（PSP）ファイル対応」をオンにすると開けます）',
      sizeMismatch: '壊れています（ヘッダーのサイズが実際のファイルサイズと合いません）',
      missing: (bytes) => `壊れています（画像データが ${bytes.toLocaleString('ja-JP')} バイト足りません）`,
      empty: '画素がひとつもありません',
      packBroken: 'パックが壊れています',
      packUnknownMethod: '知らない圧縮方式のエントリです',
      entryBroken: '壊れています（展開できません）',
      outOfMemory: '大きすぎて開けません（メモリ不足）',
      cannotRead: '読み込めませんでした',
      failed: (code) => `開けませんでした（コード ${code}）`,
    },
  },
  en: {
    title: 'Dravello — a viewer for P/ECE pictures',
    lead: 'Opens P/ECE pictures (PGD, PID, PSP) and packs (FPK, PAR, PVA) inside this browser. No file leaves your machine.',
    drop: 'Drop files or folders here',
    chooseFiles: 'Choose files…',
    chooseFolder: 'Choose a folder…',
    settings: 'Settings',
    invert: 'Invert levels 0-3',
    transparent: 'Transparent colour',
    icons: 'Open icons (PID)',
    sprites: 'Open sprites (PSP)',
    checkerboard: 'Show transparent pixels on a checkerboard',
    settingsNote: 'PID and PSP files carry no mark of their format, so they are off by default. The settings are kept in this browser and in the address, so a link carries them.',
    problems: 'Files that did not open',
    empty: 'Nothing opened yet.',
    loose: 'Files',
    packEntries: (count) => `${count} ${count === 1 ? 'picture' : 'pictures'}`,
    notPictures: (count) => `${count} ${count === 1 ? 'entry is' : 'entries are'} not a picture`,
    offBySettings: (count) => `${count} ${count === 1 ? 'icon or sprite' : 'icons or sprites'} left out by the settings`,
    zoom: 'Zoom',
    fit: 'Fit',
    previous: 'Previous',
    next: 'Next',
    downloadPng: 'Download PNG',
    downloadZip: 'Download all as ZIP',
    clear: 'Close all',
    kind: 'Kind',
    size: 'Size',
    depth: 'Depth',
    mask: 'Mask',
    yes: 'yes',
    no: 'no',
    depthValue: (depth) => (depth === 1 ? '1 bit (2 levels)' : '2 bits (4 levels)'),
    kinds: { PGD: 'PGD picture', PID: 'PID icon', PSP: 'PSP sprite' },
    keys: 'The arrow keys move between pictures.',
    language: '日本語',
    cannotStart: 'Dravello cannot run in this browser. It needs WebAssembly SIMD (Chrome and Edge 91, Firefox 89, Safari 16.4 or later)',
    footer: 'Dravello works offline and from any static host.',
    reasons: {
      notRecognised: 'not a P/ECE picture or pack',
      iconOff: 'looks like a PID icon (switch on "Open icons (PID)" to see it)',
      spriteOff: 'looks like a PSP sprite (switch on "Open sprites (PSP)" to see it)',
      sizeMismatch: 'damaged, the size in its header does not match',
      missing: (bytes) => `damaged, ${bytes.toLocaleString('en')} bytes of its pixel data are missing`,
      empty: 'holds no pixel at all',
      packBroken: 'damaged pack',
      packUnknownMethod: 'packed in a way Dravello does not know',
      entryBroken: 'damaged, it cannot be unpacked',
      outOfMemory: 'too large to open (out of memory)',
      cannotRead: 'could not be read',
      failed: (code) => `could not be opened (code ${code})`,
    },
  },
};

// Why a picture did not open, in words: `description` from the module, and
// `hint` the kind it would be with icons and sprites on, if any.
export function pictureReason(words, description, hint) {
  if (description.result === PictureResult.ok && description.missingBytes > 0) {
    return words.reasons.missing(description.missingBytes);
  }
  switch (description.result) {
    case PictureResult.notRecognised:
      if (hint === 'PID') return words.reasons.iconOff;
      if (hint === 'PSP') return words.reasons.spriteOff;
      return words.reasons.notRecognised;
    case PictureResult.sizeMismatch:
      return words.reasons.sizeMismatch;
    case PictureResult.empty:
      return words.reasons.empty;
    default:
      return words.reasons.failed(description.result);
  }
}

// Why a pack, or one of its entries, did not open.
export function packReason(words, result, ofEntry) {
  switch (result) {
    case PackResult.broken:
      return ofEntry ? words.reasons.entryBroken : words.reasons.packBroken;
    case PackResult.unknownMethod:
      return words.reasons.packUnknownMethod;
    case PackResult.notAPack:
      return words.reasons.notRecognised;
    case PackResult.outOfMemory:
      return words.reasons.outOfMemory;
    case PackResult.cannotRead:
      return words.reasons.cannotRead;
    default:
      return words.reasons.failed(result);
  }
}
