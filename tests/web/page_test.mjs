// The browser page against the console tool: for each case the map is
// written to a file, the native tool runs on it with the answers piped in,
// and the page, opened from disk, is given the same file and answers. Its
// #report must hold the tool's output byte for byte, its exit status must be
// the tool's, and the plan must mark exactly the sectors that were listed.
//
//   node page_test.mjs --page DIR/index.html --tool PATH/tagfind --examples DIR [--screenshot FILE.png] [--browser chromium|firefox]
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, POLICY_MESSAGE, checks, dropFiles, frames, pickMap, screenshotExample, search, startsOrStops } from './browser.mjs';
import { mapFile, range } from './maps.mjs';
import { runTool } from './tool.mjs';

const { values: options } = parseArgs({
    options: {
        ...BROWSER_OPTION,
        page: { type: 'string' },
        tool: { type: 'string' },
        examples: { type: 'string' },
        screenshot: { type: 'string' },
    },
});
for (const required of ['page', 'tool', 'examples']) {
    if (!options[required]) {
        console.error(`usage: node page_test.mjs --page INDEX_HTML --tool TAGFIND --examples DIR [--screenshot PNG] [--browser chromium|firefox]`);
        process.exit(2);
    }
    // The tool runs in the folder of the maps, so every path is made absolute first.
    options[required] = resolve(options[required]);
}

// Six walls declared, the file ending inside the third: the walls it lacks
// load as zeros. Tagged 3: a sector wholly in the file, one reaching past
// it, one whose first wall lies past the file but inside the table (shown
// as 0, 0), one starting before the table, and two whose first walls the
// tool reports as out of range, one of them with walls in the table.
const shortWalls = mapFile({
    sectors: [
        { firstWall: 0, wallCount: 2, lotag: 3 },
        { firstWall: 1, wallCount: 4, lotag: 3 },
        { firstWall: 4, wallCount: 2, lotag: 3 },
        { firstWall: -2, wallCount: 3, lotag: 3 },
        { firstWall: 9000, wallCount: 4, lotag: 3 },
        { firstWall: 8191, wallCount: 1, lotag: 3 },
        { firstWall: 0, wallCount: 6, lotag: 4 },
    ],
    walls: range(6).map((i) => ({ x: 100 * i, y: -50 * i })),
    length: 4 + 16 + 2 + 40 * 7 + 2 + 32 * 2 + 5,
});

// Every table full, every sector tagged 9 and spanning all the walls: the
// most the plan can be asked to mark.
const fullTables = mapFile({
    sectors: range(1024).map(() => ({ firstWall: 0, wallCount: 8192, lotag: 9 })),
    walls: range(8192).map((i) => ({ x: (i % 128) * 64, y: Math.floor(i / 128) * 64 })),
});

const example = { file: 'example.map', from: join(options.examples, 'example.map') };

// mode, answers as typed into the fields, the sectors expected on the plan.
const cases = [
    { title: 'example, lotag', ...example, mode: 'lotag', answers: { lotag: '1' }, marked: [1, 2, 3] },
    { title: 'example, hitag', ...example, mode: 'hitag', answers: { hitag: '5' }, marked: [1, 3, 5] },
    { title: 'example, both', ...example, mode: 'both', answers: { lotag: '1', hitag: '5' }, marked: [1, 2, 3, 5] },
    { title: 'signs', ...example, mode: 'both', answers: { lotag: '+17', hitag: '-1' }, marked: [7] },
    { title: 'a blank answer takes the next', ...example, mode: 'both', answers: { lotag: '', hitag: ' 2' }, marked: [4] },
    { title: 'blanks only', ...example, mode: 'lotag', answers: { lotag: '   ' }, marked: [] },
    { title: 'a letter after the number', ...example, mode: 'both', answers: { lotag: '5x', hitag: '7' }, marked: [1, 3, 5] },
    { title: 'a letter, hitag alone', ...example, mode: 'hitag', answers: { hitag: '7abc' }, marked: [4] },
    { title: 'beyond 32 bits', ...example, mode: 'lotag', answers: { lotag: '4294967297' }, marked: [] },
    {
        title: 'a map ending inside its walls',
        file: 'short walls.map',
        bytes: shortWalls,
        mode: 'lotag',
        answers: { lotag: '3' },
        marked: [0, 1, 2, 3, 4, 5],
        unplaced: [4, 5],
    },
    { title: 'a bad version', file: 'old-version.map', bytes: mapFile({ version: 6 }), mode: 'lotag', answers: { lotag: '0' }, marked: [] },
    {
        title: 'a sector count over capacity',
        file: 'too-many.sectors.map',
        bytes: mapFile({ sectorCount: 1025 }),
        mode: 'both',
        answers: { lotag: '0', hitag: '0' },
        marked: [],
    },
    { title: 'a wall count over capacity', file: 'walls.8193', bytes: mapFile({ wallCount: 8193 }), mode: 'hitag', answers: { hitag: '0' }, marked: [] },
    // The browser gives a folder as a file that cannot be read.
    { title: 'a folder', file: 'maps.d', folder: true, mode: 'lotag', answers: { lotag: '1' }, marked: [] },
    { title: 'full tables', file: 'full.map', bytes: fullTables, mode: 'lotag', answers: { lotag: '9' }, marked: range(1024) },
];

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-test-'));

function writeCase(testCase) {
    const path = join(work, testCase.file);
    if (testCase.folder) {
        mkdirSync(path, { recursive: true });
    } else if (testCase.from) {
        copyFileSync(testCase.from, path);
    } else {
        writeFileSync(path, testCase.bytes);
    }
    return path;
}

// What the tool prints for a case, run where its file is.
const runCase = (testCase) => runTool(options.tool, work, testCase.file, testCase.mode, testCase.answers);

// What the page shows, once it has drawn the frame that follows the last input.
async function pageState(page) {
    await frames(page);
    return page.evaluate(() => ({
        report: document.querySelector('#report').textContent,
        status: document.querySelector('#status').dataset.status,
        marked: [...document.querySelectorAll('.match')].map((mark) => Number(mark.dataset.sector)),
        unplaced: [...document.querySelectorAll('#unplaced .match')].map((mark) => Number(mark.dataset.sector)),
        lotagShown: document.querySelector('#lotag').checkVisibility(),
        hitagShown: document.querySelector('#hitag').checkVisibility(),
        // Each report line made a span of (those near the view): its line,
        // sector and text, and where its text begins in the report's.
        spans: [...document.querySelectorAll('#report .line')].map((span) => {
            const before = document.createRange();
            before.setStart(document.querySelector('#report'), 0);
            before.setEndBefore(span);
            return { line: Number(span.dataset.index), sector: Number(span.dataset.sector), at: before.toString().length, text: span.textContent };
        }),
    }));
}

// The report lines the console printed, in order: each one's sector, text
// (its indent and line end too) and where it begins.
const reportLines = (stdout) => [...stdout.toString('utf8').matchAll(/ {4}SECTOR (-?\d+) contains [^\n]*\n/g)].map((match) => ({ sector: Number(match[1]), at: match.index, text: match[0] }));

// Each check on a fresh page; `allowed` matches the only console errors it is to cause.
const { check, close, report } = await checks(options.page, work);
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    for (const testCase of cases) {
        await check(testCase.title, async (page) => {
            const path = writeCase(testCase);
            const expected = await runCase(testCase);
            await pickMap(page, path);
            await search(page, testCase.mode, testCase.answers);
            const state = await pageState(page);
            assert.equal(
                Buffer.from(state.report, 'utf8').toString('hex'),
                expected.stdout.toString('hex'),
                `#report is not the console's output:\npage:    ${JSON.stringify(state.report)}\nconsole: ${JSON.stringify(expected.stdout.toString('utf8'))}`,
            );
            assert.equal(state.status, String(expected.status), 'exit status');
            assert.deepEqual(state.marked, testCase.marked, 'the sectors marked');
            assert.deepEqual(state.unplaced, testCase.unplaced ?? [], 'the sectors with no wall in the plan');
            assert.equal(state.lotagShown, testCase.mode !== 'hitag', '#lotag shown');
            assert.equal(state.hitagShown, testCase.mode !== 'lotag', '#hitag shown');
            const lines = reportLines(expected.stdout);
            assert.ok(state.spans.length > 0 || lines.length === 0, 'no report line is a span');
            assert.deepEqual(state.spans.filter((span) => JSON.stringify({ sector: span.sector, at: span.at, text: span.text }) !== JSON.stringify(lines[span.line])).slice(0, 3), [], 'a report line\'s span is not where the console printed that line');
        });
    }

    await check('a picked file is the map whatever its name', async (page) => {
        const path = join(work, 'level');
        writeFileSync(path, mapFile({ version: 8 }));
        await pickMap(page, path);
        assert.equal(await page.$eval('#report', (report) => report.textContent), 'Bad File: level');
    });

    await check('a map dropped anywhere on the page is the map', async (page) => {
        const path = writeCase(example);
        // Before a map the page shows what to do in place of the plan; the drop lands there.
        const box = await (await page.$('#empty')).boundingBox();
        const where = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        const runs = await page.$eval('#report', (report) => Number(report.dataset.runs || 0));
        await dropFiles(page, where, [path]);
        await page.waitForFunction((before) => Number(document.querySelector('#report').dataset.runs || 0) > before, {}, runs);
        await search(page, 'lotag', { lotag: '1' });
        assert.deepEqual((await pageState(page)).marked, [1, 2, 3]);
        assert.equal(await page.$eval('#map', (input) => input.files[0].name), 'example.map');
    });

    await check('the answers re-run the search as they change', async (page) => {
        await pickMap(page, writeCase(example));
        await search(page, 'lotag', { lotag: '1' });
        assert.deepEqual((await pageState(page)).marked, [1, 2, 3]);
        await page.keyboard.press('Backspace');
        await page.keyboard.type('2');
        const state = await pageState(page);
        const tool = await runCase({ ...example, mode: 'lotag', answers: { lotag: '2' } });
        assert.equal(state.report, tool.stdout.toString('utf8'));
        assert.deepEqual(state.marked, [4]);
    });

    await check('pointing at a report line picks out its sector and its walls', async (page) => {
        await pickMap(page, writeCase(example));
        await search(page, 'lotag', { lotag: '1' });
        await page.hover('#report .line[data-sector="2"]');
        await frames(page);
        const picked = await page.evaluate(() => ({
            marks: [...document.querySelectorAll('.match.picked')].map((mark) => Number(mark.dataset.sector)),
            dots: (document.querySelector('.picked-walls').getAttribute('d').match(/h0/g) || []).length,
        }));
        assert.deepEqual(picked, { marks: [2], dots: 4 });
    });

    await check('the report lines can be walked with the keyboard', async (page) => {
        await pickMap(page, writeCase(example));
        await search(page, 'lotag', { lotag: '1' });
        // From the answer field, Tab reaches the report's lines.
        await page.focus('#lotag');
        await page.keyboard.press('Tab');
        const pickedNow = async () => {
            await frames(page);
            return page.$$eval('.match.picked', (marks) => marks.map((mark) => Number(mark.dataset.sector)));
        };
        assert.deepEqual(await pickedNow(), [1]);
        await page.keyboard.press('ArrowDown');
        assert.deepEqual(await pickedNow(), [2]);
        await page.keyboard.press('End');
        assert.deepEqual(await pickedNow(), [3]);
        await page.keyboard.press('Escape');
        assert.deepEqual(await pickedNow(), []);
    });

    await check(
        'the page may connect nowhere',
        async (page) => {
            const refused = await page.evaluate(async () => {
                const violation = new Promise((resolve) => {
                    document.addEventListener('securitypolicyviolation', (event) => resolve(event.effectiveDirective));
                });
                // A reserved name that never resolves, should the policy let it through.
                const fetched = await fetch('https://example.invalid/').then(
                    () => 'fetched',
                    () => 'refused',
                );
                return [fetched, await violation];
            });
            assert.deepEqual(refused, ['refused', 'connect-src']);
        },
        { allowed: POLICY_MESSAGE },
    );

    await check('the page fits 320 pixels', async (page) => {
        await page.setViewport({ width: 320, height: 640 });
        await pickMap(page, writeCase(example));
        await search(page, 'both', { lotag: '1', hitag: '5' });
        const widths = await page.evaluate(() => ({
            page: document.documentElement.scrollWidth,
            plan: document.querySelector('#plan').getBoundingClientRect().right,
        }));
        assert.ok(widths.page <= 320 && widths.plan <= 320, `wider than the screen: ${JSON.stringify(widths)}`);
    });

    if (options.screenshot) {
        await check('screenshot of the example search', async (page) => {
            await screenshotExample(page, writeCase(example), options.screenshot, 1200);
            assert.equal((await pageState(page)).marked.length, 3);
        });
    }
} finally {
    await close();
}
report();
