// What is open, and what the settings make of it, as the converter would
// make it of the same inputs: `dravello convert -r INPUTS -o OUT/`, where
// INPUTS are the files chosen (each named, as on a command line) and the
// folders chosen or dropped.
//
// Each file is read once, its bytes kept in the module's memory, and
// examined once: a file that starts like a pack is read as a pack (its
// entries decoded once) and nothing else, any other file is described as a
// picture with every kind recognised. The settings only choose among what
// that found; nothing is read or described again when they change.
import { largestPixels, PackResult, PictureResult } from './dravello-core.mjs';
import { baseName, naturalCompare, outputPaths } from './names.mjs';
import { entryFailure, packFailure, pictureFailure } from './texts.mjs';

// One argument: a file named, or a folder and the files found in it.
//   { name, folder: bool, files: [file] }
// One file:
//   { key, path, relativeFolder, named, held, readFailure, looksLikePack,
//     pack: null | { result, entries: [{ name, result, picture }] },
//     picture: null | picture }
// One picture, made once and kept while its file is open:
//   { id, name, held, description, file, entryName }
export function createLibrary(dravello) {
  const argumentsOpen = [];
  const argumentsByName = new Map();  // "folder:NAME" or "file:NAME" -> argument
  const keys = new Set();
  let nextId = 0;

  function newPicture(name, held, file, entryName) {
    return { id: nextId++, name, held, description: dravello.describe(held), file, entryName };
  }

  // Whether the whole file is wanted before anything else is known of it:
  // a file named by itself, or one with a picture's extension. Of any other
  // file in a folder only its head is read first (examineHead), as the
  // converter looks at a folder.
  function wantsWhole(file) {
    return file.named || taken(file, everything);
  }

  // Examines the head of a file that wantsWhole passed over: true when the
  // whole file is wanted after all (it is a pack). A file of the folder
  // that is no pack stays out of sight: it is known by its name and size.
  function examineHead(file, head) {
    if (head instanceof Error) file.readFailure = head.message || String(head);
    else file.looksLikePack = dravello.looksLikePack(head, file.source.size);
    if (!file.looksLikePack) settle(file, `${file.path}\u0000${file.source.size}`);
    return file.looksLikePack;
  }

  // Takes in a file examined, known by `key`; false (and the file left out)
  // when the same file is open already.
  function settle(file, key) {
    file.examined = true;
    if (keys.has(key)) {
      file.argument.files = file.argument.files.filter((other) => other !== file);
      return false;
    }
    keys.add(key);
    file.key = key;
    return true;
  }

  // Examines the whole of `file` (a Uint8Array, or an Error when the
  // browser could not read them). False when the same file (the same path
  // and bytes) is open already: it is left out.
  function examine(file, bytes) {
    if (bytes instanceof Error) {
      file.readFailure = bytes.message || String(bytes);
      return settle(file, `${file.path}\u0000${file.readFailure}`);
    }
    if (!settle(file, `${file.path}\u0000${bytes.length}\u0000${contentHash(bytes)}`)) return false;
    file.looksLikePack = dravello.looksLikePack(bytes, bytes.length);
    file.held = dravello.hold(bytes);
    if (!file.held) {
      file.outOfMemory = true;
      return true;
    }
    if (dravello.startsLikePack(file.held)) {
      const pack = dravello.readPack(file.held);
      file.pack = {
        result: pack.result,
        entries: pack.entries.map((entry) => ({
          name: entry.name,
          result: entry.result,
          picture: entry.held ? newPicture(`${file.path}/${entry.name}`, entry.held, file, entry.name) : null,
        })),
      };
    } else {
      file.picture = newPicture(file.path, file.held, file, null);
    }
    return true;
  }

  // Takes in files the user chose: [{ file: File, path, relativeFolder,
  // folder }] where `folder` names the folder chosen or dropped that holds
  // it (null for a file named by itself), and the names of the folders
  // dropped (which may hold nothing). Returns the new file records in the
  // order to read them; examine or examineHead then tells which were open
  // already. Nothing here asks the browser for a file's size or date: for
  // thousands of files, each such question costs as much as reading it.
  function add(chosen, folders = []) {
    const added = [];
    const argumentNamed = (name, folder) => {
      const key = `${folder ? 'folder' : 'file'}:${name}`;
      let argument = argumentsByName.get(key);
      if (!argument) {
        argument = { name, folder, files: [] };
        argumentsOpen.push(argument);
        argumentsByName.set(key, argument);
      }
      return argument;
    };
    for (const name of folders) argumentNamed(name, true);
    for (const { file, path, relativeFolder, folder } of chosen) {
      const argument = argumentNamed(folder ?? path, folder !== null);
      const record = {
        key: null, path, relativeFolder, named: folder === null, source: file, argument,
        examined: false, held: null, readFailure: null, outOfMemory: false, looksLikePack: false, pack: null, picture: null,
      };
      argument.files.push(record);
      added.push(record);
    }
    argumentsOpen.sort((a, b) => naturalCompare(a.name, b.name));
    for (const argument of argumentsOpen) argument.files.sort((a, b) => naturalCompare(a.path, b.path));
    added.sort((a, b) => naturalCompare(a.path, b.path));
    return added;
  }

  function clear() {
    for (const argument of argumentsOpen) {
      for (const file of argument.files) {
        const pictures = [file.picture, ...(file.pack?.entries ?? []).map((entry) => entry.picture)].filter(Boolean);
        for (const picture of pictures) {
          dravello.release(picture.description.block);
          if (picture.held !== file.held) dravello.release(picture.held);
        }
        dravello.release(file.held);
      }
    }
    argumentsOpen.length = 0;
    argumentsByName.clear();
    keys.clear();
  }

  // Whether a file found in a folder is taken, as the converter lists a
  // folder: by a picture extension the settings recognise, or as a pack by
  // its content. A file named by itself always is.
  function taken(file, settings) {
    if (file.named || file.looksLikePack) return true;
    const name = baseName(file.path).toLowerCase();
    const extensions = ['.pgd', settings.icons ? '.pid' : null, settings.sprites ? '.psp' : null].filter(Boolean);
    return extensions.some((extension) => name.length > extension.length && name.endsWith(extension));
  }

  // What a picture is under the settings: 'shown', 'off' (a kind the
  // settings switch off), or a failure's reason.
  function pictureState(picture, settings) {
    const { description } = picture;
    if (description.result !== PictureResult.ok) return pictureFailure(description.result);
    if ((description.kind === 'PID' && !settings.icons) || (description.kind === 'PSP' && !settings.sprites)) return 'off';
    return 'shown';
  }

  const everything = { icons: true, sprites: true };

  // What the open files are under `settings`:
  //   groups: [{ title, pack: file | null, pictures, notPictures, offBySettings }]
  //   pictures: every picture shown, in the gallery's order
  //   problems: [{ name, reason }]
  //   switchedOff: [{ name, kind }] of what icons and sprites on would show
  //   outputs: Map from a picture to its path in the converter's output folder
  //   fileCount: the files open
  //   leftOut: the files of the folders left out, neither pictures by their
  //     extensions nor packs
  function survey(settings) {
    const loose = { title: null, pack: null, pictures: [], notPictures: 0, offBySettings: 0 };
    const packGroups = [];
    const problems = [];
    const switchedOff = [];
    const planned = [];
    const batch = argumentsOpen.length > 1 || argumentsOpen.some((argument) => argument.folder);
    let fileCount = 0;
    let leftOut = 0;

    for (const argument of argumentsOpen) {
      let takenCount = 0;
      let offCount = 0;
      for (const file of argument.files) {
        // A file still being read counts once it is there.
        if (!file.examined) continue;
        if (!taken(file, everything)) {
          ++leftOut;
          continue;
        }
        ++fileCount;
        if (!taken(file, settings)) {
          // Left out as the converter leaves it out; the quiet line names
          // what the icons and sprites settings would take in.
          if (file.picture && pictureState(file.picture, everything) === 'shown') {
            switchedOff.push({ name: file.path, kind: file.picture.description.kind });
            ++offCount;
          }
          continue;
        }
        ++takenCount;
        // A file that is no pack takes its place among the outputs' names
        // whether it turns out a picture or not, as in the converter.
        if (!file.pack) planned.push({ picture: file.picture, folder: file.relativeFolder, name: baseName(file.path) });
        if (file.readFailure !== null) {
          problems.push({ name: file.path, reason: ['cannotReadBecause', file.readFailure] });
          continue;
        }
        if (file.outOfMemory) {
          problems.push({ name: file.path, reason: 'tooLarge' });
          continue;
        }
        if (file.pack) {
          if (file.pack.result !== PackResult.ok) {
            problems.push({ name: file.path, reason: packFailure(file.pack.result) });
            continue;
          }
          const group = { title: file.path, pack: file, pictures: [], notPictures: 0, offBySettings: 0 };
          const folder = file.relativeFolder + (batch ? `${baseName(file.path)}/` : '');
          let failed = 0;
          for (const entry of file.pack.entries) {
            const name = `${file.path}/${entry.name}`;
            if (!entry.picture) {
              problems.push({ name, reason: entryFailure(entry.result) });
              ++failed;
              continue;
            }
            const state = pictureState(entry.picture, settings);
            if (state === 'shown') {
              planned.push({ picture: entry.picture, folder, name: entry.name });
              if (pictureTooLarge(entry.picture)) {
                problems.push({ name, reason: 'tooLarge' });
                ++failed;
              } else {
                group.pictures.push(entry.picture);
              }
            } else if (state === 'off') {
              ++group.offBySettings;
              switchedOff.push({ name, kind: entry.picture.description.kind });
            } else if (state === 'dataCutShort') {
              // A picture, but a damaged one.
              problems.push({ name, reason: state });
              ++failed;
            } else {
              ++group.notPictures;
            }
          }
          // A pack named by itself must hold a picture, as the converter
          // wants it to; icons and sprites switched off are no problem. Such
          // a pack is a problem, and no group of the gallery besides.
          if (file.named && failed === 0 && group.pictures.length === 0 && group.offBySettings === 0) {
            problems.push({ name: file.path, reason: 'noPictures' });
          } else {
            packGroups.push(group);
          }
          continue;
        }
        const state = pictureState(file.picture, settings);
        if (state === 'shown') {
          if (pictureTooLarge(file.picture)) problems.push({ name: file.path, reason: 'tooLarge' });
          else loose.pictures.push(file.picture);
        } else if (state === 'off') {
          switchedOff.push({ name: file.path, kind: file.picture.description.kind });
          ++offCount;
        } else {
          problems.push({ name: file.path, reason: state });
        }
      }
      if (argument.folder && takenCount === 0 && offCount === 0) problems.push({ name: argument.name, reason: 'folderEmpty' });
    }

    const byName = (a, b) => naturalCompare(a.name, b.name);
    loose.pictures.sort(byName);
    packGroups.sort((a, b) => naturalCompare(a.title, b.title));
    for (const group of packGroups) group.pictures.sort(byName);
    const groups = [...(loose.pictures.length > 0 ? [loose] : []), ...packGroups];
    const paths = outputPaths(planned, '.png');
    const outputs = new Map(planned.map((source, index) => [source.picture, paths[index]]));
    outputs.delete(null);
    return {
      groups,
      pictures: groups.flatMap((group) => group.pictures),
      problems: problems.sort(byName),
      switchedOff: switchedOff.sort(byName),
      outputs,
      fileCount,
      leftOut,
    };
  }

  return { add, wantsWhole, examineHead, examine, clear, survey, get count() { return keys.size; } };
}

// A 32-bit FNV-1a hash of the bytes: with the path and the size, it tells a
// file chosen again from another one of the same name.
function contentHash(bytes) {
  let hash = 0x811c9dc5;
  for (let at = 0; at < bytes.length; ++at) hash = Math.imul(hash ^ bytes[at], 0x01000193);
  return hash >>> 0;
}

// A picture too large for the page to draw (the converter, with the
// memory of a whole machine, may still convert it).
export function pictureTooLarge(picture) {
  return picture.description.width * picture.description.height > largestPixels;
}
