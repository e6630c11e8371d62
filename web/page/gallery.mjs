// The gallery: one tile a picture, made once while its file is open, and
// its canvas drawn only when it comes near the screen. A settings change
// draws again the canvases on the screen at once and the others when they
// are next seen.

// A tile's picture box, in CSS pixels.
export const thumbWidth = 128;
export const thumbHeight = 96;
// A long sprite's thumbnail is shown at least this high, cropped at the
// right, rather than shrunk to a line: the view shows it whole.
const leastThumbHeight = 24;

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
  const onScreen = new Set();  // canvases near the screen
  let version = 0;  // of the settings the canvases are drawn with

  function paint(canvas) {
    if (Number(canvas.dataset.version) === version) return;
    draw(canvas, canvas.picture);
    canvas.dataset.version = String(version);
    canvas.dataset.drawn = '';
  }

  const observer = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (entry.isIntersecting) {
        onScreen.add(entry.target);
        paint(entry.target);
      } else {
        onScreen.delete(entry.target);
      }
    }
  }, { rootMargin: '200px 0px' });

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
    observer.observe(canvas);
    tiles.set(picture.id, tile);
    return tile;
  }

  // Lays the groups out ([{ title, note, pictures }]), reusing each
  // picture's tile; tiles of pictures no longer shown are dropped.
  function show(groups) {
    const sections = [];
    const kept = new Set();
    for (const group of groups) {
      const section = document.createElement('section');
      section.className = 'group';
      if (group.title) {
        const heading = document.createElement('h2');
        heading.textContent = group.title;
        section.append(heading);
      }
      if (group.note) {
        const note = document.createElement('p');
        note.className = 'group-note';
        note.textContent = group.note;
        section.append(note);
      }
      const list = document.createElement('div');
      list.className = 'tiles';
      list.append(...group.pictures.map((picture) => {
        kept.add(picture.id);
        return tileOf(picture);
      }));
      section.append(list);
      sections.push(section);
    }
    for (const [id, tile] of tiles) {
      if (kept.has(id)) continue;
      observer.unobserve(tile.canvas);
      onScreen.delete(tile.canvas);
      tiles.delete(id);
    }
    container.replaceChildren(...sections);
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
    for (const canvas of onScreen) paint(canvas);
  }

  function tile(picture) {
    return tiles.get(picture.id) ?? null;
  }

  return { show, relabel, redraw, tile, paintNow: paint };
}
