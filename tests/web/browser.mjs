// Debian's Chromium driven by playwright-core, on the built page served from
// 127.0.0.1: for the page's tests, its benchmark and its screenshot. Every
// request the browser makes is logged, and any that would leave 127.0.0.1
// is stopped before it goes out.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { startServer } from '../../web/serve.mjs';
import { testPaths } from './reference.mjs';

// Chromium reads the names of the files it is given in the locale's
// character set: under a locale that is not UTF-8 (a bare machine has none
// set) it leaves out every file whose name is not ASCII. It gets the
// C library's UTF-8 locale then; a UTF-8 locale of the caller's stays.
function browserEnvironment() {
  const characters = process.env.LC_ALL || process.env.LC_CTYPE || process.env.LANG || '';
  return /utf-?8/i.test(characters) ? process.env : { ...process.env, LC_ALL: 'C.UTF-8' };
}

export async function openBrowser(options = {}) {
  const paths = testPaths();
  const { chromium } = createRequire(path.join(paths.npm, 'package.json'))('playwright-core');
  const { server, url } = await startServer(paths.site, 0);
  const browser = await chromium.launch({
    executablePath: process.env.DRAVELLO_CHROMIUM ?? '/usr/bin/chromium',
    // Chromium's sandbox cannot start as root (CI runs as root).
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-background-networking', '--disable-component-update', '--no-pings', '--disable-sync'],
    env: browserEnvironment(),
  });
  const requests = [];
  const session = { browser, url, requests };
  session.context = await openContext(session, options);
  session.close = async () => {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
  };
  return session;
}

// Another browser context of the session's browser, with its own storage:
// `options` as openBrowser takes them, and `mobile` for a phone's emulation
// (a touch screen, a layout viewport that follows the page's width, and
// three device pixels a CSS pixel). Its requests are logged and held to
// 127.0.0.1 as the session's are.
export async function openContext(session, options = {}) {
  const context = await session.browser.newContext({
    acceptDownloads: true,
    locale: options.locale ?? 'en-GB',
    viewport: options.viewport ?? { width: 1280, height: 900 },
    deviceScaleFactor: options.deviceScaleFactor ?? (options.mobile ? 3 : 1),
    isMobile: Boolean(options.mobile),
    hasTouch: Boolean(options.mobile),
    colorScheme: options.colorScheme ?? 'light',
  });
  await context.route('**/*', (route) => {
    const requested = route.request().url();
    session.requests.push(requested);
    if (requested.startsWith(session.url)) route.continue();
    else route.abort('blockedbyclient');
  });
  return context;
}

// Opens the page at `query` and waits for its first render.
export async function openPage(session, query = '') {
  const page = await session.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // A Content-Security-Policy violation, a failed load or any error logged.
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(`${session.url}${query}`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready', null, { timeout: 20000 });
  return { page, errors };
}

// The file choosers the page opens, in turn: `await next()` gives the next
// one (within 10 s). Playwright starts catching choosers only some time
// after a listener is added, so this goes on before the key or click that
// opens one.
export function fileChoosers(page) {
  const opened = [];
  const waiting = [];
  page.on('filechooser', (chooser) => (waiting.length > 0 ? waiting.shift()(chooser) : opened.push(chooser)));
  return {
    next() {
      if (opened.length > 0) return Promise.resolve(opened.shift());
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no file chooser opened')), 10000);
        waiting.push((chooser) => {
          clearTimeout(timer);
          resolve(chooser);
        });
      });
    },
  };
}

// Waits until the page has rendered more than `count` times: after files
// open or a setting changes. Returns the new count.
export async function waitForRender(page, count) {
  await page.waitForFunction((before) => Number(document.body.dataset.renders) > before, count, { timeout: 20000 });
  return Number(await page.evaluate(() => document.body.dataset.renders));
}

export async function renderCount(page) {
  return Number(await page.evaluate(() => document.body.dataset.renders));
}

// Every gallery canvas: { name, output, width, height, rgba } with the RGBA
// read back from the canvas. The gallery draws a canvas when it comes near
// the screen: each one not drawn yet is scrolled to first.
export function galleryPixels(page) {
  return canvasPixels(page, '#gallery canvas[data-name]');
}

// The same of every canvas that `selector` finds.
export async function canvasPixels(page, selector) {
  const canvases = await page.evaluate(async (found) => {
    const read = [];
    for (const canvas of document.querySelectorAll(found)) {
      if (!('drawn' in canvas.dataset)) {
        canvas.scrollIntoView({ block: 'center' });
        const until = performance.now() + 5000;
        while (!('drawn' in canvas.dataset)) {
          if (performance.now() > until) throw new Error(`${canvas.dataset.name} is not drawn`);
          await new Promise((resolve) => requestAnimationFrame(resolve));
        }
      }
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let at = 0; at < pixels.length; at += 0x8000) text += String.fromCharCode(...pixels.subarray(at, at + 0x8000));
      read.push({ name: canvas.dataset.name, output: canvas.dataset.output, width: canvas.width, height: canvas.height, rgba: btoa(text) });
    }
    return read;
  }, selector);
  return canvases.map((canvas) => ({ ...canvas, rgba: new Uint8ClampedArray(Buffer.from(canvas.rgba, 'base64')) }));
}

// Drops `files` on the page as a user lets go of them over it, and returns
// performance.now() in the page just before the drop.
export async function dropFiles(page, files) {
  const contents = files.map((file) => ({ name: path.basename(file), base64: fs.readFileSync(file).toString('base64') }));
  return page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const { name, base64 } of list) {
      const bytes = Uint8Array.from(atob(base64), (character) => character.charCodeAt(0));
      transfer.items.add(new File([bytes], name));
    }
    const before = performance.now();
    document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    return before;
  }, contents);
}
