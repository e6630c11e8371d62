// The viewer page: files and packs in, a gallery of canvases out, one picture
// large, the settings, downloads and the problems list. The formats are the
// WebAssembly core's business (dravello-core.mjs); this file only moves bytes
// and draws.
import { loadDravello, PackResult, PictureResult } from './dravello-core.mjs';
import { zipSync } from './fflate.mjs';
import { packReason, pictureReason, texts } from './texts.mjs';

const $ = (id) => document.getElementById(id);
const settingsKey = 'dravello-settings';
const languageKey = 'dravello-language';
const defaults = { invert: true, transparent: '00ff00', icons: false, sprites: false, checkerboard: false };

// What is open: one record a file dropped, in order. A pack keeps its
// entries (unpacked once, whatever the settings).
//   { name, bytes, pack: null | { entries: [{ name, result, bytes }] }, packResult }
const opened = [];
// What the last render showed: pictures in gallery order and problems.
let shown = [];
let selected = -1;
let renderCount = 0;
let dravello;
let words;
// Resolves once the module is there.
let ready;

// ---- Settings: localStorage, overridden by the address. ----

function readSettings() {
  let settings = { ...defaults };
  try {
    settings = { ...settings, ...JSON.parse(localStorage.getItem(settingsKey) ?? '{}') };
  } catch {
    // A spoilt entry is forgotten.
  }
  const query = new URLSearchParams(location.search);
  for (const flag of ['invert', 'icons', 'sprites', 'checkerboard']) {
    if (query.has(flag)) settings[flag] = query.get(flag) === '1';
  }
  if (/^[0-9a-fA-F]{6}$/.test(query.get('transparent') ?? '')) settings.transparent = query.get('transparent');
  settings.transparent = /^[0-9a-fA-F]{6}$/.test(settings.transparent) ? settings.transparent.toLowerCase() : defaults.transparent;
  return settings;
}

let settings = readSettings();

function keepSettings() {
  try {
    localStorage.setItem(settingsKey, JSON.stringify(settings));
  } catch {
    // Storage may be off; the address still carries the settings.
  }
  const query = new URLSearchParams(location.search);
  for (const flag of ['invert', 'icons', 'sprites', 'checkerboard']) query.set(flag, settings[flag] ? '1' : '0');
  query.set('transparent', settings.transparent);
  history.replaceState(null, '', `${location.pathname}?${query}${location.hash}`);
}

function showSettings() {
  for (const flag of ['invert', 'icons', 'sprites', 'checkerboard']) $(flag).checked = settings[flag];
  $('transparent').value = `#${settings.transparent}`;
  $('transparent-code').textContent = `#${settings.transparent}`;
  document.body.classList.toggle('checkerboard', settings.checkerboard);
}

// ---- Language ----

function chooseLanguage() {
  const asked = new URLSearchParams(location.search).get('lang') ?? localStorage.getItem(languageKey);
  if (asked === 'ja' || asked === 'en') return asked;
  return (navigator.languages ?? [navigator.language]).some((tag) => /^ja\b/i.test(tag)) ? 'ja' : 'en';
}

function applyLanguage(language) {
  words = texts[language];
  document.documentElement.lang = language;
  document.title = words.title;
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = words[element.dataset.text];
  $('language').textContent = words.language;
  $('language').dataset.language = language;
}

// ---- Opening files ----

// The files of a dropped folder, and of the folders in it.
async function filesOfEntry(entry) {
  if (entry.isFile) return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
  if (!entry.isDirectory) return [];
  const reader = entry.createReader();
  const files = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) files.push(...(await filesOfEntry(child)));
  }
  return files;
}

async function droppedFiles(dataTransfer) {
  const entries = [...(dataTransfer.items ?? [])].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 0) return [...dataTransfer.files];
  const files = [];
  for (const entry of entries) files.push(...(await filesOfEntry(entry)));
  return files;
}

// ---- What the settings make of the open files ----

// The kind `bytes` would be with icons and sprites on, for the hint of a
// file they are off for.
function hintFor(bytes) {
  if (settings.icons && settings.sprites) return null;
  const wider = dravello.describe(bytes, { ...settings, icons: true, sprites: true });
  return wider.result === PictureResult.ok ? wider.kind : null;
}

// A picture record, or a problem, for the bytes named `name`.
function examine(name, bytes) {
  const description = dravello.describe(bytes, settings);
  if (description.result === PictureResult.ok && description.missingBytes === 0) {
    return { picture: { name, bytes, description } };
  }
  const hint = description.result === PictureResult.notRecognised ? hintFor(bytes) : null;
  return {
    problem: {
      name,
      reason: pictureReason(words, description, hint),
      notRecognised: description.result === PictureResult.notRecognised,
      offBySettings: hint !== null,
    },
  };
}

// Groups of pictures for the gallery, and the problems.
function survey() {
  const groups = [];
  const problems = [];
  const loose = { title: words.loose, pack: null, pictures: [], notPictures: 0, offBySettings: 0 };
  for (const file of opened) {
    if (file.pack) {
      const group = { title: file.name, pack: file, pictures: [], notPictures: 0, offBySettings: 0 };
      for (const entry of file.pack.entries) {
        const name = `${file.name}/${entry.name}`;
        if (entry.result !== PackResult.ok) {
          problems.push({ name, reason: packReason(words, entry.result, true) });
          continue;
        }
        const { picture, problem } = examine(name, entry.bytes);
        if (picture) group.pictures.push(picture);
        // Packs hold sounds and data beside pictures, and icons and sprites
        // the settings leave out: only damaged pictures are problems.
        else if (problem.offBySettings) ++group.offBySettings;
        else if (problem.notRecognised) ++group.notPictures;
        else problems.push(problem);
      }
      groups.push(group);
      continue;
    }
    const { picture, problem } = examine(file.name, file.bytes);
    if (picture) loose.pictures.push(picture);
    else if (problem.notRecognised && file.packResult !== PackResult.notAPack) {
      problems.push({ name: file.name, reason: packReason(words, file.packResult, false) });
    } else problems.push(problem);
  }
  if (loose.pictures.length > 0) groups.unshift(loose);
  return { groups, problems };
}

// ---- Drawing ----

function paint(canvas, picture) {
  const { width, height } = picture.description;
  canvas.width = width;
  canvas.height = height;
  const pixels = dravello.rgba(picture.bytes, settings, picture.description);
  if (pixels) canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
}

// The largest whole zoom at which the picture fits `width` x `height`.
function wholeZoom(description, width, height) {
  return Math.max(1, Math.floor(Math.min(width / description.width, height / description.height)));
}

async function render(started = performance.now()) {
  const { groups, problems } = survey();
  const gallery = $('gallery');
  gallery.replaceChildren();
  const previousName = shown[selected]?.name;
  shown = [];
  for (const group of groups) {
    const section = document.createElement('section');
    section.className = 'group';
    const heading = document.createElement('h2');
    heading.textContent = group.title;
    const small = document.createElement('small');
    small.textContent = [
      words.packEntries(group.pictures.length),
      group.offBySettings ? words.offBySettings(group.offBySettings) : '',
      group.notPictures ? words.notPictures(group.notPictures) : '',
    ]
      .filter(Boolean).join(' · ');
    heading.append(small);
    const tiles = document.createElement('div');
    tiles.className = 'tiles';
    for (const picture of group.pictures) {
      const index = shown.length;
      shown.push(picture);
      const tile = document.createElement('button');
      tile.type = 'button';
      tile.className = 'tile';
      tile.dataset.index = String(index);
      const canvas = document.createElement('canvas');
      canvas.dataset.name = picture.name;
      paint(canvas, picture);
      const zoom = wholeZoom(picture.description, 144, 100);
      canvas.style.width = `${picture.description.width * zoom}px`;
      const label = document.createElement('span');
      label.textContent = picture.name.slice(picture.name.lastIndexOf('/') + 1);
      tile.append(canvas, label);
      tile.addEventListener('click', () => select(index));
      tiles.append(tile);
    }
    section.append(heading, tiles);
    gallery.append(section);
  }

  $('problems').replaceChildren(...problems.map((problem) => {
    const item = document.createElement('li');
    item.dataset.name = problem.name;
    item.textContent = `${problem.name}: ${problem.reason}`;
    return item;
  }));
  $('problems-box').hidden = problems.length === 0;
  $('empty').hidden = opened.length > 0;
  $('download-zip').disabled = shown.length === 0;
  $('clear').disabled = opened.length === 0;

  const again = shown.findIndex((picture) => picture.name === previousName);
  select(again >= 0 ? again : shown.length > 0 ? 0 : -1);

  // Painted once the browser has drawn the next frame.
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  renderCount += 1;
  document.body.dataset.renders = String(renderCount);
  document.body.dataset.openedInMs = (performance.now() - started).toFixed(1);
  document.body.dataset.state = 'ready';
}

function select(index) {
  selected = index;
  for (const tile of document.querySelectorAll('.tile')) tile.classList.toggle('selected', Number(tile.dataset.index) === index);
  const picture = shown[index];
  $('view').hidden = !picture;
  if (!picture) return;
  const { description } = picture;
  $('view-name').textContent = picture.name;
  const large = $('large');
  large.dataset.viewOf = picture.name;
  paint(large, picture);
  showZoom();
  const facts = [
    [words.kind, words.kinds[description.kind]],
    [words.size, `${description.width} × ${description.height}`],
    [words.depth, words.depthValue(description.depth)],
    [words.mask, description.masked ? words.yes : words.no],
  ];
  $('facts').replaceChildren(...facts.flatMap(([term, value]) => {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = value;
    return [dt, dd];
  }));
  $('previous').disabled = index <= 0;
  $('next').disabled = index >= shown.length - 1;
}

function showZoom() {
  const picture = shown[selected];
  if (!picture) return;
  const large = $('large');
  const zoom = $('zoom').value;
  $('stage').classList.toggle('fit', zoom === 'fit');
  const factor = zoom === 'fit' ? wholeZoom(picture.description, Math.max($('stage').clientWidth - 16, 1), Math.max(innerHeight * 0.6 - 16, 1)) : Number(zoom);
  large.style.width = `${picture.description.width * factor}px`;
  large.style.height = `${picture.description.height * factor}px`;
}

// ---- Downloads ----

function save(blob, fileName) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The converter's name for a picture's PNG: its stem.
function pngName(name) {
  return `${name.slice(name.lastIndexOf('/') + 1).replace(/\.[^.]*$/, '')}.png`;
}

function downloadPng() {
  const picture = shown[selected];
  const png = picture && dravello.png(picture.bytes, settings);
  if (png) save(new Blob([png], { type: 'image/png' }), pngName(picture.name));
}

function downloadZip() {
  const files = {};
  for (const picture of shown) {
    const slash = picture.name.lastIndexOf('/');
    const folder = slash >= 0 ? `${picture.name.slice(0, slash)}/` : '';
    let path = folder + pngName(picture.name);
    for (let number = 2; path in files; ++number) path = `${folder}${pngName(picture.name).replace(/\.png$/, `~${number}.png`)}`;
    const png = dravello.png(picture.bytes, settings);
    // PNG files are compressed already.
    if (png) files[path] = [png, { level: 0 }];
  }
  save(new Blob([zipSync(files)], { type: 'application/zip' }), 'dravello-pictures.zip');
}

// ---- Wiring ----

function wire() {
  const drop = $('drop');
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (event) => {
      event.preventDefault();
      drop.classList.add('over');
    });
  }
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) drop.classList.remove('over');
  });
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const started = performance.now();
    const files = await droppedFiles(event.dataTransfer);
    await openFilesFrom(files, started);
  });
  for (const id of ['files', 'folder']) {
    $(id).addEventListener('change', async (event) => {
      await openFilesFrom([...event.target.files], performance.now());
      event.target.value = '';
    });
  }
  for (const flag of ['invert', 'icons', 'sprites', 'checkerboard']) {
    $(flag).addEventListener('change', () => changeSettings({ [flag]: $(flag).checked }));
  }
  $('transparent').addEventListener('input', () => changeSettings({ transparent: $('transparent').value.slice(1) }));
  $('zoom').addEventListener('change', showZoom);
  addEventListener('resize', showZoom);
  $('previous').addEventListener('click', () => select(Math.max(selected - 1, 0)));
  $('next').addEventListener('click', () => select(Math.min(selected + 1, shown.length - 1)));
  document.addEventListener('keydown', (event) => {
    if (event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement) return;
    if (shown.length === 0) return;
    if (event.key === 'ArrowRight' || event.key === 'ArrowDown') select(Math.min(selected + 1, shown.length - 1));
    else if (event.key === 'ArrowLeft' || event.key === 'ArrowUp') select(Math.max(selected - 1, 0));
    else return;
    event.preventDefault();
  });
  $('download-png').addEventListener('click', downloadPng);
  $('download-zip').addEventListener('click', downloadZip);
  $('clear').addEventListener('click', () => {
    opened.length = 0;
    render();
  });
  $('language').addEventListener('click', () => {
    const language = $('language').dataset.language === 'ja' ? 'en' : 'ja';
    try {
      localStorage.setItem(languageKey, language);
    } catch {
      // Kept for this visit only.
    }
    applyLanguage(language);
    render();
  });
}

// Opens the files after what is open already; `started` is when the user let
// go of them, for the time the page reports.
async function openFilesFrom(files, started) {
  await ready;
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const pack = dravello.readPack(bytes);
    opened.push({ name: file.name, bytes, pack: pack.result === PackResult.ok ? { entries: pack.entries } : null, packResult: pack.result });
  }
  await render(started);
}

function changeSettings(change) {
  settings = { ...settings, ...change };
  keepSettings();
  showSettings();
  render();
}

async function start() {
  applyLanguage(chooseLanguage());
  showSettings();
  ready = loadDravello().then((module) => {
    dravello = module;
  });
  wire();
  try {
    await ready;
  } catch (error) {
    // A browser without WebAssembly SIMD, or a host that serves the .wasm
    // under another type.
    $('empty').textContent = `${words.cannotStart} (${error.message})`;
    document.body.dataset.state = 'failed';
    return;
  }
  await render();
}

start();
