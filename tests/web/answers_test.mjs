// The page's plain answers and its other hooks, on small maps made for each
// case: #status and its children per search, the suggestion for an
// unsigned tag, each refusal, #results with #copy and #csv, #tags with the
// free values, several maps in #maps, a map at the front of a 4 GiB file,
// the search kept in the address through a reload, and #version.
//
//   node answers_test.mjs --page DIR/index.html --version VERSION --tool PATH/tagfind [--browser chromium|firefox]
import assert from 'node:assert/strict';
import { closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, ENGINE, checks, chooseFiles, chooseFolder, downloaded, frames, pickMap, search, shownAfter, startsOrStops } from './browser.mjs';
import { mapFile } from './maps.mjs';
import { runTool } from './tool.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' }, version: { type: 'string' }, tool: { type: 'string' } } });
if (!options.page || !options.version || !options.tool) {
    console.error('usage: node answers_test.mjs --page INDEX_HTML --version VERSION --tool TAGFIND [--browser chromium|firefox]');
    process.exit(2);
}
options.page = resolve(options.page);
options.tool = resolve(options.tool);

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-answers-'));
const write = (name, bytes) => {
    const path = join(work, name);
    writeFileSync(path, bytes);
    return path;
};

// Tags chosen for the cases: 5 in both fields of sectors 0 and 2, -1 (65535
// unsigned) as sector 1's lotag, -25536 (40000 unsigned) as sector 3's hitag.
const walls = [{ x: 0, y: 0 }, { x: 64, y: 0 }, { x: 64, y: 64 }, { x: 0, y: 64 }];
const sectors = [
    { firstWall: 0, wallCount: 4, lotag: 5, hitag: 5 },
    { firstWall: 1, wallCount: 3, lotag: -1, hitag: 2 },
    { firstWall: 9000, wallCount: 2, lotag: 5, hitag: 1 },
    { firstWall: 2, wallCount: 2, lotag: 1, hitag: -25536 },
];
const tagged = write('tagged.map', mapFile({ sectors, walls }));


const status = async (page) => {
    await frames(page);
    return page.evaluate(() => {
        const element = document.querySelector('#status');
        return {
            outcome: element.dataset.outcome,
            text: element.textContent,
            searches: [...element.querySelectorAll('[data-search]')].map((child) => ({
                search: child.dataset.search,
                outcome: child.dataset.outcome,
                value: child.dataset.value,
                lines: child.dataset.lines,
                carried: child.dataset.carried === 'true',
                suggest: child.querySelector('[data-suggest]')?.dataset.suggest ?? null,
            })),
        };
    });
};

// The rows of a table, each its cells' texts by their columns' names (the
// sort buttons' data-sort), in the order shown.
const cellsOf = (page, selector) =>
    page.$$eval(selector, (rows) =>
        rows.map((row) => {
            const names = [...row.closest('table').querySelectorAll('thead th')].map((th) => th.querySelector('button.sort')?.dataset.sort ?? th.textContent);
            return Object.fromEntries([...row.cells].map((cell, k) => [names[k], cell.textContent]));
        }),
    );
// A row of #results: its search, kind, index, sector, walls, x and y, lotag and hitag.
const match = (search, kind, index, sector, walls, x, y, lotag, hitag) => ({ search, kind, index, sector, walls, x, y, lotag, hitag });

const child = (search, outcome, value, lines, carried = false, suggest = null) => ({ search, outcome, value, lines: String(lines), carried, suggest });

// mode, the two fields, the children expected.
const statusCases = [
    ['a number that sectors carry', 'lotag', '5', '', [child('lotag', 'listed', '5', 2)]],
    ['a number no sector carries', 'hitag', '', '7', [child('hitag', 'none', '7', 0)]],
    ['blank lotag: the next line answers it, and hitag carries it', 'both', '', '5', [child('lotag', 'listed', '5', 2), child('hitag', 'listed', '5', 1, true)]],
    ['junk: no number for either', 'both', 'abc', '5', [child('lotag', 'no-number', '', 0), child('hitag', 'no-number', '', 0)]],
    ['40000: out of range, the signed form suggested in both', 'both', '40000', '', [child('lotag', 'out-of-range', '40000', 0, false, '-25536'), child('hitag', 'out-of-range', '40000', 0, true, '-25536')]],
    ['70000: out of range, nothing to suggest', 'both', '70000', 'x', [child('lotag', 'out-of-range', '70000', 0), child('hitag', 'out-of-range', '70000', 0, true)]],
    ['65535 is the 16 bits of -1', 'lotag', '65535', '', [child('lotag', 'out-of-range', '65535', 0, false, '-1')]],
    ['beyond 32 bits: the number the console compared', 'lotag', '4294967297', '', [child('lotag', 'out-of-range', '2147483647', 0)]],
];

const { check, close, report } = await checks(options.page, work, { size: { width: 1280, height: 800 } });
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    for (const [title, mode, lotag, hitag, expected] of statusCases) {
        await check(`#status: ${title}`, async (page) => {
            await pickMap(page, tagged);
            await search(page, mode, { lotag, hitag });
            const got = await status(page);
            assert.equal(got.outcome, 'loaded');
            assert.deepEqual(got.searches, expected);
            if (title.startsWith('blank lotag')) {
                assert.match(got.text, /next line/, 'the words do not say where the lotag answer came from');
            }
        });
    }

    await check('a suggestion, chosen, searches the signed value in its field', async (page) => {
        await pickMap(page, tagged);
        await search(page, 'both', { lotag: '40000', hitag: '' });
        await page.click('#status [data-search="hitag"] [data-suggest]');
        await frames(page);
        assert.equal(await page.$eval('#hitag', (input) => input.value), '-25536');
        assert.deepEqual((await status(page)).searches[1], child('hitag', 'listed', '-25536', 1));
        await page.click('#status [data-search="lotag"] [data-suggest]');
        await frames(page);
        assert.equal(await page.$eval('#lotag', (input) => input.value), '-25536');
    });

    const refusals = [
        ['cannot-open', null, /could not be read/],
        ['too-short', mapFile({ sectors }).subarray(0, 21), /ends inside its sector count/],
        ['bad-version', mapFile({ version: 6 }), /version 6; only 7 is read/],
        ['over-capacity', mapFile({ sectorCount: 1025 }), /sector count is 1,025; a map holds at most 1,024/],
        ['over-capacity', mapFile({ wallCount: 8193 }), /wall count is 8,193; a map holds at most 8,192/],
    ];
    for (const [outcome, bytes, words] of refusals) {
        await check(`#status of a refused map: ${outcome} (${words.source})`, async (page) => {
            let path;
            if (bytes) {
                path = write(`${outcome}.map`, bytes);
            } else {
                // The browser gives a folder as a file that cannot be read.
                path = join(work, 'a-folder.map');
                mkdirSync(path, { recursive: true });
            }
            await pickMap(page, path);
            const got = await status(page);
            assert.equal(got.outcome, outcome);
            assert.match(got.text, words);
            assert.deepEqual(got.searches, []);
        });
    }

    await check('#results, #copy and #csv give every row, in the columns asked for', async (page) => {
        const downloads = mkdtempSync(join(work, 'downloads-'));
        await pickMap(page, tagged);
        await search(page, 'both', { lotag: '5', hitag: '-25536' });
        const rows = await page.$$eval('#results tbody tr[data-sector]', (trs) => trs.map((tr) => [tr.dataset.search, tr.dataset.sector]));
        assert.deepEqual(rows, [['lotag', '0'], ['lotag', '2'], ['hitag', '3']]);
        // Each row a sector's (the walls carry no tag but 0, and the file ends before a sprite count).
        assert.deepEqual(await cellsOf(page, '#results tbody tr[data-sector]'), [
            match('lotag', 'sector', '0', '0', '4', '0', '0', '5', '5'),
            match('lotag', 'sector', '2', '2', '2', '', '', '5', '1'),
            match('hitag', 'sector', '3', '3', '2', '64', '64', '1', '-25536'),
        ]);
        await page.evaluate(() => {
            navigator.clipboard.writeText = (text) => {
                window.copiedText = text;
                return Promise.resolve();
            };
        });
        await page.click('#copy');
        await page.waitForFunction(() => window.copiedText !== undefined);
        assert.equal(
            await page.evaluate(() => window.copiedText),
            'search\tkind\tindex\tsector\twalls\tx\ty\tlotag\thitag\nlotag\tsector\t0\t0\t4\t0\t0\t5\t5\nlotag\tsector\t2\t2\t2\t\t\t5\t1\nhitag\tsector\t3\t3\t2\t64\t64\t1\t-25536\n',
        );
        // Sorted by a column, a line without co-ordinates last either way.
        const order = async () => {
            await frames(page);
            return page.$$eval('#results tbody tr[data-sector]', (trs) => trs.map((tr) => tr.dataset.search + tr.dataset.sector));
        };
        await page.click('#results th button.sort[data-sort="x"]');
        assert.deepEqual(await order(), ['lotag0', 'hitag3', 'lotag2']);
        assert.equal(await page.$eval('#results th:has(button.sort[data-sort="x"])', (th) => th.getAttribute('aria-sort')), 'ascending');
        await page.click('#results th button.sort[data-sort="x"]');
        assert.deepEqual(await order(), ['hitag3', 'lotag0', 'lotag2']);
        await page.click('#results th button.sort[data-sort="sector"]');
        assert.deepEqual(await order(), ['lotag0', 'lotag2', 'hitag3']);
        assert.equal((await downloaded(page, '#csv', downloads)).toString('utf8'), 'tagged-tagfind.csv');
        assert.equal(
            readFileSync(join(downloads, 'tagged-tagfind.csv'), 'utf8'),
            'search,kind,index,sector,walls,x,y,lotag,hitag\r\nlotag,sector,0,0,4,0,0,5,5\r\nlotag,sector,2,2,2,,,5,1\r\nhitag,sector,3,3,2,64,64,1,-25536\r\n',
        );
    });

    await check('#tags: every value with its count, ascending, the free values, and a choice searches it', async (page) => {
        // Sector 4 lies past the sector count and is not loaded: its tags are not counted.
        const inventory = write('inventory.map', mapFile({ sectors: [...sectors, { lotag: 2, hitag: 3 }], sectorCount: 4, walls }).subarray(0, 4 + 16 + 2 + 40 * 5 + 2 + 32 * 4));
        await pickMap(page, inventory);
        const values = await cellsOf(page, '#tags [data-field]');
        const tags = await page.$$eval('#tags [data-field]', (rows) => rows.map((row) => [row.dataset.field, row.dataset.value, row.dataset.count]));
        assert.deepEqual(tags.map((row, k) => [...row, values[k].value]), [
            ['lotag', '-1', '1', '−1 (65535)'],
            ['lotag', '1', '1', '1'],
            ['lotag', '5', '2', '5'],
            ['hitag', '-25536', '1', '−25536 (40000)'],
            ['hitag', '1', '1', '1'],
            ['hitag', '2', '1', '2'],
            ['hitag', '5', '1', '5'],
        ]);
        assert.equal(await page.$eval('#free-lotag', (element) => element.textContent), '2');
        assert.equal(await page.$eval('#free-hitag', (element) => element.textContent), '3');
        await page.click('#tags [data-field="hitag"][data-value="2"]');
        await frames(page);
        assert.equal(await page.$eval('#hitag', (input) => input.value), '2');
        assert.equal(await page.$eval('#mode', (select) => select.value), 'hitag');
        assert.deepEqual((await status(page)).searches, [child('hitag', 'listed', '2', 1)]);
    });

    await check('several maps: one row each with its matches, a refused one listed, a row shows its map', async (page) => {
        const folder = join(work, 'mod');
        mkdirSync(folder, { recursive: true });
        const paths = [
            join(folder, 'a.map'),
            join(folder, 'b.map'),
            join(folder, 'c.map'),
        ];
        writeFileSync(paths[0], mapFile({ sectors, walls }));
        writeFileSync(paths[1], mapFile({ version: 6 }));
        writeFileSync(paths[2], mapFile({ sectors: [{ lotag: 5 }, { lotag: 5 }, { lotag: 5 }], walls }));
        await page.select('#mode', 'lotag');
        await page.type('#lotag', '5');
        await chooseFiles(page, paths);
        await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all');
        const rows = await page.$$eval('#maps tr[data-map]', (trs) => trs.map((tr) => [tr.dataset.map, tr.dataset.matches, tr.dataset.outcome ?? null]));
        assert.deepEqual(rows, [
            ['a.map', '2', null],
            ['b.map', '0', 'bad-version'],
            ['c.map', '3', null],
        ]);
        // The list follows the answers.
        await page.focus('#lotag');
        await page.keyboard.press('Backspace');
        await page.keyboard.type('1');
        await page.waitForFunction(() => document.querySelector('#maps').dataset.searched === 'all');
        await frames(page);
        assert.deepEqual(await page.$$eval('#maps tr[data-map]', (trs) => trs.map((tr) => tr.dataset.matches)), ['1', '0', '0']);
        // A row's map is read again from its file, and shown once it is.
        await page.click('#maps tr[data-map="c.map"]');
        await page.waitForFunction(() => /tagfind c\.map -lotag/.test(document.querySelector('#command').textContent));
        await page.click('#maps tr[data-map="b.map"]');
        await page.waitForFunction(() => document.querySelector('#status').dataset.outcome === 'bad-version');
        // Files from the chooser cannot be read again: the page says so.
        await page.click('#reload');
        await frames(page);
        assert.match(await page.$eval('#last-read', (element) => element.textContent), /pick them again/);
    });

    await check('#folder: the maps in a folder and its sub-folders, in any case, their paths shown, the other files counted', async (page) => {
        const root = join(work, 'episode');
        mkdirSync(join(root, 'extra'), { recursive: true });
        writeFileSync(join(root, 'e1m1.map'), mapFile({ sectors, walls }));
        writeFileSync(join(root, 'extra', 'SECRET.MAP'), mapFile({ sectors: [{ lotag: 5 }], walls }));
        writeFileSync(join(root, 'extra', 'cut.map'), mapFile({ sectors }).subarray(0, 10));
        writeFileSync(join(root, 'notes.txt'), 'not a map');
        writeFileSync(join(root, 'extra', 'e1m1.map.bak'), mapFile({ sectors, walls }));
        await page.select('#mode', 'lotag');
        await page.type('#lotag', '5');
        await chooseFolder(page, root);
        await page.waitForFunction(() => document.querySelector('#maps').dataset.searched === 'all');
        const rows = await page.$$eval('#maps tr[data-map]', (trs) => trs.map((tr) => [tr.dataset.map, tr.dataset.matches, tr.dataset.outcome ?? null]));
        assert.deepEqual(rows, [
            ['episode/e1m1.map', '2', null],
            ['episode/extra/SECRET.MAP', '1', null],
            ['episode/extra/cut.map', '0', 'too-short'],
        ]);
        assert.match(await page.$eval('#maps-summary', (element) => element.textContent), /^3 maps; 2 other files in the folder skipped/);
    });

    await check('files picked through the browser\'s handles are read again by #reload, as they are now', async (page) => {
        // The handles that the browser's picker gives, standing in for it: each
        // reads its file as the test has last written it, as a saved file would.
        const first = mapFile({ sectors, walls });
        const saved = mapFile({ sectors: [{ lotag: 5 }, { lotag: 5 }, { lotag: 5 }, { lotag: 5 }], walls });
        await page.evaluate((bytes) => {
            window.mapBytes = new Uint8Array(bytes);
            window.showOpenFilePicker = () =>
                Promise.resolve([{ kind: 'file', name: 'level.map', getFile: () => Promise.resolve(new File([window.mapBytes], 'level.map')) }]);
        }, [...first]);
        await page.select('#mode', 'lotag');
        await page.type('#lotag', '5');
        const runs = await page.$eval('#report', (report) => Number(report.dataset.runs || 0));
        await page.click('#map');
        await page.waitForFunction((before) => Number(document.querySelector('#report').dataset.runs || 0) > before, {}, runs);
        assert.deepEqual((await status(page)).searches, [child('lotag', 'listed', '5', 2)]);
        assert.equal(await page.$eval('#map', (input) => input.files[0].name), 'level.map');
        await page.evaluate((bytes) => {
            window.mapBytes = new Uint8Array(bytes);
        }, [...saved]);
        await page.click('#reload');
        await page.waitForFunction(() => document.querySelector('#status [data-search]').dataset.lines === '4');
        assert.match(await page.$eval('#last-read', (element) => element.textContent), /^Last read at \d\d:\d\d:\d\d\.$/);
    });

    await check('a map at the front of a 4 GiB file is read at once', async (page) => {
        const path = join(work, 'huge.map');
        const bytes = mapFile({ sectors, walls });
        const descriptor = openSync(path, 'w');
        writeSync(descriptor, bytes);
        closeSync(descriptor);
        // Sparse: the rest of the 4 GiB takes no room on disk.
        const { truncateSync } = await import('node:fs');
        truncateSync(path, 4 * 1024 ** 3);
        await page.select('#mode', 'lotag');
        await page.type('#lotag', '5');
        const started = Date.now();
        await pickMap(page, path);
        assert.ok(Date.now() - started < 5000, 'reading the front of the file took too long');
        // The console's transcript, and the sectors and walls at the front all there, read as a small map's.
        const tool = await runTool(options.tool, work, 'huge.map', 'lotag', { lotag: '5' });
        assert.equal(await page.$eval('#report', (report) => report.textContent), tool.stdout.toString('utf8'));
        assert.deepEqual((await status(page)).searches, [child('lotag', 'listed', '5', 2)]);
        assert.deepEqual(await cellsOf(page, '#results tbody tr[data-sector]'), [
            match('lotag', 'sector', '0', '0', '4', '0', '0', '5', '5'),
            match('lotag', 'sector', '2', '2', '2', '', '', '5', '1'),
        ]);
    });

    // The map itself never goes into the address. Through a reload Chromium
    // forgets the files picked, and the page starts without a map; Firefox
    // keeps them in their file input, and the page reads them again, as
    // they are now on disk, and says so.
    const keptNote = /kept these files through the reload/;
    await check('the search lives in the address: changed as it changes, restored by a reload', async (page) => {
        const kept = write('kept.map', mapFile({ sectors, walls }));
        await pickMap(page, kept);
        await search(page, 'both', { lotag: '1', hitag: '5' });
        // Written a moment after the typing stops.
        await page.waitForFunction(() => location.hash === '#mode=both&lotag=1&hitag=5', { timeout: 3000 });
        // Saved anew by an editor: lotag 1 in three sectors, not one.
        writeFileSync(kept, mapFile({ sectors: [...sectors, { lotag: 1 }, { lotag: 1 }], walls }));
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
        assert.deepEqual(
            await page.evaluate(() => [document.querySelector('#mode').value, document.querySelector('#lotag').value, document.querySelector('#hitag').value]),
            ['both', '1', '5'],
        );
        if (ENGINE === 'firefox') {
            await page.waitForFunction(() => document.querySelector('#status').dataset.outcome === 'loaded');
            assert.match(await page.$eval('#last-read', (element) => element.textContent), keptNote);
        } else {
            assert.equal(await page.$eval('#empty', (element) => element.checkVisibility()), true);
            await pickMap(page, kept);
        }
        assert.deepEqual((await status(page)).searches.map((one) => [one.value, one.lines]), [['1', '3'], ['5', '1']]);
    });

    // Each pick empties the other input: what a reload finds is the last pick.
    const keptFolder = join(work, 'kept-folder');
    mkdirSync(keptFolder, { recursive: true });
    writeFileSync(join(keptFolder, 'one.map'), mapFile({ sectors, walls }));
    writeFileSync(join(keptFolder, 'two.map'), mapFile({ sectors: [{ lotag: 5 }], walls }));
    const lastPicks = [
        ['a folder, then a file', ['folder', 'file'], 'tagged.map'],
        ['a file, then a folder', ['file', 'folder'], 'one.map'],
    ];
    for (const [title, order, shown] of lastPicks) {
        await check(`a reload after ${title}: ${ENGINE === 'firefox' ? 'the last pick read again' : 'no map'}`, async (page) => {
            await search(page, 'lotag', { lotag: '5' });
            for (const pick of order) {
                await shownAfter(page, () => (pick === 'file' ? chooseFiles(page, [tagged]) : chooseFolder(page, keptFolder)));
            }
            await page.reload({ waitUntil: 'load' });
            await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
            if (ENGINE === 'firefox') {
                await page.waitForFunction((name) => document.querySelector('#command').textContent.includes(name), { timeout: 5000 }, shown);
                await frames(page);
                assert.match(await page.$eval('#last-read', (element) => element.textContent), keptNote);
                assert.equal(await page.$eval('#maps-area', (area) => area.checkVisibility()), shown === 'one.map', 'the list of maps');
            } else {
                await frames(page);
                assert.equal(await page.$eval('#empty', (element) => element.checkVisibility()), true);
            }
        });
    }

    await check('a page opened with a fragment starts with its search', async (page) => {
        await page.goto(pathToFileURL(options.page).href + '#mode=hitag&hitag=2', { waitUntil: 'load' });
        await pickMap(page, tagged);
        assert.deepEqual((await status(page)).searches, [child('hitag', 'listed', '2', 1)]);
    });

    await check('#version is the build\'s version', async (page) => {
        await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
        assert.equal(await page.$eval('#version', (element) => element.textContent), `version ${options.version}`);
    });
} finally {
    await close();
}
report();
