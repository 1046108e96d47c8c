// Opens the page in the system's Chromium or Firefox ESR, as a user opens it
// from disk, and drives it through its hooks: #map, #mode, #lotag, #hitag,
// #report, .match. Any request that leaves the disk, and any error or
// warning that the page logs, is recorded as a problem for the caller to
// fail on.
//
// Every script takes --browser chromium|firefox (chromium unless given).
// Chromium is driven through its DevTools protocol, Firefox through
// WebDriver BiDi; where the two cannot be driven the same way (a folder
// picked, a drop, a download, the colour scheme, the pixel ratio, the
// print medium), the helpers here do the same thing another way, so that
// a test calls one helper whichever browser runs it.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, relative } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
export const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
export const ENGINES = ['chromium', 'firefox'];

// The option every script takes, for its own parseArgs.
export const BROWSER_OPTION = { browser: { type: 'string', default: 'chromium' } };

// The browsers named by --browser, in its order: one, or for the
// benchmark several, comma separated.
export function browsersNamed(value = 'chromium') {
    const named = value.split(',').filter(Boolean);
    for (const name of named) {
        if (!ENGINES.includes(name)) {
            console.error(`--browser ${value}: each must be one of ${ENGINES.join(', ')}`);
            process.exit(2);
        }
    }
    return named.length ? named : ['chromium'];
}
export const BROWSERS = browsersNamed(parseArgs({ options: BROWSER_OPTION, strict: false, allowPositionals: true }).values.browser);
// The browser this run of a test script drives.
export const ENGINE = BROWSERS[0];

// What each message of a page's content security policy, refusing what it
// names, begins with in the two browsers' consoles.
export const POLICY_MESSAGE = /Content Security Policy|Content-Security-Policy: /;

// What each launched browser is: { engine, downloads }.
const launched = new WeakMap();
export const engineOf = (pageOrBrowser) => launched.get(typeof pageOrBrowser.browser === 'function' ? pageOrBrowser.browser() : pageOrBrowser).engine;

async function launchChromium() {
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
    return { browser, folders: [profile] };
}

// Firefox, its own profile made by puppeteer with the preferences below; its
// downloads go to a folder of their own, from which downloaded() takes them.
// A colour scheme is a preference of the whole browser, so `scheme` is the
// one it starts with (a check in the other one has a browser of its own).
async function launchFirefox(scheme) {
    const downloads = mkdtempSync(join(tmpdir(), 'tagfind-firefox-downloads-'));
    const browser = await puppeteer.launch({
        browser: 'firefox',
        protocol: 'webDriverBiDi',
        executablePath: FIREFOX,
        headless: true,
        // BiDi emulates no media type: the harness sets the tab's medium
        // from the browser's own window (see mediumInChrome), which BiDi
        // reaches only where system access is allowed. The pages opened
        // gain nothing by it: it lets this connection, not them, run there.
        env: { ...process.env, MOZ_REMOTE_ALLOW_SYSTEM_ACCESS: '1' },
        extraPrefsFirefox: {
            // Firefox's own setting, which puppeteer turns off: a file: page
            // is of an origin of its own, as for anyone who opens it.
            'security.fileuri.strict_origin_policy': true,
            'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1,
            // Time stamps to the microsecond, as Chromium's, for the benchmark.
            'privacy.reduceTimerPrecision': false,
            'browser.download.dir': downloads,
            'browser.download.folderList': 2,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            'browser.download.start_downloads_in_tmp_dir': false,
        },
    });
    return { browser, downloads, folders: [downloads] };
}

// `engine` (ENGINE unless given) in the colour scheme `scheme`.
export async function launch(engine = ENGINE, { scheme = 'light' } = {}) {
    const { browser, downloads = null, folders } = engine === 'firefox' ? await launchFirefox(scheme) : await launchChromium();
    launched.set(browser, { engine, downloads, scheme });
    return {
        browser,
        engine,
        async close() {
            await browser.close();
            for (const folder of folders) {
                rmSync(folder, { recursive: true, force: true });
            }
        },
    };
}

// In Firefox each of puppeteer's lookups by selector costs tens of
// milliseconds over BiDi (it asks for the document's node, which Firefox
// takes some 40 ms to give, and makes and drops a handle for every element
// found), and the tests make thousands of them: there the page's methods that take a
// selector do what puppeteer's do, the same way, in one call into the page
// each. The function given is run as the caller wrote it, inside one made
// here around it (the page's policy lets nothing be compiled in the page).
function lookupsInOneCall(page) {
    const inPage = (body) => new Function('selector', '...args', body);
    const one = `const element = document.querySelector(selector);
        if (!element) {
            throw new Error('failed to find element matching selector "' + selector + '"');
        }`;
    page.$eval = (selector, fn, ...args) => page.evaluate(inPage(`${one} return (${fn})(element, ...args);`), selector, ...args);
    page.$$eval = (selector, fn, ...args) => page.evaluate(inPage(`return (${fn})([...document.querySelectorAll(selector)], ...args);`), selector, ...args);
    page.focus = (selector) => page.evaluate(inPage(`${one} element.focus();`), selector);
    page.type = async (selector, text, options) => {
        await page.focus(selector);
        await page.keyboard.type(text, options);
    };
    // As puppeteer selects: the first option of each value, then input and change.
    page.select = (selector, ...values) =>
        page.evaluate(
            inPage(`${one}
            if (!(element instanceof HTMLSelectElement)) {
                throw new Error('Element is not a <select> element.');
            }
            const chosen = [];
            for (const option of element.options) {
                option.selected = false;
            }
            for (const option of element.options) {
                if (args.includes(option.value) && (element.multiple || !chosen.length)) {
                    option.selected = true;
                    chosen.push(option.value);
                }
            }
            element.dispatchEvent(new Event('input', { bubbles: true }));
            element.dispatchEvent(new Event('change', { bubbles: true }));
            return chosen;`),
            selector,
            ...values,
        );
    // As puppeteer points: scrolled to the middle of the view unless wholly
    // in it (as an IntersectionObserver sees it), then at the middle of its
    // first box in the view.
    const point = (selector) =>
        page.evaluate(
            inPage(`${one}
            return new Promise((done) => {
                const observer = new IntersectionObserver(([entry]) => {
                    observer.disconnect();
                    if (entry.intersectionRatio !== 1) {
                        element.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
                    }
                    for (const box of element.getClientRects()) {
                        const left = Math.max(box.left, 0);
                        const top = Math.max(box.top, 0);
                        const right = Math.min(box.right, document.documentElement.clientWidth);
                        const bottom = Math.min(box.bottom, document.documentElement.clientHeight);
                        if (right > left && bottom > top) {
                            done({ x: (left + right) / 2, y: (top + bottom) / 2 });
                            return;
                        }
                    }
                    done(null);
                });
                observer.observe(element);
            });`),
            selector,
        ).then((at) => {
            if (!at) {
                throw new Error(`${selector} is not visible`);
            }
            return at;
        });
    page.click = async (selector, options) => {
        const { x, y } = await point(selector);
        await page.mouse.click(x, y, options);
    };
    page.hover = async (selector) => {
        const { x, y } = await point(selector);
        await page.mouse.move(x, y);
    };
    // As puppeteer waits: polled in each frame (or every `polling` ms), until
    // `timeout` (30 s) has passed; a handle on the value it gave.
    page.waitForFunction = (fn, { polling = 'raf', timeout = 30000 } = {}, ...args) =>
        page.evaluateHandle(
            new Function('polling', 'timeout', '...args', `
            const predicate = (${typeof fn === 'string' ? `() => (${fn})` : fn});
            return new Promise((done, failed) => {
                const until = setTimeout(() => failed(new Error('Waiting failed: ' + timeout + 'ms exceeded')), timeout);
                const poll = async () => {
                    let value;
                    try {
                        value = await predicate(...args);
                    } catch (error) {
                        clearTimeout(until);
                        failed(error);
                        return;
                    }
                    if (value) {
                        clearTimeout(until);
                        done(value);
                    } else if (polling === 'raf') {
                        requestAnimationFrame(poll);
                    } else {
                        setTimeout(poll, polling);
                    }
                };
                poll();
            });`),
            polling,
            timeout,
            ...args,
        );
}

// Sets the medium that the Firefox tab of `page` lays its page out for
// ('print', 'screen', or '' for its own), as the browser's print preview
// does: the page's @media print rules apply, and matchMedia('print') tells
// its listeners. Done in the browser's own window, through the tab's
// browsing context, which BiDi's context id names.
async function mediumInChrome(page, medium) {
    await contextInChrome(page, 'mediumOverride', medium, 'medium');
}

// Sets a property of the Firefox tab's browsing context from the browser's own window.
async function contextInChrome(page, property, value, what) {
    const connection = page.browser().connection;
    const { result } = await connection.send('browsingContext.getTree', { 'moz:scope': 'chrome' });
    const window = result.contexts.find((context) => context.url === 'chrome://browser/content/browser.xhtml');
    assert.ok(window, 'Firefox shows no browser window to set a tab\'s medium from');
    const id = JSON.stringify(page.mainFrame()._id);
    const { result: evaluated } = await connection.send('script.evaluate', {
        expression: `(() => {
            const { NavigableManager } = ChromeUtils.importESModule('chrome://remote/content/shared/NavigableManager.sys.mjs');
            const context = NavigableManager.getBrowsingContextById(${id});
            context[${JSON.stringify(property)}] = ${JSON.stringify(value)};
            return context[${JSON.stringify(property)}];
        })()`,
        target: { context: window.context },
        awaitPromise: false,
    });
    assert.equal(evaluated.type === 'success' && evaluated.result.value, value, `the tab's ${what} is not set: ${JSON.stringify(evaluated)}`);
}

// Forced colours on one open tab, as a high contrast theme gives them:
// in Chromium through its protocol (this puppeteer's emulateMediaFeatures
// does not take the feature), in Firefox on the tab's browsing context.
export async function forceColours(page) {
    if (engineOf(page) === 'firefox') {
        await contextInChrome(page, 'forcedColorsOverride', 'active', 'forced colours');
    } else {
        const client = await page.createCDPSession();
        await client.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
    }
}

// Switches the colour scheme of one open tab ('light' or 'dark'): in
// Chromium through its protocol, in Firefox on the tab's browsing context,
// as its developer tools do; either tells the page's matchMedia listeners.
export async function switchScheme(page, scheme) {
    if (engineOf(page) === 'firefox') {
        await contextInChrome(page, 'prefersColorSchemeOverride', scheme, 'colour scheme');
    } else {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    }
}

// A fresh tab on the page at `indexHtml`, of the given size, opened at
// `address` (the page's own, with a fragment) where one is given; in
// Chromium, in the colour scheme `scheme` where one is given (a Firefox
// browser has its scheme from the start: see launch).
export async function openPage(browser, indexHtml, { width = 1200, height = 900 } = {}, address = pathToFileURL(indexHtml).href, { scheme } = {}) {
    const engine = engineOf(browser);
    const page = await browser.newPage();
    if (engine === 'firefox') {
        lookupsInOneCall(page);
        // As puppeteer's: 'print', 'screen', or null for the browser's own.
        page.emulateMediaType = (type) => mediumInChrome(page, type || '');
    }
    const problems = [];
    await Promise.all([
        page.setViewport({ width, height, deviceScaleFactor: 1 }),
        scheme && engine === 'chromium' ? page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]) : null,
        page.setRequestInterception(true),
    ]);
    page.on('request', (request) => {
        const url = request.url();
        // Firefox draws a list's markers with a font of its own, which it
        // loads from a data: address; the page's policy allows it no font.
        if (url.startsWith('file:') || (engine === 'firefox' && url.startsWith('data:font/'))) {
            request.continue();
        } else {
            problems.push(`request for ${url.slice(0, 80)}`);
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
// `size`, unless a check asks for another), in the browser of --browser: a
// check passes when its body throws nothing and the page made no request
// and logged no error (but those that `allowed` matches). A check in the
// dark colour scheme says so (`scheme: 'dark'`), and a run that has such
// checks may say so from the start (`schemes: ['light', 'dark']`, so that
// Firefox's second browser starts beside the first); one that cannot run in a
// browser names it with the reason (`skip: { firefox: 'why' }`), and is
// counted and named as skipped, never passed. `close` closes the browser
// and removes `work`; `report`, after it, ends the process, failing if any
// check did.
export async function checks(indexHtml, work, { size: pageSize, schemes = ['light'] } = {}) {
    // Firefox's colour scheme is its whole profile's: a dark check has a
    // second browser, started with the first where the run says it will
    // need it, or else the first time a check asks for it.
    let dark = ENGINE === 'firefox' && schemes.includes('dark') ? launch(ENGINE, { scheme: 'dark' }) : null;
    const session = await launch(ENGINE);
    const browserFor = async (scheme) => {
        if (ENGINE !== 'firefox' || scheme !== 'dark') {
            return session.browser;
        }
        dark = dark || launch(ENGINE, { scheme: 'dark' });
        return (await dark).browser;
    };
    const failures = [];
    const skipped = [];
    let passed = 0;
    // Each tab is closed while the next check's opens.
    const closing = [];
    return {
        async check(title, body, { size = pageSize, allowed, scheme, skip = {} } = {}) {
            if (skip[ENGINE]) {
                skipped.push(title);
                console.log(`skip  ${title}\n      not in ${ENGINE}: ${skip[ENGINE]}`);
                return;
            }
            const started = Date.now();
            const { page, problems } = await openPage(await browserFor(scheme), indexHtml, size, undefined, { scheme });
            try {
                await body(page);
                const unexpected = problems.filter((problem) => !(allowed && allowed.test(problem)));
                assert.deepEqual(unexpected, [], 'the page made a request or logged an error');
                passed += 1;
                console.log(`ok    ${title}${process.env.TAGFIND_TIMES ? ` (${Date.now() - started} ms)` : ''}`);
            } catch (error) {
                failures.push(title);
                console.log(`FAIL  ${title}\n${[error.message, ...problems].join('\n').replace(/^/gm, '      ')}`);
            } finally {
                closing.push(page.close().catch(() => {}));
            }
        },
        async close() {
            await Promise.all(closing);
            await session.close();
            if (dark) {
                await (await dark).close();
            }
            rmSync(work, { recursive: true, force: true });
        },
        report() {
            console.log(`${ENGINE}: ${passed} passed, ${failures.length} failed, ${skipped.length} skipped${skipped.length ? `: ${skipped.join('; ')}` : ''}`);
            if (failures.length) {
                console.log(`${failures.length} failed: ${failures.join('; ')}`);
                process.exit(1);
            }
            console.log('all passed');
        },
    };
}

// Files for Firefox to hand to the page as its own, from a file input of
// the harness's that BiDi's input.setFiles fills (it takes files, not
// folders): a handle on the array of their File objects, in the order of
// `paths`. The input is gone again before the page's next task.
async function filesInPage(page, paths) {
    const staging = await page.evaluateHandle(() => {
        const input = document.createElement('input');
        input.type = 'file';
        input.multiple = true;
        input.hidden = true;
        document.body.append(input);
        return input;
    });
    try {
        if (paths.length) {
            await staging.uploadFile(...paths);
        }
        return await page.evaluateHandle((input) => [...input.files], staging);
    } finally {
        await staging.evaluate((input) => input.remove());
        await staging.dispose();
    }
}

// Gives `input` (a selector) the files in the array `files` (a handle) as
// the user's pick, and tells the page as the browser does.
async function giveFiles(page, selector, files) {
    await page.evaluate(
        (selector, files) => {
            const input = document.querySelector(selector);
            const transfer = new DataTransfer();
            files.forEach((file) => transfer.items.add(file));
            input.files = transfer.files;
            input.dispatchEvent(new Event('input', { bubbles: true }));
            input.dispatchEvent(new Event('change', { bubbles: true }));
        },
        selector,
        files,
    );
}

// In Firefox, a folder given as a map: the file chooser picks no folder, and
// a file the browser cannot read is one gone from disk once picked.
async function goneFile(page, folder) {
    const stand = join(mkdtempSync(join(tmpdir(), 'tagfind-gone-')), basename(folder));
    // Not empty: an empty file's bytes are known without reading it.
    writeFileSync(stand, 'gone');
    try {
        return await filesInPage(page, [stand]);
    } finally {
        rmSync(join(stand, '..'), { recursive: true, force: true });
    }
}

// Picks `paths` with the file input `selector` (#map unless given) as a user
// does, without waiting for what follows. A folder among them is given as
// a file that cannot be read, as Chromium gives one.
export async function chooseFiles(page, paths, selector = '#map') {
    const input = await page.$(selector);
    if (engineOf(page) === 'chromium' || !paths.some((path) => statSync(path).isDirectory())) {
        await input.uploadFile(...paths);
        return;
    }
    const handles = [];
    for (const path of paths) {
        handles.push(statSync(path).isDirectory() ? await goneFile(page, path) : await filesInPage(page, [path]));
    }
    const files = await page.evaluateHandle((...lists) => lists.flat(), ...handles);
    await giveFiles(page, selector, files);
}

// Every file below `root`, its path from `root`'s parent with / between
// names (as a folder input gives webkitRelativePath), sorted.
function filesBelow(root) {
    const found = [];
    const walk = (folder) => {
        for (const name of readdirSync(folder).sort()) {
            const path = join(folder, name);
            if (statSync(path).isDirectory()) {
                walk(path);
            } else {
                found.push(path);
            }
        }
    };
    walk(root);
    return found.map((path) => ({ path, relative: relative(join(root, '..'), path).split(/[\\/]/).join('/') }));
}

// Picks the folder `root` with the folder input `selector` (#folder unless
// given), without waiting for what follows. WebDriver BiDi gives a folder
// input no folder: in Firefox its files are given as a folder input gives
// them, each with its path in the folder (webkitRelativePath).
export async function chooseFolder(page, root, selector = '#folder') {
    if (engineOf(page) === 'chromium') {
        await (await page.$(selector)).uploadFile(root);
        return;
    }
    const files = filesBelow(root);
    const handle = await filesInPage(page, files.map((file) => file.path));
    await page.evaluate(
        (list, paths) => list.forEach((file, i) => Object.defineProperty(file, 'webkitRelativePath', { value: paths[i], configurable: true })),
        handle,
        files.map((file) => file.relative),
    );
    await giveFiles(page, selector, handle);
}

// Drops the files at `paths` on the page at `where` ({ x, y }), as a user
// drags them from a file manager. Firefox's BiDi has no drag of files: the
// drop's events are made in the page, with the files in their DataTransfer.
export async function dropFiles(page, where, paths) {
    if (engineOf(page) === 'chromium') {
        const data = { items: [], files: paths, dragOperationsMask: 1 };
        await page.mouse.dragEnter(where, data);
        await page.mouse.dragOver(where, data);
        await page.mouse.drop(where, data);
        return;
    }
    const files = await filesInPage(page, paths);
    await page.evaluate(
        ({ x, y }, files) => {
            const transfer = new DataTransfer();
            files.forEach((file) => transfer.items.add(file));
            const target = document.elementFromPoint(x, y) || document.body;
            for (const type of ['dragenter', 'dragover', 'drop']) {
                target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, dataTransfer: transfer }));
            }
        },
        where,
        files,
    );
}

// Picks the file at `path` as the map (or several files, the first shown)
// and waits for the run that follows, as shownAfter does.
export async function pickMap(page, ...paths) {
    await shownAfter(page, () => chooseFiles(page, paths));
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

// Sets the viewport so that the page is laid out `width` pixels wide (and
// `height` high), as beside a classic scrollbar of the viewport's width
// less `width`, whatever scrollbar the browser draws (Chromium here none,
// Firefox a classic one of 12 pixels): the viewport's width, which media
// queries read.
export async function layOutIn(page, width, height) {
    let viewport = width;
    for (let tries = 0; tries < 3; ++tries) {
        await page.setViewport({ width: viewport, height, deviceScaleFactor: 1 });
        const laid = await page.evaluate(() => document.documentElement.clientWidth);
        if (laid === width) {
            return viewport;
        }
        viewport += width - laid;
    }
    throw new Error(`the page is not laid out in ${width} pixels`);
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
    // A field that the search shows is shown in the next frame; keys typed before go nowhere.
    await frames(page, 1);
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
// its name, as the bytes the file system holds. Chromium saves it there as
// told; Firefox, into its profile's download folder, whence it is moved
// once whole (Firefox writes it as NAME.part first).
export async function downloaded(page, button, folder) {
    const { engine, downloads } = launched.get(page.browser());
    if (engine === 'firefox') {
        for (const left of readdirSync(downloads)) {
            rmSync(join(downloads, left), { recursive: true, force: true });
        }
        await page.click(button);
        let saved = [];
        for (let waited = 0; waited < 10000; waited += 25) {
            const names = readdirSync(downloads, { encoding: 'buffer' });
            saved = names.filter((name) => !name.toString('utf8').endsWith('.part'));
            if (saved.length && saved.length === names.length) {
                break;
            }
            await new Promise((done) => setTimeout(done, 25));
        }
        assert.equal(saved.length, 1, `${button} saved ${saved.length} files`);
        mkdirSync(folder, { recursive: true });
        renameSync(Buffer.concat([Buffer.from(downloads + '/'), saved[0]]), Buffer.concat([Buffer.from(folder + '/'), saved[0]]));
    } else {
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
    }
    const saved = readdirSync(folder, { encoding: 'buffer' });
    assert.equal(saved.length, 1, `the download folder holds ${saved.length} files`);
    return saved[0];
}

// Sets the page's device pixel ratio to `ratio`, its viewport's size kept,
// as a move to a screen of another density does.
export async function setPixelRatio(page, ratio) {
    const { width, height } = page.viewport();
    if (engineOf(page) === 'firefox') {
        await page.setViewport({ width, height, deviceScaleFactor: ratio });
        return;
    }
    // The session stays open with the tab: the emulation lasts as long as it.
    const client = await page.createCDPSession();
    await client.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: false });
    // Chromium's emulation changes the ratio without evaluating the media
    // queries again, as a move to another screen does (nor does it tell a
    // ResizeObserver of device pixels): emulating the media type anew, still
    // none, makes it evaluate them, and changes nothing else.
    await client.send('Emulation.setEmulatedMedia', { media: '' });
}

// The first check of every script: the page starts. Where it stops at once
// (a core whose tables or refusals it does not know), this check says why
// and the run ends with it, rather than every later check failing slowly.
export async function startsOrStops({ check, close, report }) {
    let started = false;
    await check('the page starts: its core describes what the page reads, and each refusal the core names has its words', async (page) => {
        await page.waitForFunction(() => document.querySelector('#version').textContent !== '' || document.querySelector('#status').dataset.status === 'error', { timeout: 10000 });
        const stopped = await page.$eval('#status', (status) => (status.dataset.status === 'error' ? status.textContent : null));
        if (stopped !== null) {
            throw new Error(`the page did not start: ${stopped}`);
        }
        started = true;
    });
    if (!started) {
        await close();
        report();
    }
}

// Picks a folder (its path, or a mod written by maps.mjs, whose `root` it
// is) with #folder and waits until a map is shown and every map is read.
export async function pickFolder(page, folder) {
    await shownAfter(page, () => chooseFolder(page, typeof folder === 'string' ? folder : folder.root));
    await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all', { timeout: 20000 });
    await frames(page);
}

// Waits until the map whose name ends in `file` is shown, with its tables.
export const mapShown = (page, file) =>
    page.waitForFunction((file) => document.querySelector('#command').textContent.includes(file) && !document.querySelector('[aria-busy="true"]'), { timeout: 10000 }, file);

// Catches what the page puts on the clipboard: the function returned
// clicks a button and gives the text it copied.
export async function catchClipboard(page) {
    await page.evaluate(() => {
        window.copiedTexts = [];
        navigator.clipboard.writeText = (text) => {
            window.copiedTexts.push(text);
            return Promise.resolve();
        };
    });
    return async (button) => {
        const before = await page.evaluate(() => window.copiedTexts.length);
        await page.click(button);
        await page.waitForFunction((count) => window.copiedTexts.length > count, { timeout: 5000 }, before);
        return page.evaluate(() => window.copiedTexts[window.copiedTexts.length - 1]);
    };
}

// A folder the browser's directory picker gives, standing in for it:
// every walk and every read sees the files as the test last set them
// (`files`: path in the folder → bytes; window.fakeFiles changes them).
export const fakeFolder = (page, name, files) =>
    page.evaluate((name, files) => {
        window.fakeFiles = new Map(files.map(([path, bytes]) => [path, new Uint8Array(bytes)]));
        const file = (fileName, path) => ({
            kind: 'file',
            name: fileName,
            getFile: () => (window.fakeFiles.has(path) ? Promise.resolve(new File([window.fakeFiles.get(path)], fileName)) : Promise.reject(new DOMException('gone', 'NotFoundError'))),
        });
        const directory = (dirName, prefix) => ({
            kind: 'directory',
            name: dirName,
            async *values() {
                const folders = new Set();
                for (const path of [...window.fakeFiles.keys()]) {
                    if (!path.startsWith(prefix)) {
                        continue;
                    }
                    const rest = path.slice(prefix.length);
                    const slash = rest.indexOf('/');
                    if (slash < 0) {
                        yield file(rest, path);
                    } else if (!folders.has(rest.slice(0, slash))) {
                        folders.add(rest.slice(0, slash));
                        yield directory(rest.slice(0, slash), prefix + rest.slice(0, slash + 1));
                    }
                }
            },
        });
        window.showDirectoryPicker = () => Promise.resolve(directory(name, ''));
    }, name, Object.entries(files).map(([path, bytes]) => [path, [...bytes]]));
