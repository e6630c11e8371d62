// Every word the page shows, in Japanese and English, and the one place
// where the core's result codes become words for the user. The English
// reasons are the converter's own (cli/messages.cpp), word for word, so that
// the page and `dravello` tell the same problem alike.
import {
  ArtworkRead, ArtworkRefusal, BmpResult, EncodeResult, PackResult, PackWriteResult, PictureResult,
} from './dravello-core.mjs';

const count = (n, locale) => n.toLocaleString(locale);
const pixelCount = (n) => `${count(n, 'en')} ${n === 1 ? 'pixel' : 'pixels'}`;

// Colours the encoder's warnings name one by one; more are counted only.
const fewColours = 4;

// libpng's words, and the reader's own, that a Japanese page translates.
const pngMessages = {
  'the file ends early': 'ファイルが途中で終わっています',
  'Not enough image data': '画像データが足りません',
  'unexpected layout': '思いがけない並びです',
};

export const texts = {
  ja: {
    title: ['Dravello', 'P/ECE の画像ビューア'],
    lead: 'P/ECE の画像（PGD・PID・PSP）とパック（FPK・PAR・PVA）を、このブラウザーの中だけで開きます。ファイルはどこにも送られません。',
    drop: 'ここにファイルやフォルダーをドロップ（Enter で選択）',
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
    problemsCount: (n) => `開けなかったファイル（${count(n, 'ja')} 個）`,
    empty: 'まだ何も開いていません。',
    loose: 'ファイル',
    galleryHeading: '画像',
    pictures: (n) => `${count(n, 'ja')} 枚`,
    notPictures: (n) => `画像でないエントリ ${count(n, 'ja')} 個`,
    offBySettings: (n) => `設定でオフのアイコン・スプライト ${count(n, 'ja')} 個`,
    switchedOff: (n) => `アイコン・スプライト ${count(n, 'ja')} 個は設定でオフになっています。`,
    showThem: '表示する',
    whichOnes: 'どれか',
    finding: (found) => `フォルダーの中を探しています… ${count(found, 'ja')} 個のファイル`,
    reading: (done, all) => `読み込み中… ${count(done, 'ja')} / ${count(all, 'ja')}`,
    opened: (files, pictures, problems) =>
      `${count(files, 'ja')} 個のファイルを開いています：画像 ${count(pictures, 'ja')} 枚` +
      (problems > 0 ? `、開けなかったもの ${count(problems, 'ja')} 個` : ''),
    alreadyOpen: (n) => `（選んだうち ${count(n, 'ja')} 個はすでに開いていました）`,
    leftOut: (n) => `（フォルダーの画像でもパックでもないファイル ${count(n, 'ja')} 個は除きました）`,
    closedAll: 'すべて閉じました。',
    zoom: '倍率',
    fit: '合わせる',
    previous: '前へ',
    next: '次へ',
    close: '閉じる',
    downloadPng: 'PNG で保存',
    downloadZip: 'すべて ZIP で保存',
    clear: 'すべて閉じる',
    kind: '種類',
    size: 'サイズ',
    depth: '色数',
    mask: 'マスク',
    missing: '欠けたデータ',
    missingValue: (bytes) => `${count(bytes, 'ja')} バイト（0 として表示）`,
    yes: 'あり',
    no: 'なし',
    depthValue: (depth) => (depth === 1 ? '2 階調（1 ビット）' : '4 階調（2 ビット）'),
    kinds: { PGD: 'PGD 画像', PID: 'PID アイコン', PSP: 'PSP スプライト' },
    pictureLabel: (name, width, height, kind) => `${name}、${width} × ${height}、${kind}`,
    view: '拡大表示',
    keys: '← → Home End で画像を移動、Enter で開き、Esc で閉じます。',
    make: 'P/ECE のファイルを作る',
    makeNote: 'PNG・BMP の絵から画像を、ファイルからパックを、このブラウザーの中で作ります。dravello encode・dravello pack と同じバイト列になります。',
    encodeHeading: '絵から画像を作る（dravello encode）',
    encodeNote: 'グレー（R＝G＝B）はいちばん近い 4 階調（白・170・85・黒）に、それ以外の色と半分より透明な画素は透明になります。階調は表示設定の「0～3 を反転表示」に従います（オフなら --no-invert）。',
    chooseArtwork: 'PNG・BMP ファイルを選ぶ…',
    clearArtwork: 'リストを空にする',
    addToPack: '作った画像をパックのリストに加える',
    encodeKind: '種類',
    encodeKinds: { pgd: 'PGD 画像', pid: 'PID アイコン', psp: 'PSP スプライト' },
    encodeKindHints: { pgd: '一辺 32767 画素まで、幅は 8 の倍数', pid: '32 × 32 画素、透明なし', psp: '高さ 8 画素、幅は 8 の倍数' },
    encodeDepth: '色数（PGD）',
    encodeDepths: { 2: '4 階調（2 ビット）', 1: '2 階調（1 ビット）' },
    encodeDepthHints: { 2: '白・170・85・黒', 1: '白と透明が背景、ほかのグレーは前景' },
    encodeMask: 'マスク（2 ビットの PGD）',
    encodeMasks: { auto: '自動', on: '付ける', off: '付けない' },
    encodeMaskHints: { auto: '透明な画素があれば付けます', on: 'いつも付けます', off: '透明な画素は断ります' },
    encodePad: '幅を 8 の倍数に広げる（透明、透明がなければ白の列で）',
    encodeStrict: '4 階調の間のグレーを断る',
    encoding: {
      notArtwork: 'PNG でも BMP でもありません',
      png: (message) => `PNG ファイルが壊れています（${pngMessages[message] ?? message}）`,
      bmp: (why) => `BMP ファイルが壊れているか、対応していない形式です（${why}）`,
      bmpWhy: {
        tooLarge: '大きすぎます', badOffset: '画素の位置が正しくありません', badPalette: '正しくありません',
        badBitCount: '画素のビット数が正しくありません', badMasks: 'ビットフィールドが正しくありません',
        dataShort: '画像データが足りません', other: '知らない形式です',
      },
      beyondSide: (width, height) => `${width} × ${height} 画素あり、P/ECE の形式が持てる一辺 32767 を超えています`,
      transparency: (x, y, icon) => `画素 (${x}, ${y}) が透明です（グレーでない色か、半分より透明）。${icon ? 'PID アイコンには透明がありません' : 'マスクを付けないと透明は持てません'}`,
      greysRefused: (n, x, y) => `${count(n, 'ja')} 個の画素が 4 階調の間のグレーです（最初は (${x}, ${y})）。「4 階調の間のグレーを断る」をオフにすれば、いちばん近い階調になります`,
      greysWarning: (n, x, y) => `注意：${count(n, 'ja')} 個の画素が 4 階調の間のグレーです（最初は (${x}, ${y})）。それぞれいちばん近い階調にしました`,
      notGreyNote: (n, colour) => `注：グレーでない色 ${colour} の画素 ${count(n, 'ja')} 個を透明にしました`,
      notGreyMany: (n, few) => `注意：グレーでない色（${few} 色より多く）の画素 ${count(n, 'ja')} 個を透明にしました`,
      notGreyColours: (n, colours) => `注意：グレーでない ${colours.length} 色の画素 ${count(n, 'ja')} 個を透明にしました：` +
        colours.map(([colour, pixels]) => `${colour} が ${count(pixels, 'ja')} 個`).join('、'),
      mergedGreys: (n) => `注意：薄いグレーと濃いグレーの画素 ${count(n, 'ja')} 個を黒にしました（1 ビットの PGD は白と黒だけです。色数を「4 階調（2 ビット）」にすれば 4 階調のままです）`,
      madePicture: (name, width, height, kind) => `作った画像 ${name}、${width} × ${height}、${kind}`,
      widthNotMultiple: (width) => `幅 ${width} が 8 の倍数ではありません（「幅を 8 の倍数に広げる」で広げられます）`,
      iconSize: (width, height) => `PID アイコンは 32 × 32 画素ですが、この絵は ${width} × ${height} です`,
      spriteHeight: (height) => `PSP スプライトは高さ 8 画素ですが、この絵は ${height} です`,
      transparentPixel: (x, y) => `画素 (${x}, ${y}) が透明です`,
      cannotEncode: (code) => `画像にできません（エラー ${code}）`,
    },
    packHeading: 'パックを作る（dravello pack）',
    choosePackFiles: 'パックに入れるファイルを選ぶ…',
    packMethod: '格納方式',
    packMethods: { auto: '自動（いちばん小さく）', store: '無圧縮', lzss: 'LZSS', zlib: 'zlib' },
    packOutput: 'パックの名前（.par か .fpk）',
    makePack: 'パックを作る',
    clearPack: 'リストを空にする',
    packFilesNone: 'まだファイルを選んでいません。',
    packing: {
      cp932: (name) => `名前「${name}」は P/ECE の文字コード（コードページ 932）で書けません`,
      duplicate: (name, earlier) => `「${name}」という名前のエントリは ${earlier} からすでに入っています`,
      tooLong: (name, bytes) => `名前「${name}」はコードページ 932 で ${bytes} バイトあります。エントリ名は 16 バイトまでです（圧縮するエントリは 15 バイトまで）`,
      tooLongCompressed: (name, bytes) => `名前「${name}」はコードページ 932 で ${bytes} バイトあります。圧縮するエントリの名前は 15 バイトまでです（無圧縮か自動なら 16 バイト）`,
      lastByte: (name) => `名前「${name}」は 16 バイトで、最後のバイトが圧縮方式の印と読まれてしまいます。1 バイト短くしてください`,
      badName: (name) => `名前「${name}」はエントリ名にできません`,
      outOfMemory: 'メモリが足りません',
      tooLarge: 'パックがオフセットの届く 4 GiB を超えてしまいます',
      failed: (code) => `パックにできません（エラー ${code}）`,
      outputName: (output) => `パックの名前は種類を表す .par か .fpk で終わる必要があります（「${output}」は使えません。PVA は読み込みのみです）`,
      outputFolder: (output) => `パックの名前は保存するファイルの名前で、フォルダーは付けられません（「${output}」は使えません）`,
      outputStem: (output) => `パックの名前には .par か .fpk の前に名前が要ります（「${output}」だけでは使えません）`,
      packed: (n, output, size) => `${count(n, 'ja')} 個のエントリを ${output} に入れました（${count(size, 'ja')} バイト）`,
      listed: (name, size) => `${name}（${count(size, 'ja')} バイト）`,
      sameName: (number) => `：${number} 番と同じ名前です。パックに入れられるのは 1 つだけです`,
    },
    language: 'English',
    cannotStart: 'このブラウザーでは Dravello を動かせません。WebAssembly SIMD に対応したブラウザー（Chrome・Edge 91、Firefox 89、Safari 16.4 以降）でお試しください',
    footer: 'Dravello は一度開けばオフラインでも動きます。どの静的ホスティングにもそのまま置けます。',
    reasons: {
      notPicture: 'P/ECE の画像ではありません',
      dataCutShort: '壊れています：画素のデータが途中で切れています',
      stopped: '変換が中断されました',
      cannotConvert: '変換できません',
      notAPack: 'パックではありません',
      brokenPack: '壊れたパックです（エントリ表がファイルに収まりません）',
      tooLarge: '大きすぎます（メモリ不足）',
      cannotRead: '読み込めません',
      cannotReadBecause: (why) => `読み込めません：${why}`,
      unknownMethod: 'このプログラムの知らない方式で圧縮されています',
      brokenEntry: 'パックの中のデータが壊れています',
      entryUnreadable: 'パックから読み出せません',
      noPictures: 'P/ECE の画像が入っていません',
      folderEmpty: '画像ファイル（*.pgd、アイコン対応なら *.pid、スプライト対応なら *.psp）もパックも入っていません（サブフォルダーにも）',
    },
  },
  en: {
    title: ['Dravello', 'a viewer for P/ECE pictures'],
    lead: 'Opens P/ECE pictures (PGD, PID, PSP) and packs (FPK, PAR, PVA) inside this browser. No file leaves your machine.',
    drop: 'Drop files or folders here (or press Enter to choose)',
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
    problemsCount: (n) => `Files that did not open (${count(n, 'en')})`,
    empty: 'Nothing opened yet.',
    loose: 'Files',
    galleryHeading: 'Pictures',
    pictures: (n) => `${count(n, 'en')} ${n === 1 ? 'picture' : 'pictures'}`,
    notPictures: (n) => `${count(n, 'en')} ${n === 1 ? 'entry is' : 'entries are'} not a picture`,
    offBySettings: (n) => `${count(n, 'en')} ${n === 1 ? 'icon or sprite' : 'icons or sprites'} switched off`,
    switchedOff: (n) => `${count(n, 'en')} ${n === 1 ? 'icon or sprite is' : 'icons or sprites are'} switched off in the settings.`,
    showThem: 'Show them',
    whichOnes: 'Which ones',
    finding: (found) => `Looking through the folders… ${count(found, 'en')} ${found === 1 ? 'file' : 'files'} found`,
    reading: (done, all) => `Reading ${count(done, 'en')} of ${count(all, 'en')}…`,
    opened: (files, pictures, problems) =>
      `${count(files, 'en')} ${files === 1 ? 'file' : 'files'} open: ${count(pictures, 'en')} ${pictures === 1 ? 'picture' : 'pictures'}` +
      (problems > 0 ? `, ${count(problems, 'en')} did not open` : ''),
    alreadyOpen: (n) => ` (${count(n, 'en')} of those chosen ${n === 1 ? 'was' : 'were'} open already)`,
    leftOut: (n) => ` (${count(n, 'en')} ${n === 1 ? 'file' : 'files'} of the folders left out: neither pictures nor packs)`,
    closedAll: 'Closed everything.',
    zoom: 'Zoom',
    fit: 'Fit',
    previous: 'Previous',
    next: 'Next',
    close: 'Close',
    downloadPng: 'Download PNG',
    downloadZip: 'Download all as ZIP',
    clear: 'Close all',
    kind: 'Kind',
    size: 'Size',
    depth: 'Depth',
    mask: 'Mask',
    missing: 'Missing data',
    missingValue: (bytes) => `${count(bytes, 'en')} bytes (shown as 0)`,
    yes: 'yes',
    no: 'no',
    depthValue: (depth) => (depth === 1 ? '1 bit (2 levels)' : '2 bits (4 levels)'),
    kinds: { PGD: 'PGD picture', PID: 'PID icon', PSP: 'PSP sprite' },
    pictureLabel: (name, width, height, kind) => `${name}, ${width} × ${height}, ${kind}`,
    view: 'Large view',
    keys: '← → Home End move between pictures, Enter opens one, Esc closes it.',
    make: 'Make P/ECE files',
    makeNote: 'Pictures from PNG or BMP artwork and packs from files, made inside this browser: the same bytes as dravello encode and dravello pack.',
    encodeHeading: 'Pictures from artwork (dravello encode)',
    encodeNote: 'A grey (red = green = blue) becomes the nearest of the four levels (white, 170, 85, black); any other colour, and a pixel less than half opaque, is transparent. The levels follow "Invert levels 0-3" in the settings (--no-invert when it is off).',
    chooseArtwork: 'Choose PNG or BMP files…',
    clearArtwork: 'Empty the list',
    addToPack: 'Add the pictures made to the pack\'s list',
    encodeKind: 'Kind',
    encodeKinds: { pgd: 'PGD picture', pid: 'PID icon', psp: 'PSP sprite' },
    encodeKindHints: { pgd: 'Up to 32,767 pixels a side, the width a multiple of 8.', pid: '32 × 32 pixels, no transparency.', psp: '8 pixels high, the width a multiple of 8.' },
    encodeDepth: 'Depth (PGD)',
    encodeDepths: { 2: '2 bits (4 levels)', 1: '1 bit (2 levels)' },
    encodeDepthHints: { 2: 'White, 170, 85 and black.', 1: 'White and transparent pixels the background, the other greys the foreground.' },
    encodeMask: 'Mask (2-bit PGD)',
    encodeMasks: { auto: 'auto', on: 'on', off: 'off' },
    encodeMaskHints: { auto: 'A mask plane when some pixel is transparent.', on: 'Always a mask plane.', off: 'No mask plane: transparent pixels are refused.' },
    encodePad: 'Widen to a multiple of 8 (transparent, or white, columns)',
    encodeStrict: 'Refuse greys between the four levels',
    encoding: {
      notArtwork: 'not a PNG or BMP file',
      png: (message) => `damaged PNG file (${message})`,
      bmp: (why) => `damaged or unsupported BMP file (${why})`,
      bmpWhy: {
        tooLarge: 'too large', badOffset: 'bad offset', badPalette: 'invalid', badBitCount: 'bad bpp', badMasks: 'bad masks',
        dataShort: 'not enough image data', other: 'unknown image type',
      },
      beyondSide: (width, height) => `the picture is ${width} x ${height} pixels, beyond the 32767 a side that the handheld's formats hold`,
      transparency: (x, y, icon) => `pixel (${x}, ${y}) is transparent (a colour that is not grey, or alpha below half), and ${icon ? 'a PID icon has no transparency' : 'with the mask off there is no mask plane'}`,
      greysRefused: (n, x, y) => `${count(n, 'en')} pixels are greys between the four levels (the first at (${x}, ${y})); without "Refuse greys between the four levels" each is taken to the nearest level`,
      greysWarning: (n, x, y) => `warning: ${count(n, 'en')} pixels are greys between the four levels (the first at (${x}, ${y})), each taken to the nearest`,
      notGreyNote: (n, colour) => `note: ${pixelCount(n)} of ${colour} made transparent (not grey)`,
      notGreyMany: (n, few) => `warning: ${pixelCount(n)} of more than ${few} colours made transparent (not grey)`,
      notGreyColours: (n, colours) => `warning: ${pixelCount(n)} of ${colours.length} colours made transparent (not grey): ` +
        colours.map(([colour, pixels]) => `${count(pixels, 'en')} of ${colour}`).join(', '),
      mergedGreys: (n) => `warning: ${pixelCount(n)} of light and dark grey made black (a 1-bit PGD has only white and black; "2 bits (4 levels)" keeps four levels)`,
      madePicture: (name, width, height, kind) => `${name} as made, ${width} × ${height}, ${kind}`,
      widthNotMultiple: (width) => `the width ${width} is not a multiple of 8 ("Widen to a multiple of 8" widens it)`,
      iconSize: (width, height) => `a PID icon is 32 x 32 pixels, this picture is ${width} x ${height}`,
      spriteHeight: (height) => `a PSP sprite is 8 pixels high, this picture is ${height}`,
      transparentPixel: (x, y) => `pixel (${x}, ${y}) is transparent`,
      cannotEncode: (code) => `cannot be encoded (error ${code})`,
    },
    packHeading: 'A pack (dravello pack)',
    choosePackFiles: 'Choose files to pack…',
    packMethod: 'Method',
    packMethods: { auto: 'auto (the smallest)', store: 'store', lzss: 'LZSS', zlib: 'zlib' },
    packOutput: 'The pack\'s name (.par or .fpk)',
    makePack: 'Make the pack',
    clearPack: 'Empty the list',
    packFilesNone: 'No files chosen yet.',
    packing: {
      cp932: (name) => `the name '${name}' cannot be written in code page 932, the handheld's`,
      duplicate: (name, earlier) => `an entry named '${name}' is already packed from ${earlier}`,
      tooLong: (name, bytes) => `the name '${name}' takes ${bytes} bytes in code page 932; an entry name holds at most 16 (15 for a compressed entry)`,
      tooLongCompressed: (name, bytes) => `the name '${name}' takes ${bytes} bytes in code page 932; a compressed entry's name holds at most 15 (16 stored, with --method store or auto)`,
      lastByte: (name) => `the name '${name}' takes 16 bytes and ends in a byte that readers take for a method; shorten it by one`,
      badName: (name) => `the name '${name}' cannot be written as an entry name`,
      outOfMemory: 'out of memory',
      tooLarge: 'the pack would be larger than the 4 GiB its offsets reach',
      failed: (code) => `cannot be packed (error ${code})`,
      outputName: (output) => `the pack's name must end in .par or .fpk, which tells its kind, not '${output}' (PVA packs are read only)`,
      outputFolder: (output) => `the pack's name is the name of the file saved, without folders, not '${output}'`,
      outputStem: (output) => `the pack's name needs a name before its .par or .fpk, not '${output}' alone`,
      packed: (n, output, size) => `${count(n, 'en')} ${n === 1 ? 'entry' : 'entries'} packed into ${output} (${count(size, 'en')} bytes)`,
      listed: (name, size) => `${name} (${count(size, 'en')} ${size === 1 ? 'byte' : 'bytes'})`,
      sameName: (number) => `, the same name as no. ${number}: only one can be packed`,
    },
    language: '日本語',
    cannotStart: 'Dravello cannot run in this browser. It needs WebAssembly SIMD (Chrome and Edge 91, Firefox 89, Safari 16.4 or later)',
    footer: 'Once opened, Dravello works offline, and from any static host.',
    reasons: {
      notPicture: 'not a P/ECE picture',
      dataCutShort: 'damaged: the pixel data is cut short',
      stopped: 'conversion stopped',
      cannotConvert: 'cannot be converted',
      notAPack: 'not a pack',
      brokenPack: 'broken pack: its entry table does not fit the file',
      tooLarge: 'too large: out of memory',
      cannotRead: 'cannot be read',
      cannotReadBecause: (why) => `cannot be read: ${why}`,
      unknownMethod: 'packed with a method this program does not know',
      brokenEntry: 'broken data in the pack',
      entryUnreadable: 'cannot be read from the pack',
      noPictures: 'holds no P/ECE pictures',
      folderEmpty: 'holds no picture files (*.pgd; *.pid with --icons, *.psp with --sprites) or packs, nor do its sub-folders',
    },
  },
};

// Why a file or an entry is no picture to show (a PictureResult).
export function pictureFailure(result) {
  switch (result) {
    case PictureResult.stopped:
      return 'stopped';
    case PictureResult.badRows:
    case PictureResult.pngFailed:
      return 'cannotConvert';
    case PictureResult.dataCutShort:
      return 'dataCutShort';
    default:
      return 'notPicture';
  }
}

// Why a file that starts like a pack is no readable pack.
export function packFailure(result) {
  switch (result) {
    case PackResult.notAPack:
      return 'notAPack';
    case PackResult.broken:
      return 'brokenPack';
    case PackResult.outOfMemory:
      return 'tooLarge';
    default:
      return 'cannotRead';
  }
}

// Why one entry of a pack cannot be had.
export function entryFailure(result) {
  switch (result) {
    case PackResult.unknownMethod:
      return 'unknownMethod';
    case PackResult.broken:
      return 'brokenEntry';
    case PackResult.outOfMemory:
      return 'tooLarge';
    default:
      return 'entryUnreadable';
  }
}

// Why a name cannot be an entry's (a PackWriteResult of the name check), as
// the converter words it: `name` as the user gave it, `bytes` its length in
// code page 932.
export function packNameFailure(words, result, name, bytes) {
  switch (result) {
    case PackWriteResult.nameTooLong:
      return bytes > 16 ? words.packing.tooLong(name, bytes) : words.packing.tooLongCompressed(name, bytes);
    case PackWriteResult.nameLastByte:
      return words.packing.lastByte(name);
    default:
      return words.packing.badName(name);
  }
}

// Why a pack cannot be written (a PackWriteResult of the writer).
export function packWriteFailure(words, result) {
  switch (result) {
    case PackWriteResult.outOfMemory:
      return words.packing.outOfMemory;
    case PackWriteResult.tooLarge:
      return words.packing.tooLarge;
    default:
      return words.packing.failed(result);
  }
}

// Why artwork was not made into a picture ({ fields, pngMessage } of the
// module), as the converter words it; null when it was.
export function artworkFailure(words, { fields, pngMessage }) {
  const said = words.encoding;
  switch (fields.read) {
    case ArtworkRead.read:
      break;
    case ArtworkRead.pngFailed:
      return said.png(pngMessage);
    case ArtworkRead.pngDataShort:
      return said.png('Not enough image data');
    case ArtworkRead.bmpFailed:
      return said.bmp(said.bmpWhy[bmpWhy(fields.bmpResult)]);
    case ArtworkRead.sideTooLarge:
      return said.beyondSide(fields.width, fields.height);
    case ArtworkRead.tooManyPixels:
    case ArtworkRead.outOfMemory:
      return words.reasons.tooLarge;
    default:
      return said.notArtwork;
  }
  switch (fields.refusal) {
    case ArtworkRefusal.none:
      return null;
    case ArtworkRefusal.transparency:
      return said.transparency(fields.x, fields.y, fields.kind === 1);
    case ArtworkRefusal.greys:
      return said.greysRefused(fields.greys, fields.x, fields.y);
    default:
      break;
  }
  switch (fields.encodeResult) {
    case EncodeResult.widthNotMultiple:
      return said.widthNotMultiple(fields.width);
    case EncodeResult.wrongIconSize:
      return said.iconSize(fields.width, fields.height);
    case EncodeResult.wrongSpriteHeight:
      return said.spriteHeight(fields.height);
    case EncodeResult.tooLarge:
      return said.beyondSide(fields.width, fields.height);
    case EncodeResult.transparentPixel:
      return said.transparentPixel(fields.x, fields.y);
    default:
      return said.cannotEncode(fields.encodeResult);
  }
}

// What the encoder says of artwork it made into a picture (the fields of
// the module), in the converter's order: the pixels made transparent for
// their colour, the greys a 1-bit picture made black, the greys between the
// levels.
export function artworkNotices(words, fields) {
  const said = words.encoding;
  const notices = [];
  if (fields.notGrey > 0) {
    const colours = [];
    for (let index = 1; index <= Math.min(fields.notGreyColours, fewColours); ++index) {
      colours.push([`#${(fields[`colour${index}`] & 0xffffff).toString(16).padStart(6, '0')}`, fields[`colour${index}Pixels`]]);
    }
    if (fields.notGreyColours === 1) notices.push(said.notGreyNote(fields.notGrey, colours[0][0]));
    else if (fields.notGreyColours > fewColours) notices.push(said.notGreyMany(fields.notGrey, fewColours));
    else notices.push(said.notGreyColours(fields.notGrey, colours));
  }
  if (fields.mergedGreys > 0) notices.push(said.mergedGreys(fields.mergedGreys));
  if (fields.greys > 0) notices.push(said.greysWarning(fields.greys, fields.greysX, fields.greysY));
  return notices;
}

function bmpWhy(result) {
  switch (result) {
    case BmpResult.tooLarge:
      return 'tooLarge';
    case BmpResult.badOffset:
      return 'badOffset';
    case BmpResult.badPalette:
      return 'badPalette';
    case BmpResult.badBitCount:
      return 'badBitCount';
    case BmpResult.badMasks:
      return 'badMasks';
    case BmpResult.dataShort:
      return 'dataShort';
    default:
      return 'other';
  }
}

// A problem's reason in words: `reason` is a key of `words.reasons`, or
// [key, argument] for one that takes an argument.
export function reasonText(words, reason) {
  if (Array.isArray(reason)) return words.reasons[reason[0]](reason[1]);
  return words.reasons[reason];
}
