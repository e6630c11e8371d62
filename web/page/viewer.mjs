// The viewer page: files and packs in, a gallery of canvases out, the
// selected picture large, the settings, downloads, the problems. The formats
// are the WebAssembly core's business (dravello-core.mjs), what is open and
// what the settings make of it the library's (library.mjs); this file reads
// files, draws and answers the user.
import { headBytes, loadDravello } from './dravello-core.mjs';
import { zipSync } from './fflate.mjs';
import { createGallery, fittedSize } from './gallery.mjs';
import { createLibrary } from './library.mjs';
import { createMaking } from './make.mjs';
import { baseName } from './names.mjs';
import { forEachInTurn, readBytes } from './reading.mjs';
import { reasonText, texts } from './texts.mjs';

const $ = (id) => document.getElementById(id);
const settingsKey = 'dravello-settings';
const languageKey = 'dravello-language';
const defaults = { invert: true, transparent: '00ff00', icons: false, sprites: false, checkerboard: false };
const flags = ['invert', 'icons', 'sprites', 'checkerboard'];
const phone = matchMedia('(max-width: 760px)');

let dravello;
let making;
let library;
let gallery;
let words;
let survey = { groups: [], pictures: [], problems: [], switchedOff: [], outputs: new Map(), fileCount: 0, leftOut: 0 };
let selected = null;  // the picture selected, kept across surveys
// Until the user picks a picture, the first one is selected: while files
// are still being read, a picture read later may come first.
let pickedByUser = false;
let viewOpen = false;
// Whether the full-window view has an entry of its own on top of the
// history, which Back takes away (closing the view) rather than the page.
let viewEntry = false;
// The page's own steps back (taking the view's entry away when the view
// closes otherwise), whose popstate is still to come.
let ownBacks = 0;
let renderCount = 0;
// While files are being read, the status line tells how far it has got.
let reading = false;
let ready;  // resolves once the module is there

// ---- Settings: localStorage, overridden by the address. ----

// A setting's value in the address: the usual spellings of on and off (a
// name without a value is on), or null for anything else, which leaves the
// setting as it was.
function flagValue(text) {
  const word = text.trim().toLowerCase();
  if (['', '1', 'true', 'yes', 'on'].includes(word)) return true;
  if (['0', 'false', 'no', 'off'].includes(word)) return false;
  return null;
}

function readSettings() {
  let settings = { ...defaults };
  try {
    settings = { ...settings, ...JSON.parse(localStorage.getItem(settingsKey) ?? '{}') };
  } catch {
    // A spoilt entry is forgotten.
  }
  const query = new URLSearchParams(location.search);
  for (const flag of flags) {
    const value = query.has(flag) ? flagValue(query.get(flag)) : null;
    if (value !== null) settings[flag] = value;
  }
  const colour = (query.get('transparent') ?? '').replace(/^#/, '');
  if (/^[0-9a-fA-F]{6}$/.test(colour)) settings.transparent = colour;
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
  for (const flag of flags) query.set(flag, settings[flag] ? '1' : '0');
  query.set('transparent', settings.transparent);
  history.replaceState(history.state, '', `${location.pathname}?${query}${location.hash}`);
}

// The settings the saved files are made with: the checkerboard is only a
// way of showing transparent pixels, and the files saved are the
// converter's files whether it is on or off.
function savedSettings() {
  return { ...settings, checkerboard: false };
}

function showSettings() {
  for (const flag of flags) $(flag).checked = settings[flag];
  $('transparent').value = `#${settings.transparent}`;
  $('transparent-code').textContent = `#${settings.transparent}`;
  document.body.classList.toggle('checkerboard', settings.checkerboard);
}

// ---- Language ----

function chooseLanguage() {
  let kept = null;
  try {
    kept = localStorage.getItem(languageKey);
  } catch {
    // No storage: the browser's language decides.
  }
  const asked = new URLSearchParams(location.search).get('lang') ?? kept;
  if (asked === 'ja' || asked === 'en') return asked;
  return (navigator.languages ?? [navigator.language]).some((tag) => /^ja\b/i.test(tag)) ? 'ja' : 'en';
}

function applyLanguage(language) {
  words = texts[language];
  document.documentElement.lang = language;
  document.title = words.title.join(' — ');
  for (const element of document.querySelectorAll('[data-text]')) {
    const text = words[element.dataset.text];
    const { part, key } = element.dataset;
    element.textContent = part !== undefined ? text[Number(part)] : key !== undefined ? text[key] : text;
  }
  $('language').textContent = words.language;
  $('language').lang = language === 'ja' ? 'en' : 'ja';
  $('language').dataset.language = language;
}

// ---- Status: the live region says what is going on. ----

function say(text) {
  $('status').textContent = text;
}

// What is open, under the settings as they stand, and `note` after it.
function summarise(note = '') {
  let text = words.opened(survey.fileCount, survey.pictures.length, survey.problems.length);
  if (survey.leftOut > 0) text += words.leftOut(survey.leftOut);
  say(text + note);
}

// ---- Drawing ----

// When the opening under way started, until its first picture is painted.
let firstPaintOf = null;

function draw(canvas, picture) {
  const { width, height } = picture.description;
  if (firstPaintOf !== null) {
    document.body.dataset.firstPictureInMs = (performance.now() - firstPaintOf).toFixed(1);
    firstPaintOf = null;
  }
  const pixels = dravello.rgba(picture.held, picture.description, settings);
  const context = canvas.getContext('2d');
  if (pixels) context.putImageData(new ImageData(pixels, width, height), 0, 0);
  else context.clearRect(0, 0, width, height);
}

function pictureLabel(picture) {
  const { width, height, kind } = picture.description;
  return words.pictureLabel(picture.name, width, height, words.kinds[kind]);
}

// The groups as the gallery lays them out.
function galleryGroups() {
  return survey.groups.map((group) => {
    const notes = [words.pictures(group.pictures.length)];
    if (group.offBySettings) notes.push(words.offBySettings(group.offBySettings));
    if (group.notPictures) notes.push(words.notPictures(group.notPictures));
    return { key: group.pack ? `pack:${group.title}` : 'loose', title: group.title ?? words.loose, note: notes.join(' · '), pictures: group.pictures };
  });
}

function showProblems() {
  $('problems').replaceChildren(...survey.problems.map((problem) => {
    const item = document.createElement('li');
    item.dataset.name = problem.name;
    item.textContent = `${problem.name}: ${reasonText(words, problem.reason)}`;
    return item;
  }));
  $('problems-box').hidden = survey.problems.length === 0;
  $('problems-heading').textContent = words.problemsCount(survey.problems.length);
  // A list that scrolls can be reached and scrolled from the keyboard.
  const list = $('problems');
  const scrolls = !$('problems-box').hidden && list.scrollHeight > list.clientHeight;
  if (scrolls) list.tabIndex = 0;
  else list.removeAttribute('tabindex');
  const off = survey.switchedOff;
  $('switched-off').hidden = off.length === 0;
  $('switched-off-text').textContent = words.switchedOff(off.length);
  $('switched-off-list').replaceChildren(...off.map(({ name }) => {
    const item = document.createElement('li');
    item.dataset.name = name;
    item.textContent = name;
    return item;
  }));
}

// What the open files are under the settings, shown: the gallery, the
// problems, the buttons, the selection and the view.
function refresh() {
  survey = library.survey(settings);
  gallery.show(galleryGroups());
  for (const picture of survey.pictures) {
    const { canvas } = gallery.tile(picture);
    const output = survey.outputs.get(picture);
    if (canvas.dataset.output !== output) canvas.dataset.output = output;
  }
  showProblems();
  $('empty').hidden = library.count > 0;
  $('download-zip').disabled = survey.pictures.length === 0;
  $('clear').disabled = library.count === 0;
  const hadSelection = selected !== null;
  if (!pickedByUser || !survey.pictures.includes(selected)) selected = survey.pictures[0] ?? null;
  // The first picture opened shows in the side pane at once; on a phone the
  // gallery comes first, and a tap opens the view.
  if (!selected) viewOpen = false;
  else if (!hadSelection && !phone.matches) viewOpen = true;
  markSelection();
  showView();
}

// Once the frame after the change has been drawn, and the canvases that
// came on the screen with it: one render more.
async function rendered(started) {
  for (let frame = 0; frame < 2; ++frame) await new Promise((resolve) => requestAnimationFrame(resolve));
  await new Promise((resolve) => setTimeout(resolve, 0));
  renderCount += 1;
  document.body.dataset.renders = String(renderCount);
  document.body.dataset.openedInMs = (performance.now() - started).toFixed(1);
  document.body.dataset.state = 'ready';
}

// ---- Selection and the view ----

// The selected tile is marked and is the gallery's one stop for Tab (the
// first tile when none is selected).
let marked = null;

function markSelection() {
  const tile = selected ? gallery.tile(selected) : survey.pictures.length > 0 ? gallery.tile(survey.pictures[0]) : null;
  if (marked === tile && tile?.classList.contains('selected') === (selected !== null)) return;
  if (marked) {
    marked.classList.remove('selected');
    marked.removeAttribute('aria-current');
    marked.tabIndex = -1;
  }
  marked = tile;
  if (!tile) return;
  tile.tabIndex = 0;
  if (selected) {
    tile.classList.add('selected');
    tile.setAttribute('aria-current', 'true');
  }
}

// Selects `picture`; `open` opens the view, `focus` moves the focus to its
// tile (when the view is not over the whole window).
function select(picture, { open = false, focus = false } = {}) {
  if (!picture) return;
  selected = picture;
  pickedByUser = true;
  if (open) viewOpen = true;
  markSelection();
  const tile = gallery.tile(picture);
  tile.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  if (focus && !(viewOpen && phone.matches)) tile.focus({ preventScroll: true });
  showView();
  if (open && phone.matches) $('close-view').focus();
}

function closeView() {
  viewOpen = false;
  showView();
  if (selected) gallery.tile(selected).focus();
}

// Back, or Forward past the page's own entries. Back with the full-window
// view open takes away the view's entry: the view closes and the page stays.
// The entry under it may carry older settings in its address: the address
// gets the settings as they stand.
function historyMoved() {
  if (ownBacks > 0) {
    ownBacks -= 1;
  } else if (viewEntry) {
    viewEntry = false;
    if (viewOpen) closeView();
  }
  keepSettings();
}

// What the view shows now: the picture, the settings and the words it was
// drawn with; it is drawn again only when one of them changes.
let viewShows = null;

function showView() {
  const picture = viewOpen ? selected : null;
  const view = $('view');
  view.hidden = !picture;
  if (picture && phone.matches && !viewEntry) {
    history.pushState({ view: true }, '', location.href);
    viewEntry = true;
  } else if (!picture && viewEntry) {
    viewEntry = false;
    ownBacks += 1;
    history.back();
  }
  $('main').classList.toggle('viewing', Boolean(picture));
  document.body.classList.toggle('full-view', Boolean(picture) && phone.matches);
  const large = $('large');
  const index = survey.pictures.indexOf(picture);
  $('previous').disabled = index <= 0;
  $('next').disabled = index >= survey.pictures.length - 1;
  if (!picture) {
    delete large.dataset.name;
    viewShows = null;
    return;
  }
  if (viewShows && viewShows.picture === picture && viewShows.settings === settings && viewShows.words === words) return;
  viewShows = { picture, settings, words };
  const { description } = picture;
  $('view-name').textContent = picture.name;
  large.dataset.name = picture.name;
  large.setAttribute('aria-label', pictureLabel(picture));
  large.width = description.width;
  large.height = description.height;
  draw(large, picture);
  showZoom();
  const facts = [
    [words.kind, words.kinds[description.kind]],
    [words.size, `${description.width} × ${description.height}`],
    [words.depth, words.depthValue(description.depth)],
    [words.mask, description.masked ? words.yes : words.no],
  ];
  if (description.missingBytes > 0) facts.push([words.missing, words.missingValue(description.missingBytes)]);
  $('facts').replaceChildren(...facts.flatMap(([term, value]) => {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = value;
    return [dt, dd];
  }));
}

function showZoom() {
  const picture = viewOpen ? selected : null;
  if (!picture) return;
  const { width, height } = picture.description;
  const stage = $('stage');
  const zoom = $('zoom').value;
  // The stage's padding is 0.5rem a side.
  const room = { width: Math.max(stage.clientWidth - 16, 1), height: Math.max(stage.clientHeight - 16, 1) };
  const shown = zoom === 'fit'
    ? fittedSize(width, height, room.width, room.height, Math.min(32, room.height))
    : { width: width * Number(zoom), height: height * Number(zoom) };
  $('large').style.width = `${shown.width}px`;
  $('large').style.height = `${shown.height}px`;
}

// The picture `step` places from the selected one, or the first or the last.
function moveSelection(key) {
  const pictures = survey.pictures;
  if (pictures.length === 0) return false;
  const at = Math.max(pictures.indexOf(selected), 0);
  let to;
  if (key === 'ArrowRight') to = at + 1;
  else if (key === 'ArrowLeft') to = at - 1;
  else if (key === 'Home') to = 0;
  else if (key === 'End') to = pictures.length - 1;
  else if (key === 'ArrowDown' || key === 'ArrowUp') to = rowNeighbour(at, key === 'ArrowDown' ? 1 : -1);
  else return false;
  select(pictures[Math.min(Math.max(to, 0), pictures.length - 1)], { focus: true });
  return true;
}

// The picture one row down (or up) in the gallery, nearest in column.
function rowNeighbour(at, direction) {
  const pictures = survey.pictures;
  const here = gallery.tile(pictures[at]).getBoundingClientRect();
  let best = at;
  let bestDistance = Infinity;
  for (let index = at + direction; index >= 0 && index < pictures.length; index += direction) {
    const box = gallery.tile(pictures[index]).getBoundingClientRect();
    const rowsAway = direction > 0 ? box.top - here.bottom : here.top - box.bottom;
    if (rowsAway < -1) continue;  // still on the same row
    if (best !== at && Math.abs(box.top - gallery.tile(pictures[best]).getBoundingClientRect().top) > 1) break;
    const distance = Math.abs(box.left - here.left);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best === at ? at + direction : best;
}

// ---- Opening files ----

// The files of a dropped folder and of its sub-folders, with their paths
// under it.
async function entriesOf(directory, prefix, found, progress) {
  const reader = directory.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return;
    for (const child of batch) {
      if (child.isDirectory) await entriesOf(child, `${prefix}${child.name}/`, found, progress);
      else if (child.isFile) found.push({ entry: child, relative: `${prefix}${child.name}` });
    }
    progress(found.length);
  }
}

// What was dropped: [{ file, path, relativeFolder, folder }], the files of
// every folder found in it, and the folders dropped. Listing a large folder
// takes a while: `progress(found)` tells how many files it has found so far.
async function droppedFiles(dataTransfer, progress) {
  const items = [...(dataTransfer.items ?? [])].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  if (items.length === 0) return { chosen: [...dataTransfer.files].map(namedFile), folders: [] };
  const chosen = [];
  const folders = [];
  const pending = [];
  let found = items.filter((item) => item.isFile).length;
  for (const item of items) {
    if (item.isFile) {
      pending.push(new Promise((resolve, reject) => item.file(resolve, reject)).then((file) => chosen.push(namedFile(file))));
    } else if (item.isDirectory) {
      folders.push(item.name);
      progress(found);
      const inFolder = [];
      await entriesOf(item, '', inFolder, (more) => progress(found + more));
      found += inFolder.length;
      for (const { entry, relative } of inFolder) {
        pending.push(new Promise((resolve, reject) => entry.file(resolve, reject))
          .then((file) => chosen.push(folderFile(file, item.name, relative))));
      }
    }
  }
  await Promise.allSettled(pending);
  return { chosen, folders };
}

function namedFile(file) {
  return { file, path: file.name, relativeFolder: '', folder: null };
}

// A file `relative` ("sub/x.pgd") under the folder `folder`.
function folderFile(file, folder, relative) {
  const slash = relative.lastIndexOf('/');
  return { file, path: `${folder}/${relative}`, relativeFolder: relative.slice(0, slash + 1), folder };
}

// The files of a folder chosen through the folder button.
function chosenFolderFiles(files) {
  return files.map((file) => {
    const relative = file.webkitRelativePath || file.name;
    const slash = relative.indexOf('/');
    return slash < 0 ? namedFile(file) : folderFile(file, relative.slice(0, slash), relative.slice(slash + 1));
  });
}

// Reads and examines `records`, several at once, calling `progress(done)`
// after each. Returns how many were open already.
async function readAll(records, progress) {
  let done = 0;
  let already = 0;
  await forEachInTurn(records, async (record) => {
    let fresh;
    if (library.wantsWhole(record)) {
      fresh = library.examine(record, await readBytes(record.source));
    } else if (library.examineHead(record, await readBytes(record.source.slice(0, headBytes)))) {
      fresh = library.examine(record, await readBytes(record.source));
    } else {
      fresh = record.key !== null;
    }
    if (!fresh) ++already;
    progress(++done);
  });
  return already;
}

let opening = Promise.resolve();

// Opens the files chosen after what is open already; `started` is when the
// user let go of them, for the time the page reports. One opening at a time.
function openChosen(chosen, folders, started) {
  opening = opening.then(() => openNow(chosen, folders, started));
  return opening;
}

async function openNow(chosen, folders, started) {
  await ready;
  reading = true;
  const added = library.add(chosen, folders);
  let shownAt = 0;
  let counted = 0;
  let queued = false;
  const show = () => {
    queued = false;
    say(words.reading(counted, added.length));
    refresh();
    shownAt = performance.now();
  };
  firstPaintOf = started;
  say(words.reading(0, added.length));
  const already = await readAll(added, (done) => {
    counted = done;
    if (queued) return;
    queued = true;
    // The first pictures as soon as they are there, then a few times a
    // second: each showing lays the whole gallery out.
    if (shownAt === 0) requestAnimationFrame(show);
    else setTimeout(() => requestAnimationFrame(show), Math.max(0, 300 - (performance.now() - shownAt)));
  });
  while (queued) await new Promise((resolve) => requestAnimationFrame(resolve));
  reading = false;
  refresh();
  firstPaintOf = null;
  summarise(already > 0 ? words.alreadyOpen(already) : '');
  await rendered(started);
}

// ---- Settings changes ----

let pendingColour = null;

// Applies a change of the settings: a change of what is recognised lays
// the gallery out again (the pictures shown keep their pixels); a change of
// how pictures are drawn draws the pictures on the screen again now and the
// others when they are next seen.
async function changeSettings(change, started = performance.now()) {
  const changed = (flag) => flag in change && change[flag] !== settings[flag];
  const recognition = changed('icons') || changed('sprites');
  const drawing = changed('invert') || changed('checkerboard') || changed('transparent');
  const inversion = changed('invert');
  settings = { ...settings, ...change };
  keepSettings();
  showSettings();
  if (inversion) making.refresh();
  else if (drawing) making.redraw();
  if (drawing) gallery.redraw();
  if (recognition) {
    refresh();
    if (!reading && library.count > 0) summarise();
  } else {
    showView();
  }
  await rendered(started);
}

// The colour picker sends an event for every step of a drag: the newest
// colour is applied once a frame.
function colourPicked(value) {
  const first = pendingColour === null;
  pendingColour = value;
  if (!first) return;
  const started = performance.now();
  requestAnimationFrame(() => {
    const colour = pendingColour;
    pendingColour = null;
    if (colour !== settings.transparent) changeSettings({ transparent: colour }, started);
  });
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

function downloadPng() {
  const picture = selected;
  const png = picture && dravello.png(picture.held, picture.description, savedSettings());
  if (png) save(new Blob([png], { type: 'image/png' }), baseName(survey.outputs.get(picture)));
}

// Every picture's PNG file under the name the converter gives it in its
// output folder.
function downloadZip() {
  const files = {};
  const shown = new Set(survey.pictures);
  const saved = savedSettings();
  for (const [picture, path] of survey.outputs) {
    if (!shown.has(picture)) continue;
    const png = dravello.png(picture.held, picture.description, saved);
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
    const { chosen, folders } = await droppedFiles(event.dataTransfer, (found) => say(words.finding(found)));
    await openChosen(chosen, folders, started);
  });
  $('choose-files').addEventListener('click', () => $('files').click());
  $('choose-folder').addEventListener('click', () => $('folder').click());
  drop.addEventListener('click', () => $('files').click());
  drop.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    $('files').click();
  });
  $('files').addEventListener('change', async (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    await openChosen(files.map(namedFile), [], performance.now());
  });
  $('folder').addEventListener('change', async (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    await openChosen(chosenFolderFiles(files), [], performance.now());
  });
  for (const flag of flags) {
    $(flag).addEventListener('change', () => changeSettings({ [flag]: $(flag).checked }));
  }
  $('transparent').addEventListener('input', () => colourPicked($('transparent').value.slice(1).toLowerCase()));
  // Switches on what the quiet line counts, and nothing else; the first of
  // the pictures it brings in is selected and has the focus, as the button
  // goes with the line.
  $('show-switched-off').addEventListener('click', async () => {
    const kinds = new Set(survey.switchedOff.map((off) => off.kind));
    const names = new Set(survey.switchedOff.map((off) => off.name));
    const change = changeSettings({ icons: settings.icons || kinds.has('PID'), sprites: settings.sprites || kinds.has('PSP') });
    const first = survey.pictures.find((picture) => names.has(picture.name));
    if (first) select(first, { focus: true });
    await change;
  });
  $('zoom').addEventListener('change', showZoom);
  addEventListener('resize', showZoom);
  phone.addEventListener('change', showView);
  $('previous').addEventListener('click', () => moveSelection('ArrowLeft'));
  $('next').addEventListener('click', () => moveSelection('ArrowRight'));
  $('close-view').addEventListener('click', closeView);
  addEventListener('popstate', historyMoved);
  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
    const target = event.target instanceof Element ? event.target : document.body;
    // Escape closes the view from anywhere in it, the zoom's list too.
    if (event.key === 'Escape' && viewOpen && (target.closest('#view') || !target.closest('input, select, textarea'))) {
      closeView();
      event.preventDefault();
      return;
    }
    if (target.closest('input, select, textarea, #stage')) return;
    if (!target.closest('#gallery, #view')) return;
    if (moveSelection(event.key)) event.preventDefault();
  });
  $('download-png').addEventListener('click', downloadPng);
  $('download-zip').addEventListener('click', downloadZip);
  $('clear').addEventListener('click', async () => {
    const started = performance.now();
    library.clear();
    gallery.clear();
    selected = null;
    pickedByUser = false;
    viewOpen = false;
    refresh();
    say(words.closedAll);
    // The button is disabled now: the focus goes to where files come in.
    $('choose-files').focus();
    await rendered(started);
  });
  $('language').addEventListener('click', async () => {
    const language = $('language').dataset.language === 'ja' ? 'en' : 'ja';
    try {
      localStorage.setItem(languageKey, language);
    } catch {
      // Kept for this visit only.
    }
    applyLanguage(language);
    gallery.relabel();
    making.refresh();
    refresh();
    if (!reading && library.count > 0) summarise();
    await rendered(performance.now());
  });
  // An installed page opens the files the system's file manager hands it.
  window.launchQueue?.setConsumer(async (launch) => {
    const files = await Promise.all((launch.files ?? []).map((handle) => handle.getFile()));
    if (files.length > 0) await openChosen(files.map(namedFile), [], performance.now());
  });
}

async function start() {
  // The view's entry in the history must not take the page back to where
  // it was scrolled when the view opened: the tile selected since stays in
  // sight.
  history.scrollRestoration = 'manual';
  applyLanguage(chooseLanguage());
  // Settings given in the address are this browser's from now on.
  if (flags.some((flag) => new URLSearchParams(location.search).has(flag))) keepSettings();
  showSettings();
  ready = loadDravello().then((module) => {
    dravello = module;
    library = createLibrary(dravello);
    making = createMaking({ dravello, words: () => words, settings: () => settings });
    gallery = createGallery($('gallery'), {
      draw,
      label: pictureLabel,
      onChoose: (picture) => select(picture, { open: true, focus: true }),
    });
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
  refresh();
  await rendered(performance.now());
  // Kept for use without a network; a page served from the disk has none.
  navigator.serviceWorker?.register('sw.js').catch(() => {});
}

start();
