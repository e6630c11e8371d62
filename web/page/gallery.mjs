// The gallery: one tile a picture, made once while its file is open, and
// its canvas drawn only when it comes near the screen: after each layout and
// each scroll the tiles near the screen are found by halving their list
// (thousands of tiles watched one by one cost more than drawing them). A
// settings change draws again the canvases on the screen at once and the
// others when they are next seen.

// A tile's picture box, in CSS pixels.
export const thumbWidth = 128;
export const thumbHeight = 96;
// A long sprite's thumbnail is shown at least this high, cropped at the
// right, rather than shrunk to a line: the view shows it whole.
export const leastThumbHeight = 24;

// How a picture of `width` x `height` shows in a box: the largest whole
// zoom that fits, or scaled down to fit when it is larger than the box;
// never less than `leastHeight` high (the rest is cut off at the right).
export function fittedSize(width, height, boxWidth, boxHeight, leastHeight = 0) {
  let scale = Math.min(boxWidth / width, boxHeight / height);
  if (scale >= 1) scale = Math.floor(scale);
  if (height * scale < leastHeight) scale = Math.min(leastHeight / height, boxHeight / height);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

// draw(canvas, picture) paints a picture's pixels into its canvas with the
// current settings; label(picture) is its accessible name.
export function createGallery(container, { draw, label, onChoose }) {
  const tiles = new Map();  // picture id -> tile
  let version = 0;  // of the settings the canvases are drawn with

  function paint(canvas) {
    if (Number(canvas.dataset.version) === version) return;
    draw(canvas, canvas.picture);
    canvas.dataset.version = String(version);
    canvas.dataset.drawn = '';
  }

  // The tiles in the gallery's order, as show laid them out.
  let order = [];
  // Drawing reaches this far beyond the screen, above and below.
  const margin = 300;

  // Draws the canvases of the tiles on or near the screen: the first is
  // found by halving (the tiles go down the page in order), the rest
  // follow it until one lies below.
  function paintNearScreen() {
    let low = 0;
    let high = order.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (order[middle].getBoundingClientRect().bottom < -margin) low = middle + 1;
      else high = middle;
    }
    for (let at = low; at < order.length; ++at) {
      const box = order[at].getBoundingClientRect();
      if (box.top > innerHeight + margin) break;
      if (box.height > 0) paint(order[at].canvas);
    }
  }

  let queued = false;
  function paintSoon() {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => {
      queued = false;
      paintNearScreen();
    });
  }
  addEventListener('scroll', paintSoon, { passive: true });
  // The gallery grows, shrinks or takes another width (the view opens or
  // closes beside it, the window changes).
  new ResizeObserver(paintSoon).observe(container);

  function tileOf(picture) {
    let tile = tiles.get(picture.id);
    if (tile) return tile;
    const { width, height } = picture.description;
    tile = document.createElement('button');
    tile.type = 'button';
    tile.className = 'tile';
    tile.tabIndex = -1;
    const box = document.createElement('span');
    box.className = 'thumb';
    const canvas = document.createElement('canvas');
    canvas.dataset.name = picture.name;
    canvas.width = width;
    canvas.height = height;
    canvas.setAttribute('role', 'img');
    canvas.picture = picture;
    const shown = fittedSize(width, height, thumbWidth, thumbHeight, leastThumbHeight);
    canvas.style.width = `${shown.width}px`;
    canvas.style.height = `${shown.height}px`;
    if (shown.width > thumbWidth) box.classList.add('cropped');
    box.append(canvas);
    const name = document.createElement('span');
    name.className = 'name';
    tile.append(box, name);
    tile.picture = picture;
    tile.canvas = canvas;
    tile.nameText = name;
    tile.addEventListener('click', () => onChoose(picture, true));
    setLabel(tile);
    tiles.set(picture.id, tile);
    return tile;
  }

  // Lays the groups out ([{ key, title, note, pictures }]), reusing each
  // picture's tile and each group's section: only the tiles that come or go
  // are put in or taken out (the order of the others never changes, names
  // being sorted), so that neither a gallery growing while files are read
  // nor a change of the settings lays every tile out anew. A tile whose
  // picture the settings leave out is kept for when they take it in again.
  const sections = new Map();  // group key -> { section, heading, note, list, tiles }
  const sectionKeys = new Map();  // section -> group key

  function sectionOf(group) {
    let known = sections.get(group.key);
    if (known) return known;
    const section = document.createElement('section');
    section.className = 'group';
    const heading = document.createElement('h2');
    const note = document.createElement('p');
    note.className = 'group-note';
    const list = document.createElement('div');
    list.className = 'tiles';
    section.append(heading, note, list);
    known = { section, heading, note, list, tiles: [] };
    sections.set(group.key, known);
    sectionKeys.set(section, group.key);
    return known;
  }

  // Turns `list`, holding the tiles `now`, into one holding `wanted`, both
  // in the same order as far as they share tiles.
  function placeTiles(list, now, wanted) {
    if (now.length === wanted.length && now.every((tile, index) => tile === wanted[index])) return;
    const staying = new Set(wanted);
    const order = new Map(wanted.map((tile, index) => [tile, index]));
    const kept = now.filter((tile) => staying.has(tile));
    if (kept.some((tile, index) => index > 0 && order.get(tile) < order.get(kept[index - 1]))) {
      list.replaceChildren(...wanted);
      return;
    }
    let at = 0;
    for (const tile of wanted) {
      while (at < now.length && !staying.has(now[at])) now[at++].remove();
      if (at < now.length && now[at] === tile) ++at;
      else list.insertBefore(tile, at < now.length ? now[at] : null);
    }
    while (at < now.length) now[at++].remove();
  }

  function show(groups) {
    const kept = new Set();
    const shown = [];
    for (const group of groups) {
      const known = sectionOf(group);
      if (known.heading.textContent !== group.title) known.heading.textContent = group.title;
      if (known.note.textContent !== group.note) known.note.textContent = group.note;
      const wanted = group.pictures.map((picture) => {
        kept.add(picture.id);
        return tileOf(picture);
      });
      placeTiles(known.list, known.tiles, wanted);
      known.tiles = wanted;
      shown.push(known.section);
    }
    order = shown.flatMap((section) => sections.get(sectionKeys.get(section)).tiles);
    const keys = new Set(groups.map((group) => group.key));
    for (const [key, known] of sections) {
      if (keys.has(key)) continue;
      sections.delete(key);
      sectionKeys.delete(known.section);
    }
    const same = container.children.length === shown.length && shown.every((section, index) => container.children[index] === section);
    if (!same) container.replaceChildren(...shown);
    paintSoon();
  }

  function setLabel(tile) {
    const text = label(tile.picture);
    tile.setAttribute('aria-label', text);
    tile.canvas.setAttribute('aria-label', text);
    tile.nameText.textContent = tile.picture.name.slice(tile.picture.name.lastIndexOf('/') + 1);
    tile.title = tile.picture.name;
  }

  // The words of every tile, after a change of language.
  function relabel() {
    for (const tile of tiles.values()) setLabel(tile);
  }

  // The settings changed: the canvases on the screen are drawn again now,
  // the others when they come near it.
  function redraw() {
    version += 1;
    for (const tile of tiles.values()) delete tile.canvas.dataset.drawn;
    paintNearScreen();
  }

  function tile(picture) {
    return tiles.get(picture.id) ?? null;
  }

  // Everything open was closed.
  function clear() {
    tiles.clear();
    order = [];
    sections.clear();
    sectionKeys.clear();
    container.replaceChildren();
  }

  return { show, relabel, redraw, tile, clear };
}
