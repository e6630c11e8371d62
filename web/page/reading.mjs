// Reading the files the user gives: several at once, never all at once.

// Files read at once: enough to keep the browser's reads busy, few enough
// that a folder of large files is not all in memory twice.
const parallelReads = 32;

// A blob's bytes, or the Error the browser gave for them.
export function readBytes(blob) {
  return blob.arrayBuffer().then((buffer) => new Uint8Array(buffer), (error) => (error instanceof Error ? error : new Error(String(error))));
}

// Runs `task(item)` for every item, at most parallelReads at once, in the
// items' order as far as starting goes.
export async function forEachInTurn(items, task) {
  let next = 0;
  async function worker() {
    while (next < items.length) await task(items[next++]);
  }
  await Promise.all(Array.from({ length: Math.min(parallelReads, items.length) }, worker));
}
