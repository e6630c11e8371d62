// Names: the order the page shows files in, and the names the converter gives
// its outputs, which the page's downloads take.

const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'variant' });

// Natural order: "_7" before "_69", "b2" before "b10"; ties by code units, so
// that the order is total and the same in every browser.
export function naturalCompare(a, b) {
  return collator.compare(a, b) || (a < b ? -1 : a > b ? 1 : 0);
}

// The last component of a path.
export function baseName(path) {
  return path.slice(path.lastIndexOf('/') + 1);
}

// "kamyu.pgd" gives "kamyu"; a name that is only an extension (".pgd") or
// has none keeps itself whole.
export function stem(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// Where the extension of the path's last component starts, or its end.
function extensionStart(path) {
  const dot = path.lastIndexOf('.');
  return dot > path.lastIndexOf('/') + 1 ? dot : path.length;
}

// Gives the second and later of equal paths "~2", "~3", ... before the
// extension of their last component, never a path already in the list.
export function makeDistinct(paths) {
  const taken = new Set(paths);
  const seen = new Set();
  return paths.map((path) => {
    if (!seen.has(path)) {
      seen.add(path);
      return path;
    }
    const at = extensionStart(path);
    let other;
    for (let number = 2; ; ++number) {
      other = `${path.slice(0, at)}~${number}${path.slice(at)}`;
      if (!taken.has(other)) break;
    }
    taken.add(other);
    seen.add(other);
    return other;
  });
}

// The output paths for `sources` ({ folder, name }: the folder, "" or
// ending in "/", and the file or entry name the output is named for), in
// order, with `extension` (".png", ".pgd", ...): each named for its source's
// stem; where two would get the same path, both keep their source's
// extension ("kamyu.pgd.png", "kamyu.pid.png"), and paths alike after that
// are numbered by makeDistinct. This is how the converter names what it
// writes into one folder.
export function outputPaths(sources, extension) {
  const first = sources.map((source) => source.folder + stem(source.name) + extension);
  const uses = new Map();
  for (const path of first) uses.set(path, (uses.get(path) ?? 0) + 1);
  return makeDistinct(first.map((path, index) =>
    uses.get(path) > 1 ? sources[index].folder + sources[index].name + extension : path));
}
