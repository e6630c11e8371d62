// The way back, in the page: PNG and BMP artwork made into the handheld's
// pictures (as `dravello encode` makes them) and files made into a pack (as
// `dravello pack` makes one), by the same C++ in the module. Each result is
// offered as a link that downloads it under the converter's name for it.
import { codePage932 } from './code-page-932.mjs';
import { packChoices, PackWriteResult } from './dravello-core.mjs';
import { baseName, makeDistinct, stem } from './names.mjs';
import { forEachInTurn, readBytes } from './reading.mjs';
import { fittedSize, leastThumbHeight, thumbHeight, thumbWidth } from './gallery.mjs';
import { artworkFailure, artworkNotices, packNameFailure, packWriteFailure, reasonText } from './texts.mjs';

const $ = (id) => document.getElementById(id);

// A link that downloads `bytes` as `name`; the address it holds lives as
// long as the page or until the result it shows is replaced.
function downloadLink(bytes, name, type = 'application/octet-stream') {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.textContent = name;
  return link;
}

function forget(container) {
  for (const link of container.querySelectorAll('a[download]')) URL.revokeObjectURL(link.href);
  container.replaceChildren();
}

function line(className, ...parts) {
  const paragraph = document.createElement('p');
  paragraph.className = className;
  paragraph.append(...parts);
  return paragraph;
}

// The files the user chose, read once and held in the module's memory:
// [{ name, size, held | null, readFailure }], in the order chosen.
async function readChosen(dravello, files, words) {
  const read = files.map((file) => ({ name: file.name, size: file.size, source: file, held: null, readFailure: null }));
  await forEachInTurn(read, async (file) => {
    const bytes = await readBytes(file.source);
    if (bytes instanceof Error) file.readFailure = bytes.message;
    else file.held = dravello.hold(bytes);
    if (!file.held && !file.readFailure) file.readFailure = words().reasons.tooLarge;
  });
  return read;
}

const extensions = { pgd: '.pgd', pid: '.pid', psp: '.psp' };

// `words()` gives the words of the page's language, `settings()` the
// settings the pictures are shown with (their inversion is encode's too).
export function createMaking({ dravello, words, settings }) {
  const invert = () => settings().invert;
  // The artwork to encode, in the order chosen, and what it made.
  const artwork = [];
  let made = [];
  // Each picture made, shown as the gallery shows it: { canvas, held,
  // description }, its bytes held while it is shown.
  let previews = [];

  function drawPreview({ canvas, held, description }) {
    const pixels = dravello.rgba(held, description, settings());
    if (pixels) canvas.getContext('2d').putImageData(new ImageData(pixels, description.width, description.height), 0, 0);
    canvas.dataset.drawn = '';
  }

  // A canvas of the picture made of `bytes`, named `name`, as the gallery
  // would show the file: its own pixels, at the size of a tile's picture.
  function preview(bytes, name) {
    const held = dravello.hold(bytes);
    if (!held) return null;
    const description = dravello.describe(held);
    const { width, height, kind } = description;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.dataset.name = name;
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', words().encoding.madePicture(name, width, height, words().kinds[kind]));
    // In a box as a tile's: a long sprite shows its start.
    const box = document.createElement('span');
    box.className = 'thumb';
    const shown = fittedSize(width, height, thumbWidth, thumbHeight, leastThumbHeight);
    canvas.style.width = `${shown.width}px`;
    canvas.style.height = `${shown.height}px`;
    if (shown.width > thumbWidth) box.classList.add('cropped');
    box.append(canvas);
    const shownPicture = { canvas, held, description };
    previews.push(shownPicture);
    drawPreview(shownPicture);
    return box;
  }

  function forgetPreviews() {
    for (const { held, description } of previews) {
      dravello.release(description.block);
      dravello.release(held);
    }
    previews = [];
  }

  // Encode's choices as the controls stand, depth and mask only where the
  // kind has them (the converter refuses them elsewhere).
  function encodeChoices() {
    const kind = $('encode-kind').value;
    $('encode-depth').disabled = kind !== 'pgd';
    if (kind !== 'pgd') $('encode-depth').value = '2';
    const depth = $('encode-depth').value;
    $('encode-mask').disabled = kind !== 'pgd' || depth !== '2';
    if ($('encode-mask').disabled) $('encode-mask').value = 'auto';
    const said = words();
    $('encode-kind-hint').textContent = said.encodeKindHints[kind];
    $('encode-depth-hint').textContent = said.encodeDepthHints[depth];
    $('encode-mask-hint').textContent = said.encodeMaskHints[$('encode-mask').value];
    return {
      kind, depth, mask: $('encode-mask').value, pad: $('encode-pad').checked, strict: $('encode-strict').checked, invert: invert(),
    };
  }

  // Every piece of artwork encoded under the choices, as one run of
  // dravello encode over them into a folder: each named for its stem and
  // the kind, names alike numbered; a line for each refusal and warning.
  function encodeAll() {
    const said = words();
    const results = $('encode-results');
    forget(results);
    forgetPreviews();
    const choices = encodeChoices();
    const names = makeDistinct(artwork.map((file) => stem(file.name) + extensions[choices.kind]));
    made = [];
    artwork.forEach((file, index) => {
      if (file.readFailure) {
        results.append(line('problem', `${file.name}: ${reasonText(said, ['cannotReadBecause', file.readFailure])}`));
        return;
      }
      const outcome = dravello.encodeArtwork(file.held, choices);
      const refused = artworkFailure(said, outcome);
      if (refused !== null) {
        results.append(line('problem', `${file.name}: ${refused}`));
        return;
      }
      made.push(new File([outcome.bytes], names[index]));
      const shown = preview(outcome.bytes, names[index]);
      results.append(line('made', ...(shown ? [shown] : []), downloadLink(outcome.bytes, names[index])));
      for (const notice of artworkNotices(said, outcome.fields)) results.append(line('warning', `${file.name}: ${notice}`));
    });
    $('clear-artwork').disabled = artwork.length === 0;
    $('add-to-pack').hidden = made.length === 0;
    document.body.dataset.encodes = String(Number(document.body.dataset.encodes ?? 0) + 1);
  }

  function clearArtwork() {
    for (const file of artwork) dravello.release(file.held);
    artwork.length = 0;
    encodeAll();
  }
  // The files to pack, in the order chosen: { name, size, held | null, readFailure }.
  const packFiles = [];

  // Each file by its name and size; a name that an earlier file has (two
  // files of one name from two folders) is marked, as the pack refuses it.
  function showPackFiles() {
    const said = words();
    const firstOfName = new Map();
    $('pack-list').replaceChildren(...packFiles.map((file, index) => {
      const item = document.createElement('li');
      item.textContent = said.packing.listed(file.name, file.size);
      if (firstOfName.has(file.name)) item.textContent += said.packing.sameName(firstOfName.get(file.name) + 1);
      else firstOfName.set(file.name, index);
      return item;
    }));
    $('pack-none').hidden = packFiles.length > 0;
    $('make-pack').disabled = packFiles.length === 0;
    $('clear-pack').disabled = packFiles.length === 0;
  }

  async function addPackFiles(files) {
    packFiles.push(...(await readChosen(dravello, files, words)));
    forget($('pack-result'));
    showPackFiles();
    document.body.dataset.packFiles = String(packFiles.length);
  }

  function clearPack() {
    for (const file of packFiles) dravello.release(file.held);
    packFiles.length = 0;
    forget($('pack-result'));
    showPackFiles();
  }

  // The files into one pack, checked and written as the converter does:
  // the pack's name first, then each file's name and bytes in turn, the
  // first fault stopping it all, so that no pack lacks an entry.
  function makePack() {
    const said = words();
    const result = $('pack-result');
    forget(result);
    const output = $('pack-output').value.trim();
    const kind = /\.par$/i.test(output) ? 'par' : /\.fpk$/i.test(output) ? 'fpk' : null;
    const refuse = (name, reason) => result.append(line('problem', name === null ? reason : `${name}: ${reason}`));
    if (!kind) return refuse(null, said.packing.outputName(output));
    // The name is the name of the file saved: no folders, and a name before
    // the extension (".par" alone would be saved as a hidden file).
    if (/[/\\]/.test(output)) return refuse(null, said.packing.outputFolder(output));
    if (output.length === 4) return refuse(null, said.packing.outputStem(output));
    const choice = packChoices[$('pack-method').value];
    const entries = [];
    for (const file of packFiles) {
      const name = codePage932(file.name);
      if (!name) return refuse(file.name, said.packing.cp932(file.name));
      const fault = dravello.checkPackName(name, choice);
      if (fault !== PackWriteResult.ok) return refuse(file.name, packNameFailure(said, fault, file.name, name.length));
      const earlier = entries.find((entry) => entry.name.length === name.length && entry.name.every((byte, at) => byte === name[at]));
      if (earlier) return refuse(file.name, said.packing.duplicate(file.name, earlier.file.name));
      if (file.readFailure) return refuse(file.name, reasonText(said, ['cannotReadBecause', file.readFailure]));
      entries.push({ name, held: file.held, file });
    }
    const written = dravello.writePack(kind, choice, entries);
    if (written.result !== PackWriteResult.ok) {
      return refuse(written.failed >= 0 ? entries[written.failed].file.name : output, packWriteFailure(said, written.result));
    }
    result.append(line('made', downloadLink(written.bytes, baseName(output))),
      line('note', said.packing.packed(entries.length, output, written.bytes.length)));
    return undefined;
  }

  $('choose-artwork').addEventListener('click', () => $('artwork-files').click());
  $('artwork-files').addEventListener('change', async (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    artwork.push(...(await readChosen(dravello, files, words)));
    encodeAll();
  });
  $('clear-artwork').addEventListener('click', clearArtwork);
  for (const id of ['encode-kind', 'encode-depth', 'encode-mask', 'encode-pad', 'encode-strict']) $(id).addEventListener('change', encodeAll);
  $('add-to-pack').addEventListener('click', () => addPackFiles(made));
  $('choose-pack-files').addEventListener('click', () => $('pack-files').click());
  $('pack-files').addEventListener('change', async (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    await addPackFiles(files);
  });
  $('clear-pack').addEventListener('click', clearPack);
  $('make-pack').addEventListener('click', makePack);
  for (const id of ['pack-method', 'pack-output']) $(id).addEventListener('input', () => forget($('pack-result')));
  showPackFiles();
  encodeChoices();

  // After a change of language or of the settings' inversion.
  function refresh() {
    encodeChoices();
    showPackFiles();
    if (artwork.length > 0) encodeAll();
  }
  // After a change of how pictures are shown: the pictures made, drawn again.
  function redraw() {
    for (const shown of previews) drawPreview(shown);
  }
  return { refresh, redraw };
}
