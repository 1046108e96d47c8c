// The browser page's costs on the largest maps, measured in the page
// itself, so that Chromium and Firefox give the same figures: for picking
// the file, for each keystroke in an answer field, for pointing at report
// lines, for walking them with the arrow keys and for a resize, the time
// from the input event (its time stamp) until the frame that shows what it
// changed is painted, and the longest task meanwhile; and the page's DOM
// nodes. Two maps: the full map (1,024 sectors of 8 walls and 4,096
// sprites, every sector, wall and sprite found by both searches) and the
// worst case (every sector spanning all 8,192 walls, and as many sprites);
// 200 such maps picked at once, each searched again on every
// keystroke; and a mod, 2,000 of them as a folder: the time to every row and
// every map's tags, a keystroke's time to every row, and the tab's memory
// per map.
//
//   node bench.mjs --page DIR/index.html [--browser chromium,firefox] [--limits] [--json FILE]
//
// --browser names the browsers, one after the other (Chromium alone unless
// given); their figures are printed side by side. With --limits it fails
// where a time is over twice its target in any of them (one frame, 16 ms,
// from a keystroke to its frame painted, the median of 40; 50 ms for the
// pick and for any task; 4 s for the mod's maps, 100 ms for any task
// while they are read and for a keystroke's rows), as the browser stage
// runs it on a shared machine, or where the page holds more than 3,000
// nodes or the mod more than 64 KB a map. A figure without a target is
// reported.
//
// How the page is measured, the same in both browsers: a frame is painted
// when the browser has run its animation frame callbacks and the rendering
// after them, which a timer set in the first callback of the frame follows;
// the longest task is the longest gap between the ticks of a chain of
// timers (and, where the browser reports long tasks, the longest of those).
import { linkSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, BROWSERS, chooseFiles, chooseFolder, engineOf, launch, openPage, pickMap } from './browser.mjs';
import { fullMap, worstMap } from './maps.mjs';

const { values: options } = parseArgs({
    options: { ...BROWSER_OPTION, page: { type: 'string' }, limits: { type: 'boolean', default: false }, json: { type: 'string' } },
});
if (!options.page) {
    console.error('usage: node bench.mjs --page INDEX_HTML [--browser chromium,firefox] [--limits] [--json FILE]');
    process.exit(2);
}

// A mod's maps are full ones, walls and sprites included: 2,000 of them are
// 967 MB to read, and each map's every kind indexed.
export const TARGETS = { keystroke: 16, pick: 50, task: 50, nodes: 3000, modPick: 4000, modTask: 100, modKeystroke: 100, modKiB: 64 };
const MOD_MAPS = 2000;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};
const most = (values) => (values.length ? Math.max(...values) : NaN);

// Installed in the page once it has loaded: the probes that the
// measurements read through begin() and end().
//
// - Every input event (keydown, change) is noted with its time stamp, the
//   runs #report has shown (data-runs) and the changes made to the page so
//   far (a MutationObserver's count).
// - Each frame's first animation frame callback (the probe's, asked for a
//   frame ahead, before any the page asks for) notes what the page shows
//   as the frame begins, and sets a timer, which runs once the frame is
//   rendered (or, where the browser renders the next frame first, after
//   that, which has noted what this one showed). An input is painted by the
//   first frame that ends with its run shown (or its first change made):
//   the time from its time stamp until then, and the frame's work, from the
//   frame's first callback (or the input, if later) until then.
// - The longest task: where the browser reports long tasks (of 50 ms or
//   more), the longest it reports; elsewhere the longest gap between the
//   ticks of a chain of timers, which tick whenever the page is idle.
//   Measured from the first change event on (`fromChange`), the tasks of
//   a pick are counted from those that start after its change event (not
//   the browser's before it, which makes the input's list of files).
function installProbes() {
    const probe = {
        measuring: false,
        from: 0,
        longest: 0,
        inputs: [],
        changes: 0,
        lastShown: 0,
        fromChange: false,
    };
    window.benchProbe = probe;
    const runs = () => Number(document.querySelector('#report').dataset.runs || 0);
    const longTasks = PerformanceObserver.supportedEntryTypes.includes('longtask');
    let lastTick = performance.now();
    const longer = (duration) => {
        probe.longest = Math.max(probe.longest, duration);
    };
    let observer = null;
    if (longTasks) {
        observer = new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
                if (probe.measuring && entry.startTime >= probe.from) {
                    longer(entry.duration);
                }
            }
        });
        observer.observe({ type: 'longtask' });
    } else {
        const tick = () => {
            const now = performance.now();
            if (probe.measuring) {
                longer(now - lastTick);
            }
            lastTick = now;
            setTimeout(tick, 0);
        };
        setTimeout(tick, 0);
    }
    let lastChange = performance.now();
    new MutationObserver((records) => {
        probe.changes += records.length;
        lastChange = performance.now();
    }).observe(document.body, { attributes: true, childList: true, subtree: true, characterData: true });
    for (const type of ['keydown', 'change']) {
        window.addEventListener(
            type,
            (event) => {
                const now = performance.now();
                if (probe.fromChange && type === 'change' && !probe.measuring) {
                    Object.assign(probe, { measuring: true, from: now, longest: 0 });
                    lastTick = now;
                }
                if (probe.measuring) {
                    probe.inputs.push({ type, at: event.timeStamp, started: now, runs: runs(), changes: probe.changes, run: null, changed: null, work: null });
                }
            },
            true,
        );
    }
    // The frames begun, the last few: when each began and what the page showed then.
    const frames = [];
    let changesSeen = 0;
    const rendered = (frame) => {
        const next = frames[frames.indexOf(frame) + 1];
        const [ended, shownRuns, shownChanges] = next ? [next.began, next.runs, next.changes] : [performance.now(), runs(), probe.changes];
        for (const input of probe.inputs) {
            if (input.run === null && shownRuns > input.runs) {
                input.run = ended - input.at;
                input.work = ended - Math.max(frame.began, input.started);
            }
            if (input.changed === null && shownChanges > input.changes) {
                input.changed = ended - input.at;
            }
        }
        if (shownChanges !== changesSeen) {
            changesSeen = shownChanges;
            probe.lastShown = ended;
        }
    };
    const frame = () => {
        requestAnimationFrame(frame);
        const begun = { began: performance.now(), runs: runs(), changes: probe.changes };
        frames.push(begun);
        if (frames.length > 8) {
            frames.shift();
        }
        setTimeout(() => rendered(begun), 0);
    };
    requestAnimationFrame(frame);
    probe.begin = (fromChange = false) => {
        Object.assign(probe, { measuring: !fromChange, from: performance.now(), fromChange, longest: 0, inputs: [], lastShown: 0 });
    };
    // Resolves once every input noted is painted and the page has changed
    // nothing for `ms`, looked at in each frame (at most 5 s).
    probe.quiet = (ms) =>
        new Promise((done) => {
            const started = performance.now();
            const look = () => {
                const now = performance.now();
                const painted = probe.inputs.every((input) => input.changed !== null);
                if ((painted && now - lastChange >= ms) || now - started > 5000) {
                    done();
                } else {
                    requestAnimationFrame(look);
                }
            };
            requestAnimationFrame(look);
        });
    probe.end = () => {
        if (observer) {
            for (const entry of observer.takeRecords()) {
                if (probe.measuring && entry.startTime >= probe.from) {
                    longer(entry.duration);
                }
            }
        }
        probe.measuring = false;
        return { longest: probe.longest, inputs: probe.inputs, lastShown: probe.lastShown, longTasks };
    };
}

// A tab on the page with the probes in it.
async function benchPage(browser) {
    const opened = await openPage(browser, options.page, { width: 1280, height: 800 });
    await opened.page.evaluate(installProbes);
    return opened;
}

// What the page does during `body` (from its first change event on, where
// `fromChange`): its longest task, and every input event's times to its
// frame painted (the run shown, `run`; the first change, `changed`) and the
// work to paint its run (`work`: its handler's task and the frame's).
async function measured(page, body, fromChange = false) {
    await page.evaluate((fromChange) => window.benchProbe.begin(fromChange), fromChange);
    await body();
    return page.evaluate(() => window.benchProbe.end());
}

// Waits until the page has painted a frame after what was just done, and a
// little idle time after it, so that the work it caused is measured.
async function settle(page, idle = 80) {
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await sleep(idle);
}

async function domNodes(page) {
    return page.evaluate(() => {
        const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
        let count = 1;
        while (walker.nextNode()) {
            ++count;
        }
        return count;
    });
}

// The hitag field is shown in the frame after the search is chosen; keys typed before go nowhere.
const chooseSearch = async (page, mode) => {
    await page.select('#mode', mode);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
};

const answerBoth = async (page) => {
    await chooseSearch(page, 'both');
    await page.type('#lotag', '1');
    await page.type('#hitag', '1');
    await settle(page);
};

// The keystrokes in the answer fields, each waited out before the next
// (until its frame is painted and the page has changed nothing for 30 ms:
// the one call into the page meanwhile is a task of a fraction of a
// millisecond): every one re-runs both searches over the whole map, and
// each changes what they list: 1 and 1 list 2,048 lines, 1 and 12 or 12 and
// 1 half. Each field is focused before its keys are measured: a focus is no
// keystroke.
async function keystrokes(page, count) {
    const strokes = [];
    let longest = 0;
    for (const field of ['#hitag', '#lotag']) {
        await page.focus(field);
        await settle(page);
        const done = await measured(page, async () => {
            for (let i = 0; i < count; ++i) {
                await page.keyboard.press(i % 2 ? 'Backspace' : '2');
                await page.evaluate(() => window.benchProbe.quiet(30));
            }
            await settle(page);
        });
        strokes.push(...done.inputs.filter((input) => input.type === 'keydown'));
        longest = Math.max(longest, done.longest);
    }
    return { strokes, longest };
}

async function measureMap(browser, path, { warm = false } = {}) {
    const { page, problems } = await benchPage(browser);
    const figures = {};
    figures.nodesBefore = await domNodes(page);
    await answerBoth(page);
    await pickMap(page, path);
    await settle(page);
    figures.lines = await page.$$eval('#report', ([report]) => (report.textContent.match(/SECTOR/g) || []).length);
    figures.nodes = await domNodes(page);

    const { strokes, longest } = await keystrokes(page, warm ? 4 : 20);
    const times = strokes.map((stroke) => stroke.run ?? Infinity);
    const work = strokes.map((stroke) => stroke.work ?? Infinity);
    figures.keystrokeMedian = median(work);
    figures.keystrokeMax = most(work);
    figures.keystrokeShown = median(times);
    figures.keystrokeShownMost = most(times);
    figures.keystrokeLongest = longest;
    figures.longTasks = await page.evaluate(() => PerformanceObserver.supportedEntryTypes.includes('longtask'));
    figures.keystrokes = strokes.length;
    if (process.env.BENCH_DEBUG) {
        console.log(times.map((time, i) => `${time.toFixed(1)}/${work[i].toFixed(1)}`).join(' '));
    }

    // Pointing at the report lines in view, one after another.
    const report = await (await page.$('#report')).boundingBox();
    let done = await measured(page, async () => {
        for (let y = report.y + 8; y < Math.min(report.y + report.height, 790); y += warm ? 90 : 9) {
            await page.mouse.move(report.x + 120, y);
            await sleep(20);
        }
        await page.mouse.move(5, 5);
        await settle(page);
    });
    figures.hoverLongest = done.longest;

    // Walking the lines with the arrow keys, from the first.
    await page.focus('#report .line');
    done = await measured(page, async () => {
        for (let i = 0; i < (warm ? 6 : 60); ++i) {
            await page.keyboard.press('ArrowDown');
            await sleep(40);
        }
        await settle(page);
    });
    const arrows = done.inputs.filter((input) => input.type === 'keydown').map((input) => input.changed ?? Infinity);
    figures.arrowMedian = median(arrows);
    figures.arrowLongest = done.longest;
    figures.focusedSector = await page.evaluate(() => document.activeElement && document.activeElement.dataset.sector);
    figures.nodesWalked = await domNodes(page);

    // A resize: the plan is drawn again at its new size.
    done = await measured(page, async () => {
        await page.setViewport({ width: 1000, height: 800 });
        await settle(page);
    });
    figures.resizeLongest = done.longest;
    await page.close();
    figures.problems = problems;
    return figures;
}

// Picking the file in a page that has just opened, with the answers typed,
// on fresh pages, the median of three: from the file input's change event
// until the frame that shows the run is painted; the longest task, and the
// time until the last frame that changed what the page shows, once the
// page has done everything the pick caused and been idle a while.
async function measurePick(browser, path) {
    const picks = [];
    for (let round = 0; round < 3; ++round) {
        const { page } = await benchPage(browser);
        await answerBoth(page);
        // Until the page has changed nothing for 250 ms: what it holds back
        // below the first screen follows the first frame by 80.
        const done = await measured(page, async () => {
            await pickMap(page, path);
            await page.evaluate(() => window.benchProbe.quiet(250));
        }, true);
        const change = done.inputs.find((input) => input.type === 'change');
        picks.push({
            shown: change && change.run !== null ? change.run : Infinity,
            longest: done.longest,
            all: change ? done.lastShown - change.at : Infinity,
        });
        await page.close();
    }
    return {
        pick: median(picks.map((one) => one.shown)),
        pickLongest: median(picks.map((one) => one.longest)),
        pickAll: median(picks.map((one) => one.all)),
    };
}

// Many maps: 200 of 483 KB picked at once, then keystrokes; the time from
// each keystroke until every map has been searched again (#maps says so),
// the longest task meanwhile, and the nodes with a row per map.
async function measureMaps(browser, paths) {
    const { page, problems } = await benchPage(browser);
    if (!(await page.$('#maps'))) {
        // A page without a list of maps, such as an older one measured for comparison.
        await page.close();
        return null;
    }
    await answerBoth(page);
    await chooseFiles(page, paths);
    // The list makes only the rows in view; its row count says how many it holds.
    await page.waitForFunction((count) => document.querySelector('#maps').getAttribute('aria-rowcount') === String(count + 1) && document.querySelector('#maps').dataset.searched === 'all', { timeout: 60000 }, paths.length);
    // Every map's count follows from the answers in the frame that shows
    // them: the first change of a row's count after a keystroke is every map searched again.
    await page.evaluate(() => {
        window.searchedAll = [];
        window.keyTimes = [];
        new MutationObserver(() => {
            if (window.searchedAll.length < window.keyTimes.length) {
                window.searchedAll.push(performance.now());
            }
        }).observe(document.querySelector('#maps'), { attributes: true, subtree: true, attributeFilter: ['data-matches'] });
        window.addEventListener('keydown', (event) => window.keyTimes.push(event.timeStamp), true);
    });
    await page.focus('#hitag');
    await settle(page);
    const done = await measured(page, async () => {
        for (let i = 0; i < 10; ++i) {
            await page.keyboard.press(i % 2 ? 'Backspace' : '2');
            await page.waitForFunction((n) => window.searchedAll.length >= n, { timeout: 20000 }, i + 1);
            await sleep(30);
        }
    });
    const times = await page.evaluate(() => window.keyTimes.map((at, i) => window.searchedAll[i] - at));
    await settle(page);
    const figures = {
        allSearched: median(times),
        allSearchedMost: most(times),
        longest: done.longest,
        nodes: await domNodes(page),
        rows: await page.$eval('#maps', (table) => Number(table.getAttribute('aria-rowcount')) - 1),
        problems,
    };
    await page.close();
    return figures;
}

// The resident size in KiB of each process below `browserPid` that renders
// pages (Chromium's renderers, Firefox's content processes), by pid, as
// Linux's /proc tells: its own memory, not the pages of the browser's
// code and fonts that it maps (RssAnon, not VmRSS).
function renderers(browserPid) {
    const children = new Map();
    for (const name of readdirSync('/proc')) {
        if (/^\d+$/.test(name)) {
            try {
                const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
                const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
                children.set(parent, [...(children.get(parent) || []), Number(name)]);
            } catch {
                // A process gone meanwhile.
            }
        }
    }
    const resident = new Map();
    const walk = (pid) => {
        for (const child of children.get(pid) || []) {
            try {
                const command = readFileSync(`/proc/${child}/cmdline`, 'utf8');
                if (command.includes('--type=renderer') || command.includes('-isForBrowser')) {
                    resident.set(child, Number(/RssAnon:\s+(\d+)/.exec(readFileSync(`/proc/${child}/status`, 'utf8'))[1]));
                }
            } catch {
                // A process gone meanwhile.
            }
            walk(child);
        }
    };
    walk(browserPid);
    return resident;
}

// What the tab's process grew by since `before` (renderers()), in KiB: the
// growth of the one that grew most, the others being the browser's spares.
function tabGrowth(browserPid, before) {
    let grown = 0;
    for (const [pid, size] of renderers(browserPid)) {
        grown = Math.max(grown, size - (before.get(pid) ?? 0));
    }
    return grown;
}

// A mod: `count` maps of 483 KB in a folder, picked with the folder input.
// From the input's change event: the time until every row has its count and
// the tags of every map are listed (#scope "all"), and the longest task
// meanwhile; then the time from each keystroke until every row's count
// follows (the total changes with it); the nodes; and the tab's own memory
// per map: what it grew by from an empty page with these maps read, less
// what a tab grows by with those of `half` (`halfCount` of them), over the
// maps between (what a browser keeps for itself once it has worked,
// whatever the maps, is no map's).
// Collects `page`'s garbage. Chromium collects it when told. Firefox
// collects it as it goes (reading a mod's files, the most of it at once
// once they are read): the tab's size (its growth since `before`) is
// sampled every half second until it has held within 1% for a second, at
// most 12 s.
async function collector(page) {
    const client = engineOf(page) === 'chromium' ? await page.createCDPSession() : null;
    const pid = page.browser().process().pid;
    return async (before) => {
        if (client) {
            await client.send('HeapProfiler.collectGarbage');
            // The pages it freed are the system's again a moment later.
            await sleep(200);
            return;
        }
        const sizes = [tabGrowth(pid, before)];
        for (let waited = 0; waited < 12000; waited += 500) {
            await sleep(500);
            sizes.push(tabGrowth(pid, before));
            const [a, b, c] = sizes.slice(-3);
            const held = c !== undefined && Math.max(a, b, c) - Math.min(a, b, c) <= 0.01 * Math.abs(c);
            if (held) {
                return;
            }
        }
    };
}

// The search for hitag 1 alone, with the tags of every map, as the mod is measured with.
async function answerMod(page) {
    await chooseSearch(page, 'hitag');
    await page.type('#hitag', '1');
    await page.select('#scope', 'all');
}

// What a tab grows by from an empty page with the `count` maps of `folder`
// (every one read), in KiB, once its garbage is collected.
async function tabWith(browser, folder, count) {
    const { page } = await benchPage(browser);
    const collect = await collector(page);
    const pid = browser.process().pid;
    await collect(new Map());
    const empty = renderers(pid);
    await answerMod(page);
    await chooseFolder(page, folder);
    await page.waitForFunction((total) => document.querySelector('#maps-total')?.dataset.maps === String(total) && document.querySelector('#reading-line').hidden, { timeout: 60000, polling: 200 }, count);
    await collect(empty);
    const grown = tabGrowth(pid, empty);
    await page.close();
    return grown;
}

async function measureMod(browser, folder, count, half, halfCount) {
    const { page, problems } = await benchPage(browser);
    if (!(await page.$('#maps-total'))) {
        // A page without a mod's table of maps, such as an older one measured for comparison.
        await page.close();
        return null;
    }
    const collect = await collector(page);
    const pid = browser.process().pid;
    await collect(new Map());
    const empty = renderers(pid);
    // The hitag search alone, so that each keystroke changes what the maps have found.
    await answerMod(page);
    await page.evaluate((total) => {
        window.changed = null;
        window.allRead = null;
        document.querySelector('#folder').addEventListener('change', () => {
            window.changed = performance.now();
        });
        const done = () =>
            document.querySelector('#maps-total')?.dataset.maps === String(total) &&
            document.querySelector('#reading-line').hidden &&
            document.querySelector('#tags [data-maps]') !== null;
        new MutationObserver(() => {
            if (window.allRead === null && window.changed !== null && done()) {
                window.allRead = performance.now();
            }
        }).observe(document.body, { attributes: true, childList: true, subtree: true });
    }, count);
    let done = await measured(page, async () => {
        await chooseFolder(page, folder);
        await page.waitForFunction(() => window.allRead !== null, { timeout: 120000, polling: 200 });
    }, true);
    const [changed, allRead] = await page.evaluate(() => [window.changed, window.allRead]);
    const figures = { pickToAll: allRead - changed, readingLongest: done.longest };
    // Its memory as a tab's with half the maps is measured: once they are read.
    await collect(empty);
    const grown = tabGrowth(pid, empty);

    await page.evaluate(() => {
        window.keyTimes = [];
        window.totals = [];
        new MutationObserver(() => {
            if (window.totals.length < window.keyTimes.length) {
                window.totals.push(performance.now());
            }
        }).observe(document.querySelector('#maps-total'), { attributes: true, attributeFilter: ['data-found', 'data-sectors'] });
        window.addEventListener('keydown', (event) => window.keyTimes.push(event.timeStamp), true);
    });
    await page.focus('#hitag');
    await settle(page);
    done = await measured(page, async () => {
        for (let i = 0; i < 10; ++i) {
            await page.keyboard.press(i % 2 ? 'Backspace' : '2');
            await page.waitForFunction((n) => window.totals.length >= n, { timeout: 20000 }, i + 1);
            await sleep(30);
        }
    });
    const times = await page.evaluate(() => window.keyTimes.map((at, i) => window.totals[i] - at));
    await settle(page);
    // The keystrokes, one each way in turn, end where they began: the figures below are those of the search for 1.
    const ended = await page.evaluate(() => [document.querySelector('#hitag').value, document.querySelector('#command').textContent]);
    if (ended[0] !== '1') {
        problems.push(`the keystrokes ended with the hitag field “${ended[0]}”, ${ended[1]}`);
    }
    figures.keystroke = median(times);
    figures.keystrokeMost = most(times);
    figures.keystrokeLongest = done.longest;
    figures.nodes = await domNodes(page);
    figures.rows = await page.$eval('#maps', (table) => Number(table.getAttribute('aria-rowcount')) - 1);
    await page.close();
    figures.perMapKiB = (grown - (await tabWith(browser, half, halfCount))) / (count - halfCount);
    figures.problems = problems;
    return figures;
}

// The maps, written once for every browser measured.
const work = mkdtempSync(join(tmpdir(), 'tagfind-web-bench-'));
const results = {};
const phase = (name, since) => process.env.BENCH_DEBUG && console.log(`${name}: ${((Date.now() - since) / 1000).toFixed(1)} s`);
try {
    let since = Date.now();
    const single = [];
    for (const [name, bytes] of [['full map', fullMap()], ['worst case', worstMap()]]) {
        const path = join(work, name.replace(' ', '-') + '.map');
        writeFileSync(path, bytes);
        single.push([name, path]);
    }
    const folder = join(work, 'maps');
    mkdirSync(folder);
    const paths = [];
    for (let i = 0; i < 200; ++i) {
        paths.push(join(folder, `level${String(i).padStart(3, '0')}.map`));
        // Every map full, its tags differing from map to map.
        writeFileSync(paths[i], fullMap(1 + (i % 3)));
    }
    const mod = join(work, 'mod');
    mkdirSync(mod);
    // And the first half of it, the same files, for the memory a map takes.
    const half = join(work, 'half');
    mkdirSync(half);
    const variants = [fullMap(1), fullMap(2), fullMap(3)];
    for (let i = 0; i < MOD_MAPS; ++i) {
        const name = `level${String(i).padStart(4, '0')}.map`;
        writeFileSync(join(mod, name), variants[i % 3]);
        if (i < MOD_MAPS / 2) {
            linkSync(join(mod, name), join(half, name));
        }
    }
    phase('maps written', since);
    for (const engine of BROWSERS) {
        const started = Date.now();
        const session = await launch(engine);
        const figures = {};
        try {
            // A first, shorter run warms the browser's caches and compiles the page's code, as a second visit would.
            since = Date.now();
            await measureMap(session.browser, single[0][1], { warm: true });
            phase(`${engine} warmed`, since);
            for (const [name, path] of single) {
                since = Date.now();
                figures[name] = await measureMap(session.browser, path);
                phase(`${engine} ${name}`, since);
                since = Date.now();
                Object.assign(figures[name], await measurePick(session.browser, path));
                phase(`${engine} ${name} picks`, since);
            }
            since = Date.now();
            figures.maps = await measureMaps(session.browser, paths);
            phase(`${engine} 200 maps`, since);
            since = Date.now();
            figures.mod = await measureMod(session.browser, mod, MOD_MAPS, half, MOD_MAPS / 2);
            phase(`${engine} mod`, since);
            figures.version = await session.browser.version();
        } finally {
            await session.close();
        }
        figures.seconds = (Date.now() - started) / 1000;
        results[engine] = figures;
    }
} finally {
    rmSync(work, { recursive: true, force: true });
}

const ms = (value) => value.toFixed(1);
// A longest task where the browser reports only those of 50 ms or more,
// and reported none, is under 50 ms.
const LONG = 50;
const task = (value, longTasks) => (longTasks && value < LONG ? `<${LONG}` : ms(value));
// Each row: its title, its figure, the figure as shown, its target.
const rows = [
    ['pick the file, to painted', (f) => f.pick, ms, TARGETS.pick],
    ['pick the file, longest task', (f) => f.pickLongest, task, TARGETS.task],
    ['pick the file, to all shown', (f) => f.pickAll, ms, null],
    ['keystroke, median work to painted', (f) => f.keystrokeMedian, ms, TARGETS.keystroke],
    ['keystroke, most work to painted', (f) => f.keystrokeMax, ms, null],
    ['keystroke, median to painted', (f) => f.keystrokeShown, ms, null],
    ['keystroke, most to painted', (f) => f.keystrokeShownMost, ms, null],
    ['keystroke, longest task', (f) => f.keystrokeLongest, task, TARGETS.task],
    ['pointing at lines, longest task', (f) => f.hoverLongest, task, TARGETS.task],
    ['arrow key on a line, median to painted', (f) => f.arrowMedian, ms, null],
    ['arrow key on a line, longest task', (f) => f.arrowLongest, task, TARGETS.task],
    ['resize, longest task', (f) => f.resizeLongest, task, TARGETS.task],
    ['DOM nodes before a map', (f) => f.nodesBefore, String, null],
    ['DOM nodes after the search', (f) => f.nodes, String, TARGETS.nodes],
    ['DOM nodes after walking 60 lines', (f) => f.nodesWalked, String, TARGETS.nodes],
];
const MAPS = ['full map', 'worst case'];
const columns = BROWSERS.flatMap((engine) => MAPS.map((name) => [engine, name]));
const title = 40;
const cell = 12;
console.log([''.padEnd(title), ...BROWSERS.map((engine) => engine.padStart(cell * MAPS.length))].join(''));
console.log(['figure (ms or nodes)'.padEnd(title), ...columns.map(([, name]) => name.padStart(cell)), 'target'.padStart(8)].join(''));
const over = [];
for (const [label, get, shown, target] of rows) {
    const cells = columns.map(([engine, name]) => shown(get(results[engine][name]), results[engine][name].longTasks));
    console.log([label.padEnd(title), ...cells.map((text) => text.padStart(cell)), String(target ?? '').padStart(8)].join(''));
    for (const [k, [engine, name]] of columns.entries()) {
        // Times vary with the machine's load: twice the target fails (and
        // so does no figure at all). A node count does not vary: its target
        // is the limit.
        const limit = target === TARGETS.nodes ? target : 2 * target;
        if (target !== null && !(get(results[engine][name]) <= limit)) {
            over.push(`${engine}, ${name}: ${label} is ${cells[k]}, over its limit ${limit} (target ${target})`);
        }
    }
}
for (const engine of BROWSERS) {
    const figures = results[engine];
    console.log(`${engine} (${figures.version}), measured in ${Math.round(figures.seconds)} s:`);
    for (const name of MAPS) {
        console.log(`  ${name}: ${figures[name].lines} report lines, ${figures[name].keystrokes} keystrokes; focus walked to sector ${figures[name].focusedSector}`);
        for (const problem of figures[name].problems) {
            over.push(`${engine}, ${name}: ${problem}`);
        }
    }
    const maps = figures.maps || { allSearched: NaN, allSearchedMost: NaN, longest: NaN, rows: 0, nodes: 0, problems: ['no list of maps'] };
    const mod = figures.mod || { pickToAll: NaN, readingLongest: NaN, keystroke: NaN, keystrokeMost: NaN, keystrokeLongest: NaN, rows: 0, nodes: 0, perMapKiB: NaN, problems: ['no table of a mod'] };
    console.log(
        `  200 maps of 483 KB: every map searched again ${ms(maps.allSearched)} ms after a keystroke (median; at most ${ms(maps.allSearchedMost)}; target 200), ` +
            `longest task ${task(maps.longest, figures[MAPS[0]].longTasks)} ms (target 50), ${maps.rows} rows, ${maps.nodes} DOM nodes`,
    );
    if (!(maps.allSearched <= 2 * 200) || !(maps.longest <= 2 * TARGETS.task) || maps.rows !== 200) {
        over.push(`${engine}, 200 maps: searched again in ${ms(maps.allSearched)} ms, longest task ${ms(maps.longest)} ms, ${maps.rows} rows`);
    }
    for (const problem of maps.problems) {
        over.push(`${engine}, 200 maps: ${problem}`);
    }
    console.log(
        `  ${MOD_MAPS} maps of 483 KB: every row and every map's tags ${ms(mod.pickToAll)} ms after the pick (target ${TARGETS.modPick}), longest task while read ${task(mod.readingLongest, figures[MAPS[0]].longTasks)} ms (target ${TARGETS.modTask}); ` +
            `every row ${ms(mod.keystroke)} ms after a keystroke (median; at most ${ms(mod.keystrokeMost)}; target ${TARGETS.modKeystroke}), longest task ${task(mod.keystrokeLongest, figures[MAPS[0]].longTasks)} ms; ` +
            `${mod.rows} rows, ${mod.nodes} DOM nodes (target ${TARGETS.nodes}); the tab ${ms(mod.perMapKiB)} KiB a map (target ${TARGETS.modKiB})`,
    );
    if (!(mod.pickToAll <= 2 * TARGETS.modPick) || !(mod.readingLongest <= 2 * TARGETS.modTask) || !(mod.keystroke <= 2 * TARGETS.modKeystroke) || mod.nodes > TARGETS.nodes || !(mod.perMapKiB <= TARGETS.modKiB) || mod.rows !== MOD_MAPS) {
        over.push(`${engine}, ${MOD_MAPS} maps: ${ms(mod.pickToAll)} ms to every row, longest task ${ms(mod.readingLongest)} ms, keystroke ${ms(mod.keystroke)} ms, ${mod.nodes} nodes, ${ms(mod.perMapKiB)} KiB a map, ${mod.rows} rows`);
    }
    for (const problem of mod.problems) {
        over.push(`${engine}, ${MOD_MAPS} maps: ${problem}`);
    }
    figures.maps = maps;
    figures.mod = mod;
}
if (options.json) {
    writeFileSync(resolve(options.json), JSON.stringify(results, null, 2));
}
if (options.limits && over.length) {
    console.log(over.join('\n'));
    process.exit(1);
}
