// The release's smoke test of the browser page: opens the unzipped page from
// disk in the system's headless Chromium, picks the example map, chooses both
// searches, types the example's answers as a user would, and requires the
// console pane to hold exactly the bytes of the golden transcript once it has
// settled. It drives the page through its documented hooks only (#map,
// #mode, #lotag, #hitag, #report) and fails on any page error or request
// that leaves the disk.
//
//   node packaging/smoke-page.mjs --page DIR/index.html --map examples/example.map \
//       --expected examples/example.expected --modules tests/web
//
// The browser is opened as the browser tests open it, by their browser.mjs
// in --modules, with the puppeteer-core that they pin (npm ci --prefix
// tests/web), so that one version is installed.
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: options } = parseArgs({
    options: {
        page: { type: 'string' },
        map: { type: 'string' },
        expected: { type: 'string' },
        modules: { type: 'string' },
    },
});
for (const name of ['page', 'map', 'expected', 'modules']) {
    if (!options[name]) {
        console.error(`smoke-page: --${name} is missing`);
        process.exit(2);
    }
}

const { launch, openPage } = await import(pathToFileURL(join(resolve(options.modules), 'browser.mjs')).href);

// The content is taken as settled once it has not changed for this long.
const SETTLED_MS = 750;
const TIMEOUT_MS = 30000;

const expected = readFileSync(options.expected);
const session = await launch();
let problems = [];
let report;
try {
    let page;
    ({ page, problems } = await openPage(session.browser, resolve(options.page)));

    const input = await page.$('#map');
    await input.uploadFile(resolve(options.map));
    await page.select('#mode', 'both');
    for (const [field, answer] of [['#lotag', '1'], ['#hitag', '5']]) {
        // Emptied first, as someone would select what a field holds and type over it.
        await page.click(field, { clickCount: 3 });
        await page.keyboard.press('Backspace');
        await page.type(field, answer);
    }

    const read = () => page.$eval('#report', (element) => element.textContent);
    const started = Date.now();
    let last = await read();
    let since = Date.now();
    while (Date.now() - since < SETTLED_MS) {
        if (Date.now() - started > TIMEOUT_MS) {
            problems.push(`#report did not settle within ${TIMEOUT_MS} ms`);
            break;
        }
        await new Promise((done) => setTimeout(done, 50));
        const now = await read();
        if (now !== last) {
            last = now;
            since = Date.now();
        }
    }
    report = last;
} finally {
    await session.close();
}

if (report === undefined || !Buffer.from(report, 'utf8').equals(expected)) {
    problems.push(`#report holds ${JSON.stringify(report)}, not ${JSON.stringify(expected.toString('utf8'))}`);
}
if (problems.length > 0) {
    for (const problem of problems) {
        console.error(`smoke-page: ${problem}`);
    }
    process.exit(1);
}
console.log(`smoke-page: ${options.page} reports the example's transcript, ${Buffer.byteLength(report)} bytes`);
