// The browser page's costs on the largest maps, measured in the system's
// Chromium from a trace of the page's main thread: the work of each task
// (script, style, layout, paint) from an input event until its frame is
// painted, for picking the file, for each keystroke in an answer field, for
// pointing at report lines, for walking them with the arrow keys and for a
// resize; and the page's DOM nodes. Two maps: the full map (1,024 sectors of
// 8 walls and 4,096 sprites, every sector, wall and sprite found by both
// searches) and the worst case (every sector spanning all 8,192 walls, and
// as many sprites); 200 such maps picked at once, each searched again on
// every keystroke; and a mod, 2,000 of them as a folder: the time to every
// row and every map's tags, a keystroke's time to every row, and the tab's
// memory per map.
//
//   node bench.mjs --page DIR/index.html [--limits] [--json FILE]
//
// With --limits it fails where a time is over twice its target (one frame,
// 16 ms, of work per keystroke, the median of 40; 50 ms for the pick and for
// any task; 4 s for the mod's maps, 100 ms for any task while they are read
// and for a keystroke's rows), as the
// browser stage runs it on a shared machine, or where the page holds more
// than 3,000 nodes or the mod more than 64 KB a map. A figure without a
// target is reported.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { launch, openPage, pickMap } from './browser.mjs';
import { fullMap, worstMap } from './maps.mjs';

const { values: options } = parseArgs({
    options: { page: { type: 'string' }, limits: { type: 'boolean', default: false }, json: { type: 'string' } },
});
if (!options.page) {
    console.error('usage: node bench.mjs --page INDEX_HTML [--limits] [--json FILE]');
    process.exit(2);
}

// A mod's maps are full ones, walls and sprites included: 2,000 of them are
// 967 MB to read, and each map's every kind indexed.
export const TARGETS = { keystroke: 16, pick: 50, task: 50, nodes: 3000, modPick: 4000, modTask: 100, modKeystroke: 100, modKiB: 64 };
const MOD_MAPS = 2000;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : 0;
};

// The renderer's main-thread tasks in a trace, as [start, end] in ms, the
// input events (keydown, mousemove, ...) with their times, and the frames:
// when the main thread began each and when the compositor drew it.
function mainThreadTasks(trace) {
    const events = JSON.parse(Buffer.from(trace).toString('utf8')).traceEvents;
    const threads = (name) =>
        new Set(
            events
                .filter((event) => event.ph === 'M' && event.name === 'thread_name' && event.args.name === name)
                .map((event) => `${event.pid}:${event.tid}`),
        );
    const main = threads('CrRendererMain');
    const compositor = threads('Compositor');
    const onMain = (event) => main.has(`${event.pid}:${event.tid}`);
    // The microtasks that run once a task is done (promise reactions, such
    // as a file read's) are traced beside the task, not in it: they are
    // part of it, and of its length.
    const checkpoint = 'BlinkScheduler_PerformMicrotaskCheckpoint';
    const tasks = events
        .filter((event) => onMain(event) && event.ph === 'X' && ['RunTask', 'ThreadControllerImpl::RunTask', checkpoint].includes(event.name))
        .map((event) => ({ span: [event.ts / 1000, (event.ts + event.dur) / 1000], microtasks: event.name === checkpoint }))
        .sort((a, b) => a.span[0] - b.span[0]);
    // Nested tasks (a task run inside another) count once, in the outer one,
    // and so do the microtasks that follow a task straight away.
    const outer = [];
    for (const { span, microtasks } of tasks) {
        const last = outer[outer.length - 1];
        if (last && (span[0] < last[1] || (microtasks && span[0] - last[1] < 0.05))) {
            last[1] = Math.max(last[1], span[1]);
        } else {
            outer.push(span);
        }
    }
    // The marks that the listeners installed by markInputs() leave, named after their events.
    const marks = (pattern) =>
        events
            .filter((event) => event.cat === 'blink.user_timing' && pattern.test(event.name))
            .map((event) => ({ type: event.name.replace(pattern, ''), at: event.ts / 1000 }))
            .sort((a, b) => a.at - b.at);
    const inputs = marks(/^input:/);
    const shown = marks(/^page:shown$/).map((mark) => mark.at);
    // A frame that the main thread began is drawn once the compositor has
    // activated its layer tree and then draws: the first draw after that.
    const begun = events.filter((event) => onMain(event) && event.name === 'BeginMainThreadFrame').sort((a, b) => a.ts - b.ts);
    const onCompositor = (name) =>
        events.filter((event) => compositor.has(`${event.pid}:${event.tid}`) && event.name === name).sort((a, b) => a.ts - b.ts);
    const activations = onCompositor('ActivateLayerTree');
    const draws = onCompositor('DrawFrame');
    const frames = begun.map((begin) => {
        const id = begin.args.data && begin.args.data.frameId;
        const activated = activations.find((event) => event.ts >= begin.ts && event.args.frameId === id);
        const drawn = activated && draws.find((event) => event.ts >= activated.ts);
        return { begun: begin.ts / 1000, drawn: drawn ? drawn.ts / 1000 : Infinity };
    });
    return { tasks: outer, inputs, shown, frames };
}

// The work from each mark on, until the next mark (or the trace's end): the
// sum of the tasks that start in that stretch, and the longest of them. A
// stretch begins with the task in which its mark was made, which began just
// before it: that task is the event's, not the stretch before.
function workAfter(tasks, marks) {
    const starts = marks.map((mark) => {
        const holder = tasks.find((task) => task[0] <= mark && mark <= task[1]);
        return holder ? holder[0] : mark;
    });
    return starts.map((start, i) => {
        const end = i + 1 < starts.length ? starts[i + 1] : Infinity;
        const durations = tasks.filter((task) => task[0] >= start && task[0] < end).map((task) => task[1] - task[0]);
        return { work: durations.reduce((a, b) => a + b, 0), longest: Math.max(0, ...durations) };
    });
}

// Only the top-level tasks, the page's marks and the frames' few events
// are traced: the timeline's own events would cost the page more than some
// of its work.
async function traced(page, body) {
    await page.tracing.start({ categories: ['toplevel', 'blink.user_timing', 'disabled-by-default-devtools.timeline.frame'] });
    await body();
    return mainThreadTasks(await page.tracing.stop());
}

// Waits until the page has painted a frame after what was just done, and a
// little idle time after it, so that the work it caused is in the trace.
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

// A mark in the trace when an input event reaches the page, before its
// handlers run; and one when the page has shown a run (#report's data-runs
// counts them), at the end of the task that showed it.
async function markInputs(page) {
    await page.evaluate(() => {
        for (const type of ['keydown', 'change']) {
            window.addEventListener(type, () => performance.mark('input:' + type), true);
        }
        new MutationObserver(() => performance.mark('page:shown')).observe(document.querySelector('#report'), {
            attributes: true,
            attributeFilter: ['data-runs'],
        });
    });
}

async function measureMap(browser, path) {
    const { page, problems } = await openPage(browser, options.page, { width: 1280, height: 800 });
    await markInputs(page);
    const figures = {};
    figures.nodesBefore = await domNodes(page);
    await page.select('#mode', 'both');
    await page.type('#lotag', '1');
    await page.type('#hitag', '1');
    await settle(page);

    await pickMap(page, path);
    await settle(page);
    figures.lines = await page.$$eval('#report', ([report]) => (report.textContent.match(/SECTOR/g) || []).length);
    figures.nodes = await domNodes(page);

    // Keystrokes in the answer fields, each waited out before the next:
    // every one re-runs both searches over the whole map, and each changes
    // what they list: 1 and 1 list 2,048 lines, 1 and 12 or 12 and 1 half.
    // Each field is focused before its keys are traced: a focus is no keystroke.
    const strokes = [];
    for (const field of ['#hitag', '#lotag']) {
        await page.focus(field);
        await settle(page);
        const trace = await traced(page, async () => {
            for (let i = 0; i < 20; ++i) {
                await page.keyboard.press(i % 2 ? 'Backspace' : '2');
                // Nothing is asked of the page meanwhile: the harness's own calls would count as its work.
                await sleep(70);
            }
            await settle(page);
        });
        const keydowns = trace.inputs.filter((input) => input.type === 'keydown').map((input) => input.at);
        strokes.push(...workAfter(trace.tasks, keydowns));
    }
    figures.keystrokeMedian = median(strokes.map((stroke) => stroke.work));
    figures.keystrokeMax = Math.max(...strokes.map((stroke) => stroke.work));
    figures.keystrokeLongest = Math.max(...strokes.map((stroke) => stroke.longest));
    figures.keystrokes = strokes.length;
    if (process.env.BENCH_DEBUG) {
        console.log(strokes.map((stroke) => stroke.work.toFixed(1)).join(' '));
    }

    // Pointing at the report lines in view, one after another.
    const report = await (await page.$('#report')).boundingBox();
    let trace = await traced(page, async () => {
        for (let y = report.y + 8; y < Math.min(report.y + report.height, 790); y += 9) {
            await page.mouse.move(report.x + 120, y);
            await sleep(20);
        }
        await page.mouse.move(5, 5);
        await settle(page);
    });
    figures.hoverLongest = Math.max(0, ...trace.tasks.map((task) => task[1] - task[0]));

    // Walking the lines with the arrow keys, from the first.
    await page.focus('#report .line');
    trace = await traced(page, async () => {
        for (let i = 0; i < 60; ++i) {
            await page.keyboard.press('ArrowDown');
            await sleep(40);
        }
        await settle(page);
    });
    const arrows = workAfter(trace.tasks, trace.inputs.filter((input) => input.type === 'keydown').map((input) => input.at));
    figures.arrowMedian = median(arrows.map((arrow) => arrow.work));
    figures.arrowLongest = Math.max(0, ...arrows.map((arrow) => arrow.longest));
    figures.focusedSector = await page.evaluate(() => document.activeElement && document.activeElement.dataset.sector);
    figures.nodesWalked = await domNodes(page);

    // A resize: the plan is drawn again at its new size.
    trace = await traced(page, async () => {
        await page.setViewport({ width: 1000, height: 800 });
        await settle(page);
    });
    figures.resizeLongest = Math.max(0, ...trace.tasks.map((task) => task[1] - task[0]));
    await page.close();
    figures.problems = problems;
    return figures;
}

// Picking the file in a page that has just opened, with the answers typed,
// on fresh pages, the median of three: the work from the file input's
// change event until the compositor has drawn the frame that shows the
// run (the first frame the main thread began after the page showed it);
// the longest task, and all the work, until the page has done everything
// the pick caused (what follows that frame included) and been idle a while.
async function measurePick(browser, path) {
    const picks = [];
    for (let round = 0; round < 3; ++round) {
        const { page } = await openPage(browser, options.page, { width: 1280, height: 800 });
        await markInputs(page);
        await page.select('#mode', 'both');
        await page.type('#lotag', '1');
        await page.type('#hitag', '1');
        await settle(page);
        const trace = await traced(page, async () => {
            await pickMap(page, path);
            await settle(page, 400);
        });
        const change = trace.inputs.find((input) => input.type === 'change');
        const holder = change && trace.tasks.find((task) => task[0] <= change.at && change.at <= task[1]);
        const start = holder ? holder[0] : change ? change.at : trace.tasks[0][0];
        const tasks = trace.tasks.filter((task) => task[0] >= start);
        // Without the marks or the frames (an older page, a trace that lacks
        // them) the pick is counted until the end.
        // The frame that paints the run: the one begun in the task that
        // showed it (a page that renders in its animation frames), or else the next.
        const shown = trace.shown.find((at) => at >= start);
        const showing = shown !== undefined && trace.tasks.find((task) => task[0] <= shown && shown <= task[1]);
        const frame = shown !== undefined && trace.frames.find((one) => one.begun >= (showing ? showing[0] : shown));
        const painted = frame ? frame.drawn : Infinity;
        const sum = (list) => list.reduce((total, task) => total + task[1] - task[0], 0);
        picks.push({
            work: sum(tasks.filter((task) => task[0] < painted)),
            longest: Math.max(0, ...tasks.map((task) => task[1] - task[0])),
            all: sum(tasks),
        });
        await page.close();
    }
    return {
        pick: median(picks.map((one) => one.work)),
        pickLongest: median(picks.map((one) => one.longest)),
        pickAll: median(picks.map((one) => one.all)),
    };
}

// Many maps: 200 of 483 KB picked at once, then keystrokes; the time from
// each keystroke until every map has been searched again (#maps says so),
// the longest task meanwhile, and the nodes with a row per map.
async function measureMaps(browser, paths) {
    const { page, problems } = await openPage(browser, options.page, { width: 1280, height: 800 });
    if (!(await page.$('#maps'))) {
        // A page without a list of maps, such as an older one measured for comparison.
        await page.close();
        return null;
    }
    await markInputs(page);
    await page.select('#mode', 'both');
    await page.type('#lotag', '1');
    await page.type('#hitag', '1');
    const input = await page.$('#map');
    await input.uploadFile(...paths);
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
    const trace = await traced(page, async () => {
        for (let i = 0; i < 10; ++i) {
            await page.keyboard.press(i % 2 ? 'Backspace' : '2');
            await page.waitForFunction((n) => window.searchedAll.length >= n, { timeout: 20000 }, i + 1);
            await sleep(30);
        }
    });
    const times = await page.evaluate(() => window.keyTimes.map((at, i) => window.searchedAll[i] - at));
    const figures = {
        allSearched: median(times),
        allSearchedMost: Math.max(...times),
        longest: Math.max(0, ...trace.tasks.map((task) => task[1] - task[0])),
        nodes: await domNodes(page),
        rows: await page.$eval('#maps', (table) => Number(table.getAttribute('aria-rowcount')) - 1),
        problems,
    };
    await page.close();
    return figures;
}

// The resident size of the browser's renderers, in KiB: every process below
// the browser's started as a renderer, as Linux's /proc tells.
function rendererResident(browserPid) {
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
    let total = 0;
    const walk = (pid) => {
        for (const child of children.get(pid) || []) {
            try {
                if (readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('--type=renderer')) {
                    total += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${child}/status`, 'utf8'))[1]);
                }
            } catch {
                // A process gone meanwhile.
            }
            walk(child);
        }
    };
    walk(browserPid);
    return total;
}

// A mod: `count` maps of 483 KB in a folder, picked with the folder input.
// From the input's change event: the time until every row has its count and
// the tags of every map are listed (#scope "all"), and the longest task
// meanwhile; then the time from each keystroke until every row's count
// follows (the total changes with it); the nodes; and the renderers' resident
// size above that of the empty page, per map.
async function measureMod(browser, folder, count) {
    const { page, problems } = await openPage(browser, options.page, { width: 1280, height: 800 });
    if (!(await page.$('#maps-total'))) {
        // A page without a mod's table of maps, such as an older one measured for comparison.
        await page.close();
        return null;
    }
    await markInputs(page);
    const client = await page.createCDPSession();
    const collect = async () => {
        await client.send('HeapProfiler.collectGarbage');
        await sleep(500);
    };
    await collect();
    const empty = rendererResident(browser.process().pid);
    // The hitag search alone, so that each keystroke changes what the maps have found.
    await page.select('#mode', 'hitag');
    await page.type('#hitag', '1');
    await page.select('#scope', 'all');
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
    let trace = await traced(page, async () => {
        await (await page.$('#folder')).uploadFile(folder);
        await page.waitForFunction(() => window.allRead !== null, { timeout: 120000, polling: 200 });
    });
    const [changed, allRead] = await page.evaluate(() => [window.changed, window.allRead]);
    // The tasks while the maps are read: from the change event's own on (the
    // browser makes the input's list of files before it, in a task of its own).
    const origin = trace.inputs.find((input) => input.type === 'change');
    const reading = trace.tasks.filter((task) => origin && task[0] >= origin.at);
    const figures = { pickToAll: allRead - changed, readingLongest: Math.max(0, ...reading.map((task) => task[1] - task[0])) };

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
    trace = await traced(page, async () => {
        for (let i = 0; i < 10; ++i) {
            await page.keyboard.press(i % 2 ? 'Backspace' : '2');
            await page.waitForFunction((n) => window.totals.length >= n, { timeout: 20000 }, i + 1);
            await sleep(30);
        }
    });
    const times = await page.evaluate(() => window.keyTimes.map((at, i) => window.totals[i] - at));
    figures.keystroke = median(times);
    figures.keystrokeMost = Math.max(...times);
    figures.keystrokeLongest = Math.max(0, ...trace.tasks.map((task) => task[1] - task[0]));
    figures.nodes = await domNodes(page);
    figures.rows = await page.$eval('#maps', (table) => Number(table.getAttribute('aria-rowcount')) - 1);
    await collect();
    figures.perMapKiB = (rendererResident(browser.process().pid) - empty) / count;
    figures.problems = problems;
    await page.close();
    return figures;
}

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-bench-'));
const session = await launch();
const results = {};
try {
    for (const [name, bytes] of [['full map', fullMap()], ['worst case', worstMap()]]) {
        const path = join(work, name.replace(' ', '-') + '.map');
        writeFileSync(path, bytes);
        // A first run warms the browser's caches and compiles the page's code, as a second visit would.
        await measureMap(session.browser, path);
        results[name] = Object.assign(await measureMap(session.browser, path), await measurePick(session.browser, path));
    }
    const folder = join(work, 'maps');
    mkdirSync(folder);
    const paths = [];
    for (let i = 0; i < 200; ++i) {
        paths.push(join(folder, `level${String(i).padStart(3, '0')}.map`));
        // Every map full, its tags differing from map to map.
        writeFileSync(paths[i], fullMap(1 + (i % 3)));
    }
    results.maps = await measureMaps(session.browser, paths);
    const mod = join(work, 'mod');
    mkdirSync(mod);
    const variants = [fullMap(1), fullMap(2), fullMap(3)];
    for (let i = 0; i < MOD_MAPS; ++i) {
        writeFileSync(join(mod, `level${String(i).padStart(4, '0')}.map`), variants[i % 3]);
    }
    results.mod = await measureMod(session.browser, mod, MOD_MAPS);
} finally {
    await session.close();
    rmSync(work, { recursive: true, force: true });
}

const ms = (value) => value.toFixed(1);
const rows = [
    ['pick the file, work to painted', (f) => ms(f.pick), TARGETS.pick],
    ['pick the file, longest task', (f) => ms(f.pickLongest), TARGETS.task],
    ['pick the file, all its work', (f) => ms(f.pickAll), null],
    ['keystroke, median work to painted', (f) => ms(f.keystrokeMedian), TARGETS.keystroke],
    ['keystroke, most work to painted', (f) => ms(f.keystrokeMax), null],
    ['keystroke, longest task', (f) => ms(f.keystrokeLongest), TARGETS.task],
    ['pointing at lines, longest task', (f) => ms(f.hoverLongest), TARGETS.task],
    ['arrow key on a line, median work', (f) => ms(f.arrowMedian), null],
    ['arrow key on a line, longest task', (f) => ms(f.arrowLongest), TARGETS.task],
    ['resize, longest task', (f) => ms(f.resizeLongest), TARGETS.task],
    ['DOM nodes before a map', (f) => String(f.nodesBefore), null],
    ['DOM nodes after the search', (f) => String(f.nodes), TARGETS.nodes],
    ['DOM nodes after walking 60 lines', (f) => String(f.nodesWalked), TARGETS.nodes],
];
const maps = results.maps || { allSearched: NaN, allSearchedMost: NaN, longest: NaN, rows: 0, nodes: 0, problems: ['no list of maps'] };
delete results.maps;
const mod = results.mod || { pickToAll: NaN, readingLongest: NaN, keystroke: NaN, keystrokeMost: NaN, keystrokeLongest: NaN, rows: 0, nodes: 0, perMapKiB: NaN, problems: ['no table of a mod'] };
delete results.mod;
const names = Object.keys(results);
console.log(['figure (ms or nodes)'.padEnd(36), ...names.map((name) => name.padStart(11)), 'target'.padStart(8)].join(''));
const over = [];
for (const [title, get, target] of rows) {
    console.log([title.padEnd(36), ...names.map((name) => get(results[name]).padStart(11)), String(target ?? '').padStart(8)].join(''));
    for (const name of names) {
        // Times vary with the machine's load: twice the target fails. A
        // node count does not vary: its target is the limit.
        const limit = target === TARGETS.nodes ? target : 2 * target;
        if (target !== null && Number(get(results[name])) > limit) {
            over.push(`${name}: ${title} is ${get(results[name])}, over its limit ${limit} (target ${target})`);
        }
    }
}
for (const name of names) {
    console.log(`${name}: ${results[name].lines} report lines, ${results[name].keystrokes} keystrokes; focus walked to sector ${results[name].focusedSector}`);
    for (const problem of results[name].problems) {
        over.push(`${name}: ${problem}`);
    }
}
console.log(
    `200 maps of 483 KB: every map searched again ${ms(maps.allSearched)} ms after a keystroke (median; at most ${ms(maps.allSearchedMost)}; target 200), ` +
        `longest task ${ms(maps.longest)} ms (target 50), ${maps.rows} rows, ${maps.nodes} DOM nodes`,
);
if (maps.allSearched > 2 * 200 || maps.longest > 2 * TARGETS.task || maps.rows !== 200) {
    over.push(`200 maps: searched again in ${ms(maps.allSearched)} ms, longest task ${ms(maps.longest)} ms, ${maps.rows} rows`);
}
for (const problem of maps.problems) {
    over.push(`200 maps: ${problem}`);
}
console.log(
    `${MOD_MAPS} maps of 483 KB: every row and every map's tags ${ms(mod.pickToAll)} ms after the pick (target ${TARGETS.modPick}), longest task while read ${ms(mod.readingLongest)} ms (target ${TARGETS.modTask}); ` +
        `every row ${ms(mod.keystroke)} ms after a keystroke (median; at most ${ms(mod.keystrokeMost)}; target ${TARGETS.modKeystroke}), longest task ${ms(mod.keystrokeLongest)} ms; ` +
        `${mod.rows} rows, ${mod.nodes} DOM nodes (target ${TARGETS.nodes}); the tab ${ms(mod.perMapKiB)} KiB a map above an empty page (target ${TARGETS.modKiB})`,
);
if (!(mod.pickToAll <= 2 * TARGETS.modPick) || mod.readingLongest > 2 * TARGETS.modTask || mod.keystroke > 2 * TARGETS.modKeystroke || mod.nodes > TARGETS.nodes || mod.perMapKiB > TARGETS.modKiB || mod.rows !== MOD_MAPS) {
    over.push(`${MOD_MAPS} maps: ${ms(mod.pickToAll)} ms to every row, longest task ${ms(mod.readingLongest)} ms, keystroke ${ms(mod.keystroke)} ms, ${mod.nodes} nodes, ${ms(mod.perMapKiB)} KiB a map, ${mod.rows} rows`);
}
for (const problem of mod.problems) {
    over.push(`${MOD_MAPS} maps: ${problem}`);
}
results.maps = maps;
results.mod = mod;
if (options.json) {
    writeFileSync(resolve(options.json), JSON.stringify(results, null, 2));
}
if (options.limits && over.length) {
    console.log(over.join('\n'));
    process.exit(1);
}
