// Opens the page in the system's Chromium, as a user opens it from disk, and
// drives it through its hooks: #map, #mode, #lotag, #hitag, #report, .match.
// Any request that leaves the disk, and any error or warning that the page
// logs, is recorded as a problem for the caller to fail on.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

export async function launch() {
    const profile = mkdtempSync(join(tmpdir(), 'tagfind-chromium-'));
    const args = [
        '--headless',
        '--disable-gpu',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        `--user-data-dir=${profile}`,
        // Screenshots of the whole width, whatever the page's height.
        '--hide-scrollbars',
    ];
    // Chromium's sandbox cannot start as root; as anyone else it stays on.
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    // headless is left to the flag above, so that the flags are the ones listed.
    const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: false, args });
    return {
        browser,
        async close() {
            await browser.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// A fresh tab on the page at `indexHtml`, of the given size, opened at
// `address` (the page's own, with a fragment) where one is given.
export async function openPage(browser, indexHtml, { width = 1200, height = 900 } = {}, address = pathToFileURL(indexHtml).href) {
    const page = await browser.newPage();
    const problems = [];
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.setRequestInterception(true);
    page.on('request', (request) => {
        if (request.url().startsWith('file:')) {
            request.continue();
        } else {
            problems.push(`request for ${request.url().slice(0, 80)}`);
            request.abort();
        }
    });
    page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warn') {
            problems.push(`console ${message.type()}: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.goto(address, { waitUntil: 'load' });
    return { page, problems };
}

// A run of checks, each on a fresh tab of the page at `indexHtml` (of
// `size`, unless a check asks for another): a check
// passes when its body throws nothing and the page made no request and
// logged no error (but those that `allowed` matches). `close` closes the
// browser and removes `work`; `report`, after it, ends the process, failing
// if any check did.
export async function checks(indexHtml, work, { size: pageSize } = {}) {
    const session = await launch();
    const failures = [];
    return {
        async check(title, body, { size = pageSize, allowed } = {}) {
            const { page, problems } = await openPage(session.browser, indexHtml, size);
            try {
                await body(page);
                const unexpected = problems.filter((problem) => !(allowed && allowed.test(problem)));
                assert.deepEqual(unexpected, [], 'the page made a request or logged an error');
                console.log(`ok    ${title}`);
            } catch (error) {
                failures.push(title);
                console.log(`FAIL  ${title}\n${[error.message, ...problems].join('\n').replace(/^/gm, '      ')}`);
            } finally {
                await page.close();
            }
        },
        async close() {
            await session.close();
            rmSync(work, { recursive: true, force: true });
        },
        report() {
            if (failures.length) {
                console.log(`${failures.length} failed: ${failures.join('; ')}`);
                process.exit(1);
            }
            console.log('all passed');
        },
    };
}

// Picks the file at `path` as the map (or several files, the first shown)
// and waits for the run that follows, as shownAfter does.
export async function pickMap(page, ...paths) {
    const input = await page.$('#map');
    await shownAfter(page, () => input.uploadFile(...paths));
}

// Does `action` (a pick of maps, a click) and waits for the run that follows,
// and for what the page shows after its first frame (while it is busy).
// The page is watched for the two attributes that say so, not polled: a
// poll runs in every frame, and the benchmark would count it as the page's.
export async function shownAfter(page, action) {
    const runs = await page.$eval('#report', (report) => Number(report.dataset.runs || 0));
    await action();
    await page.evaluate(
        (before) =>
            new Promise((done, failed) => {
                const shown = () => Number(document.querySelector('#report').dataset.runs || 0) > before && !document.querySelector('[aria-busy="true"]');
                if (shown()) {
                    done();
                    return;
                }
                const observer = new MutationObserver(() => {
                    if (shown()) {
                        observer.disconnect();
                        clearTimeout(timer);
                        done();
                    }
                });
                observer.observe(document.body, { attributes: true, subtree: true, attributeFilter: ['data-runs', 'aria-busy'] });
                const timer = setTimeout(() => {
                    observer.disconnect();
                    failed(new Error('the page showed no run of the picked map within 20 s'));
                }, 20000);
            }),
        runs,
    );
}

// Waits until the page has drawn `count` frames: what an input changes may be
// rendered in the next animation frame, not in the input's own task.
export async function frames(page, count = 2) {
    await page.evaluate(
        (left) =>
            new Promise((done) => {
                const next = (n) => (n ? requestAnimationFrame(() => next(n - 1)) : done());
                next(left);
            }),
        count,
    );
}

// Chooses the search and types the answers as a user does, key by key, and
// waits for the frames that show them.
export async function search(page, mode, answers) {
    await page.select('#mode', mode);
    for (const field of ['lotag', 'hitag']) {
        if (answers[field] === undefined) {
            continue;
        }
        await page.$eval(`#${field}`, (input) => {
            input.value = '';
            input.dispatchEvent(new Event('input'));
        });
        await page.type(`#${field}`, answers[field]);
    }
    await frames(page);
}

// The example search, examples/example.map with lotag 1, in a page of the
// given width: a picture of the page's controls, console and plan.
export async function screenshotExample(page, exampleMap, path, width) {
    await page.setViewport({ width, height: 800, deviceScaleFactor: 1 });
    await pickMap(page, exampleMap);
    await search(page, 'lotag', { lotag: '1' });
    // The answer field keeps the focus, as it would for someone typing, without its caret.
    await page.$eval('#lotag', (input) => {
        input.style.caretColor = 'transparent';
    });
    const main = await page.$('main');
    await main.screenshot({ path });
}

// Clicks `button` and waits for the one file the page saves, into `folder`:
// its name, as the bytes the file system holds.
export async function downloaded(page, button, folder) {
    const client = await page.browser().target().createCDPSession();
    try {
        const ended = new Promise((done) => {
            client.on('Browser.downloadProgress', (event) => {
                if (event.state === 'completed' || event.state === 'canceled') {
                    done(event.state);
                }
            });
        });
        await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
        await page.click(button);
        const state = await Promise.race([ended, new Promise((done) => setTimeout(() => done('no download within 10 s'), 10000))]);
        assert.equal(state, 'completed', `${button} saved no file`);
    } finally {
        await client.detach();
    }
    const saved = readdirSync(folder, { encoding: 'buffer' });
    assert.equal(saved.length, 1, `the download folder holds ${saved.length} files`);
    return saved[0];
}
