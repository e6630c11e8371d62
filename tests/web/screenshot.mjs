// Writes the README's picture of the page (docs/web-viewer.png): the real
// page in Debian's headless Chromium with the project's own sample pictures
// and packs open, one of them large.
//   node tests/web/screenshot.mjs OUTPUT.png
import path from 'node:path';

import { openBrowser, openPage, renderCount, waitForRender } from './browser.mjs';
import { sampleFiles, testPaths } from './reference.mjs';

const [output] = process.argv.slice(2);
const paths = testPaths();
const session = await openBrowser({ viewport: { width: 1200, height: 820 } });
try {
  const { page } = await openPage(session, '?icons=1&sprites=1&invert=1&transparent=00ff00&checkerboard=0&lang=en');
  const files = sampleFiles(paths).filter((file) => !/pictures\.(fpk|pva)$/.test(file));
  files.push(path.join(paths.samples, 'damaged/wrong-size.pgd'));
  let renders = await renderCount(page);
  await page.setInputFiles('#files', files);
  renders = await waitForRender(page, renders);
  await page.click('#gallery canvas[data-name="masked.pgd"]');
  await page.selectOption('#zoom', '3');
  await page.click('#checkerboard');
  await waitForRender(page, renders);
  await page.evaluate(() => scrollTo(0, 0));
  // The window as a user sees it: the gallery and the view beside it.
  await page.screenshot({ path: output });
  console.log(`Wrote ${output}`);
} finally {
  await session.close();
}
