// The page at work on a whole mod, a folder of maps, each case on a small
// folder made for it: the tags in use in every readable map (#scope, the
// sort buttons, #tags-single, the free values, a choice that searches every
// map); the maps as a table of results whose counts are the console tool's
// on maps where they could differ, sorted, filtered and totalled; one
// export of every map's lines (#copy-all, #csv-all) against the console
// tool's; the plan fitted to the matches (#zoom-matches) and a picked
// sector kept in view through a zoom; a link that opens the same search,
// map and sector (#copy-link); #reload that sees maps added, removed and
// changed in a folder picked through the browser's directory handle
// (#changes); the sectors that share the picked one's tags (#links and the
// plan's lines to them); #progress while a folder is read; and, on a phone,
// the controls folded to one line and the plan kept when a ring is tapped.
//
// Everything is read through the page's hooks and what it shows, and after
// an input only once the page has drawn a frame or two.
//
//   node mod_test.mjs --page DIR/index.html --tool PATH/tagfind [--browser chromium|firefox]
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, checks, chooseFolder, downloaded, frames, openPage, pickMap, search, shownAfter, startsOrStops, pickFolder, mapShown, catchClipboard, fakeFolder } from './browser.mjs';
import { fullMap, mapFile, range } from './maps.mjs';
import { runTool } from './tool.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' }, tool: { type: 'string' } } });
if (!options.page || !options.tool) {
    console.error('usage: node mod_test.mjs --page INDEX_HTML --tool TAGFIND [--browser chromium|firefox]');
    process.exit(2);
}
options.page = resolve(options.page);
options.tool = resolve(options.tool);

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-mod-'));

// A folder of files, `files` by their paths inside it (sub-folders made as
// needed); its maps are described by `maps`: { path, bytes, sectors }, the
// sectors being those the map loads, for what the tool does not print.
function makeFolder(name, maps, others = {}) {
    const root = join(work, name);
    for (const [path, bytes] of [...maps.map((map) => [map.path, map.bytes]), ...Object.entries(others)]) {
        mkdirSync(dirname(join(root, path)), { recursive: true });
        writeFileSync(join(root, path), bytes);
    }
    // The order the page lists a folder's maps in: by their paths.
    const listed = [...maps].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
    return { root, name, maps: listed };
}

// Four walls at the corners of a square of `side` whose top left is (x, y).
const square = (x, y, side = 64) => [{ x, y }, { x: x + side, y }, { x: x + side, y: y + side }, { x, y: y + side }];

// The report lines that the console tool prints for a map, per search in
// the order they run: { search, sector, walls, x, y } (x and y null for a
// line without co-ordinates), and its exit status.
const PROMPT_OR_LINE = /Enter sector (lotag|hitag) to search for:|SECTOR (-?\d+) contains (-?\d+) walls and has (?:co-ords: (-?\d+), (-?\d+)|no co-ords)/g;
async function toolLines(folder, map, mode, answers) {
    const path = join(folder.root, map.path);
    const { stdout, status } = await runTool(options.tool, dirname(path), basename(path), mode, answers);
    const lines = [];
    let search = null;
    for (const match of stdout.toString('utf8').matchAll(PROMPT_OR_LINE)) {
        if (match[1]) {
            search = match[1];
        } else {
            lines.push({ search, sector: Number(match[2]), walls: Number(match[3]), x: match[4] ?? null, y: match[5] ?? null });
        }
    }
    return { lines, status };
}

const distinct = (lines) => new Set(lines.map((line) => line.sector)).size;

// Waits for `condition` (a function run in the page, with `args`), giving
// up quietly: the assertion after it then says what the page shows.
const settle = (page, condition, ...args) => page.waitForFunction(condition, { timeout: 5000 }, ...args).catch(() => {});

// Clicks `button` and returns the file the page saved: { name, text }.
async function downloadOf(page, button) {
    const folder = mkdtempSync(join(work, 'downloads-'));
    const name = (await downloaded(page, button, folder)).toString('utf8');
    return { name, text: readFileSync(join(folder, name), 'utf8') };
}

// The rows of a table of the page as shown: per row its data-* and its
// cells' text by the column's sort name (or the header's text).
const tableRows = (page, selector) =>
    page.$eval(selector, (table) => {
        const names = [...table.querySelectorAll('thead th')].map((th) => th.querySelector('button.sort')?.dataset.sort ?? th.textContent.trim());
        const rows = [...table.querySelectorAll('tbody tr')].filter((tr) => !tr.classList.contains('spacer'));
        return {
            names,
            rowCount: table.getAttribute('aria-rowcount'),
            sorted: [...table.querySelectorAll('thead th')].filter((th) => th.hasAttribute('aria-sort')).map((th) => [th.querySelector('button.sort')?.dataset.sort, th.getAttribute('aria-sort')]),
            rows: rows.map((tr) => ({ data: { ...tr.dataset }, cells: Object.fromEntries([...tr.cells].map((cell, k) => [names[k], cell.textContent.trim()])) })),
        };
    });

// A cell's number ("—" and any text without one: null).
const cellNumber = (text) => (/^-?[\d,]+/.test(text) ? Number(text.match(/^-?[\d,]+/)[0].replace(/,/g, '')) : null);

// Whether `keys` run in the order that `direction` (aria-sort) names.
function inOrder(keys, direction) {
    for (let i = 1; i < keys.length; ++i) {
        const step = keys[i - 1] < keys[i] ? -1 : keys[i - 1] > keys[i] ? 1 : 0;
        if ((direction === 'ascending' && step > 0) || (direction === 'descending' && step < 0)) {
            return false;
        }
    }
    return direction === 'ascending' || direction === 'descending';
}

const SIZE = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };
const { check, close, report } = await checks(options.page, work, { size: SIZE });
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    // --- 1. The tags in use in one map or in all of them.

    // The shown map (a.map) uses lotags 1-3 and hitags 0 and 6; over every
    // readable map lotag 4 and hitags 2, 3, 5 and 9 are taken too. Lotag 5
    // and hitag 1 are carried only where no sector is loaded: by the sector
    // past e.map's count, by a map refused for its version and by one that
    // ends inside its sectors. So the free values are 4 and 1 in the map,
    // 5 and 1 in all, and in value order the counts neither rise nor fall.
    const scope = makeFolder('scope', [
        { path: 'a.map', bytes: mapFile({ sectors: [{ lotag: 1, hitag: 6 }, { lotag: 3, hitag: 0 }, { lotag: 3, hitag: 6 }, { lotag: 2, hitag: 6 }] }) },
        { path: 'sub/b.map', bytes: mapFile({ sectors: [{ lotag: 3, hitag: 5 }, { lotag: 1, hitag: 2 }, { lotag: 4, hitag: 9 }] }) },
        { path: 'e.map', bytes: mapFile({ sectors: [{ lotag: 7, hitag: 3 }, { lotag: 5, hitag: 1 }], sectorCount: 1 }) },
        { path: 'c.map', bytes: mapFile({ version: 6, sectors: [{ lotag: 5, hitag: 1 }] }) },
        { path: 'd.map', bytes: mapFile({ sectors: [{ lotag: 5, hitag: 1 }, { lotag: 5, hitag: 1 }] }).subarray(0, 22 + 40 + 20) },
    ], { 'notes.txt': 'not a map' });
    // field, value, sectors, maps.
    const inAll = [
        ['lotag', 1, 2, 2], ['lotag', 2, 1, 1], ['lotag', 3, 3, 2], ['lotag', 4, 1, 1], ['lotag', 7, 1, 1],
        ['hitag', 0, 1, 1], ['hitag', 2, 1, 1], ['hitag', 3, 1, 1], ['hitag', 5, 1, 1], ['hitag', 6, 3, 1], ['hitag', 9, 1, 1],
    ];
    const inMap = [['lotag', 1, 1], ['lotag', 2, 1], ['lotag', 3, 2], ['hitag', 0, 1], ['hitag', 6, 3]];

    const tagsShown = (page) =>
        page.$$eval('#tags tr[data-field]', (rows) => rows.map((row) => [row.dataset.field, Number(row.dataset.value), Number(row.dataset.count), row.dataset.maps === undefined ? null : Number(row.dataset.maps)]));
    const freeValues = (page) => page.evaluate(() => ['free-lotag', 'free-hitag'].map((id) => document.getElementById(id).dataset.value));
    const rowCounts = (page) => page.evaluate(() => ['lotags', 'hitags'].map((id) => document.getElementById(id).getAttribute('aria-rowcount')));
    const chooseScope = async (page, value) => {
        await page.select('#scope', value);
        await frames(page);
    };

    const scopeShown = [
        ['one map picked alone', async (page) => pickMap(page, join(scope.root, 'a.map')), false],
        ['a folder of one map and other files', async (page) => {
            const one = makeFolder('one', [{ path: 'only.map', bytes: mapFile({ sectors: [{ lotag: 1 }] }) }], { 'readme.txt': 'x', 'x/y.txt': 'y' });
            await pickFolder(page, one);
        }, false],
        ['two maps picked as files', async (page) => pickMap(page, join(scope.root, 'a.map'), join(scope.root, 'e.map')), true],
        ['a folder of five maps', async (page) => pickFolder(page, scope), true],
    ];
    for (const [title, pick, visible] of scopeShown) {
        await check(`#scope is ${visible ? 'shown' : 'hidden'} for ${title}`, async (page) => {
            await pick(page);
            await frames(page);
            assert.equal(await page.$eval('#scope', (select) => select.checkVisibility()), visible);
            if (visible) {
                assert.deepEqual(await page.$$eval('#scope option', (items) => items.map((item) => item.value).sort()), ['all', 'map']);
            }
        });
    }

    await check('#scope all: every readable map\'s loaded values with their sectors and maps, the free values of all; map: the shown map\'s again', async (page) => {
        await pickFolder(page, scope);
        assert.deepEqual((await tagsShown(page)).map((row) => row.slice(0, 3)), inMap, 'the shown map\'s tags at first');
        assert.deepEqual(await freeValues(page), ['4', '1']);
        await chooseScope(page, 'all');
        assert.deepEqual(await tagsShown(page), inAll);
        assert.deepEqual(await freeValues(page), ['5', '1'], 'the free values of all the readable maps\' loaded sectors');
        assert.deepEqual(await rowCounts(page), ['6', '7']);
        await chooseScope(page, 'map');
        assert.deepEqual((await tagsShown(page)).map((row) => row.slice(0, 3)), inMap);
        assert.deepEqual(await freeValues(page), ['4', '1']);
        assert.deepEqual(await rowCounts(page), ['4', '3']);
    });

    await check('the tag tables sort by value, sectors and, in all, maps, the sorted column marked, each way', async (page) => {
        await pickFolder(page, scope);
        assert.equal(await page.$$eval('#lotags th button.sort[data-sort="maps"]', (buttons) => buttons.length), 0, 'a maps column in the scope of one map');
        await chooseScope(page, 'all');
        const at = { value: 1, sectors: 2, maps: 3 };
        for (const id of ['lotags', 'hitags']) {
            for (const by of ['sectors', 'maps', 'value']) {
                const seen = [];
                for (let click = 0; click < 2; ++click) {
                    await page.click(`#${id} th button.sort[data-sort="${by}"]`);
                    await frames(page);
                    const shown = await tableRows(page, `#${id}`);
                    assert.deepEqual(shown.sorted.map(([name]) => name), [by], `#${id}: aria-sort is on ${JSON.stringify(shown.sorted)}`);
                    const direction = shown.sorted[0][1];
                    const rows = await page.$$eval(`#${id} tr[data-field]`, (trs) => trs.map((tr) => [tr.dataset.field, Number(tr.dataset.value), Number(tr.dataset.count), Number(tr.dataset.maps)]));
                    const field = id === 'lotags' ? 'lotag' : 'hitag';
                    assert.deepEqual([...rows].sort((a, b) => a[1] - b[1]), inAll.filter((row) => row[0] === field), `#${id} lost or changed rows`);
                    assert.ok(inOrder(rows.map((row) => row[at[by]]), direction), `#${id} by ${by}, ${direction}: ${JSON.stringify(rows)}`);
                    seen.push(direction);
                }
                assert.notEqual(seen[0], seen[1], `#${id}: a second click on ${by} does not turn the order round`);
            }
        }
    });

    // Per map (links never cross maps): the values one object of it carries,
    // as map, field, value. In every map, lotag 1 is lone in a.map and in
    // b.map though two maps carry it; lotag 3 in b.map though a.map's two
    // sectors carry it too.
    const singles = [
        ['map', [['lotag', 1], ['lotag', 2], ['hitag', 0]].map((row) => ['scope/a.map', ...row])],
        ['all', [
            ['scope/a.map', 'lotag', 1], ['scope/a.map', 'lotag', 2], ['scope/e.map', 'lotag', 7], ['scope/sub/b.map', 'lotag', 1], ['scope/sub/b.map', 'lotag', 3], ['scope/sub/b.map', 'lotag', 4],
            ['scope/a.map', 'hitag', 0], ['scope/e.map', 'hitag', 3], ['scope/sub/b.map', 'hitag', 2], ['scope/sub/b.map', 'hitag', 5], ['scope/sub/b.map', 'hitag', 9],
        ]],
    ];
    for (const [scopeValue, expected] of singles) {
        await check(`#tags-single in scope ${scopeValue}: only the values one object of a map carries, and all again when cleared`, async (page) => {
            await pickFolder(page, scope);
            await chooseScope(page, scopeValue);
            const all = await tagsShown(page);
            await page.click('#tags-single');
            await frames(page);
            const lone = await page.$$eval('#tags tr[data-field]', (rows) => rows.map((row) => [row.dataset.map ?? null, row.dataset.field, Number(row.dataset.value), Number(row.dataset.count)]));
            // Each one sector's, in the map it is in; named only in the scope of every map.
            assert.deepEqual(lone, expected.map(([map, field, value]) => [scopeValue === 'all' ? map : null, field, value, 1]));
            assert.deepEqual(await rowCounts(page), ['lotag', 'hitag'].map((field) => String(expected.filter((row) => row[1] === field).length + 1)));
            await page.click('#tags-single');
            await frames(page);
            assert.deepEqual(await tagsShown(page), all);
        });
    }

    await check('#scope all over more values than the box shows: aria-rowcount counts them all, the last reached by scrolling', async (page) => {
        // Lotags 1-20, 11-30 and 21-40, one sector each; every hitag 0.
        const values = makeFolder('values', [0, 10, 20].map((from, k) => ({ path: `m${k}.map`, bytes: mapFile({ sectors: range(20).map((i) => ({ lotag: from + i + 1 })) }) })));
        await pickFolder(page, values);
        await chooseScope(page, 'all');
        assert.deepEqual(await rowCounts(page), ['41', '2']);
        assert.ok((await page.$$eval('#lotags tr[data-field]', (rows) => rows.length)) < 40, 'every row is made');
        assert.deepEqual(await freeValues(page), ['41', '1']);
        assert.deepEqual(await page.$eval('#hitags tr[data-field]', (row) => [row.dataset.value, row.dataset.count, row.dataset.maps]), ['0', '60', '3']);
        await page.$eval('#lotags-box', (box) => {
            box.scrollIntoView({ block: 'center' });
            box.scrollTop = box.scrollHeight;
        });
        await frames(page);
        const last = await page.$$eval('#lotags tr[data-field]', (rows) => rows.slice(-11).map((row) => [Number(row.dataset.value), Number(row.dataset.count), Number(row.dataset.maps)]));
        assert.deepEqual(last, range(11).map((i) => [30 + i, i ? 1 : 2, i ? 1 : 2]), 'the last rows once scrolled to');
    });

    await check('a value chosen in scope all, carried by another map only, goes in its field, switches the search, and every map is searched', async (page) => {
        await search(page, 'hitag', { hitag: '6' });
        await pickFolder(page, scope);
        await chooseScope(page, 'all');
        await page.click('#lotags tr[data-field="lotag"][data-value="4"]');
        await frames(page);
        assert.deepEqual(await page.evaluate(() => [document.querySelector('#mode').value, document.querySelector('#lotag').value]), ['lotag', '4']);
        const expected = { 'scope/a.map': '0', 'scope/e.map': '0', 'scope/sub/b.map': '1' };
        const found = () => page.$$eval('#maps tbody tr[data-map]:not([data-outcome])', (rows) => Object.fromEntries(rows.map((row) => [row.dataset.map, row.dataset.sectors])));
        await settle(page, (want) => {
            const rows = [...document.querySelectorAll('#maps tbody tr[data-map]:not([data-outcome])')];
            return rows.length === Object.keys(want).length && rows.every((row) => row.dataset.sectors === want[row.dataset.map]);
        }, expected);
        assert.deepEqual(await found(), expected);
        assert.equal(await page.$eval('#maps-total', (total) => total.dataset.sectors), '1');
    });

    // --- 2. The maps as a table of results, counted as the console counts.

    // Maps on which a count could go wrong: sectors found by both searches,
    // a line without co-ordinates, a map refused for its version, one that
    // ends inside its sector count, one that ends inside its walls (and
    // loads), one whose sector count is -1 (no sectors, its records unread),
    // in a sub-folder named with a quote and a space, beside other files; a
    // name with a comma. Tags 5 and 7 are in every map.
    const tagged = [
        { firstWall: 0, wallCount: 4, lotag: 5, hitag: 5 },
        { firstWall: 4, wallCount: 4, lotag: 5, hitag: 0 },
        { firstWall: 9000, wallCount: 2, lotag: 0, hitag: 5 },
        { firstWall: 8, wallCount: 4, lotag: 7, hitag: 7 },
        { firstWall: 2, wallCount: 3, lotag: -1, hitag: -1 },
    ];
    const second = [
        { firstWall: 0, wallCount: 4, lotag: 5, hitag: 7 },
        { firstWall: 1, wallCount: 3, lotag: 7, hitag: 5 },
        { firstWall: 2, wallCount: 2, lotag: 5, hitag: 5 },
    ];
    const shortWalls = [
        { firstWall: 0, wallCount: 4, lotag: 5, hitag: 7 },
        { firstWall: 5, wallCount: 3, lotag: 5, hitag: 5 },
        { firstWall: 2, wallCount: 2, lotag: 7, hitag: 0 },
    ];
    const modMaps = [
        { path: 'a,b.map', bytes: mapFile({ sectors: tagged, walls: [...square(0, 0), ...square(1000, 0), ...square(0, 1000)] }), sectors: tagged },
        { path: 'say "so"/E1M2.MAP', bytes: mapFile({ sectors: second, walls: square(-500, 300) }), sectors: second },
        // 8 walls declared, 3 whole and a part of the fourth in the file.
        { path: 'short-walls.map', bytes: mapFile({ sectors: shortWalls, walls: [...square(10, 20), ...square(30, 40)] }).subarray(0, 22 + 40 * 3 + 2 + 32 * 3 + 10), sectors: shortWalls },
        { path: 'minus.map', bytes: mapFile({ sectorCount: -1, sectors: [{ lotag: 5, hitag: 5 }, { lotag: 7, hitag: 7 }] }), sectors: [] },
        { path: 'old.map', bytes: mapFile({ version: 6, sectors: tagged }), outcome: 'bad-version' },
        { path: 'cut.map', bytes: mapFile({ sectors: tagged }).subarray(0, 21), outcome: 'too-short' },
    ];
    const mod = makeFolder('mod', modMaps, { 'readme.txt': 'not a map', 'say "so"/E1M2.MAP.bak': 'not a map either' });
    const readable = mod.maps.filter((map) => !map.outcome);

    // title, mode, the two fields, the searches that read no number.
    const answerCases = [
        ['both searches find sectors, some twice', 'both', '5', '5', []],
        ['a lotag beyond 32 bits compares 2147483647', 'both', '4294967297', '7', []],
        ['5x: the hitag search carries the lotag\'s 5', 'both', '5x', '', []],
        ['a blank lotag reads on to the hitag field\'s 7', 'both', '', '7', []],
        ['junk: no number for either search', 'both', 'abc', '5', ['lotag', 'hitag']],
        ['the hitag search alone, a negative tag', 'hitag', '', '-1', []],
        ['a letter before any number', 'lotag', 'x', '', ['lotag']],
    ];
    const searchesOf = (mode) => (mode === 'both' ? ['lotag', 'hitag'] : [mode]);

    for (const [title, mode, lotag, hitag, noNumber] of answerCases) {
        await check(`#maps rows and #maps-total agree with the console tool: ${title}`, async (page) => {
            await search(page, mode, { lotag, hitag });
            await pickFolder(page, mod);
            await settle(page, (count) => document.querySelector('#maps-total')?.dataset.maps === String(count), readable.length);
            const table = await tableRows(page, '#maps');
            assert.deepEqual(table.names, ['map', ...searchesOf(mode), 'sectors'], 'the columns');
            assert.equal(table.rowCount, String(mod.maps.length + 1));
            assert.deepEqual(table.rows.map((row) => row.data.map), mod.maps.map((map) => `${mod.name}/${map.path}`), 'the rows are not the maps in path order');
            // What the shown map's words say of each search, for the cells of no number.
            const outcomes = await page.$$eval('#status [data-search]', (items) => Object.fromEntries(items.map((item) => [item.dataset.search, item.dataset.outcome])));
            assert.deepEqual(Object.keys(outcomes).filter((one) => outcomes[one] === 'no-number'), noNumber);
            const faults = [];
            let found = 0;
            let sectors = 0;
            for (const [k, map] of mod.maps.entries()) {
                const { lines, status } = await toolLines(mod, map, mode, { lotag, hitag });
                const row = table.rows[k];
                const name = map.path;
                const want = { matches: String(lines.length), sectors: String(distinct(lines)), outcome: map.outcome };
                const got = { matches: row.data.matches, sectors: row.data.sectors, outcome: row.data.outcome };
                if (JSON.stringify(got) !== JSON.stringify(want)) {
                    faults.push(`${name}: ${JSON.stringify(got)}, the console's ${JSON.stringify(want)}`);
                }
                assert.equal(status !== 0, Boolean(map.outcome), `the console tool ${status ? 'refuses' : 'loads'} ${name}`);
                if (map.outcome) {
                    if (!/^refused\b/i.test(row.cells.sectors) || (map.outcome === 'bad-version' && !/\b6\b/.test(row.cells.sectors))) {
                        faults.push(`${name}: its sectors cell says “${row.cells.sectors}”`);
                    }
                    continue;
                }
                for (const field of searchesOf(mode)) {
                    const cell = row.cells[field];
                    const expected = noNumber.includes(field) ? '—' : String(distinct(lines.filter((line) => line.search === field)));
                    if (cell !== expected) {
                        faults.push(`${name}: its ${field} cell says “${cell}”, not “${expected}”`);
                    }
                }
                const sectorsCell = row.cells.sectors;
                if (noNumber.length === searchesOf(mode).length ? !/^(0|—)$/.test(sectorsCell) : cellNumber(sectorsCell) !== distinct(lines)) {
                    faults.push(`${name}: its sectors cell says “${sectorsCell}”, for ${distinct(lines)}`);
                }
                found += distinct(lines) > 0 ? 1 : 0;
                sectors += distinct(lines);
            }
            assert.deepEqual(faults, []);
            const total = await page.$eval('#maps-total', (element) => ({ ...element.dataset, text: element.textContent }));
            assert.deepEqual([total.maps, total.found, total.sectors], [readable.length, found, sectors].map(String), `#maps-total: ${JSON.stringify(total)}`);
            if (noNumber.length < searchesOf(mode).length) {
                assert.match(total.text, new RegExp(`\\b${found}\\b\\D+\\b${readable.length}\\b\\D+\\b${sectors}\\b`), 'the total does not say found of searched, and the sectors');
            }
        });
    }

    await check('#maps sorts by each column, each way, the sorted one marked, and a row chosen then shows its own map', async (page) => {
        await search(page, 'both', { lotag: '5', hitag: '5' });
        await pickFolder(page, mod);
        for (const by of ['sectors', 'lotag', 'hitag', 'map']) {
            const seen = [];
            for (let click = 0; click < 2; ++click) {
                await page.click(`#maps th button.sort[data-sort="${by}"]`);
                await frames(page);
                const table = await tableRows(page, '#maps');
                assert.deepEqual(table.sorted.map(([name]) => name), [by], `aria-sort is on ${JSON.stringify(table.sorted)}`);
                const direction = table.sorted[0][1];
                assert.deepEqual(table.rows.map((row) => row.data.map).sort(), mod.maps.map((map) => `${mod.name}/${map.path}`).sort(), 'sorting lost or added rows');
                // Where a refused map, or a cell of no number, goes is the
                // page's to choose; the maps with a number keep their order.
                const keys = by === 'map' ? table.rows.map((row) => row.data.map) : table.rows.map((row) => cellNumber(row.cells[by] ?? '')).filter((key) => key !== null);
                assert.ok(inOrder(keys, direction), `by ${by}, ${direction}: ${JSON.stringify(keys)}`);
                seen.push(direction);
            }
            assert.notEqual(seen[0], seen[1], `a second click on ${by} does not turn the order round`);
        }
        // Sorted by sectors, most first: the row shown first is a map other than the list's first.
        await page.click('#maps th button.sort[data-sort="sectors"]');
        await frames(page);
        if ((await tableRows(page, '#maps')).sorted[0][1] !== 'descending') {
            await page.click('#maps th button.sort[data-sort="sectors"]');
            await frames(page);
        }
        const rows = (await tableRows(page, '#maps')).rows;
        const target = rows.find((row) => row.data.map !== `${mod.name}/${mod.maps[0].path}` && !row.data.outcome);
        await page.click(`#maps tbody tr[data-map="${target.data.map.replace(/"/g, '\\"')}"]`);
        await mapShown(page, target.data.map.split('/').pop());
        const map = mod.maps.find((one) => `${mod.name}/${one.path}` === target.data.map);
        const { lines } = await toolLines(mod, map, 'both', { lotag: '5', hitag: '5' });
        await frames(page);
        assert.deepEqual(await page.$$eval('#status [data-search]', (items) => items.map((item) => Number(item.dataset.lines))), ['lotag', 'hitag'].map((field) => lines.filter((line) => line.search === field).length));
    });

    await check('#maps-only-found hides the maps with no sector found, refused ones too, and shows them all again', async (page) => {
        await search(page, 'lotag', { lotag: '7' });
        await pickFolder(page, mod);
        const expected = [];
        for (const map of mod.maps) {
            if (!map.outcome && distinct((await toolLines(mod, map, 'lotag', { lotag: '7' })).lines) > 0) {
                expected.push(`${mod.name}/${map.path}`);
            }
        }
        assert.ok(expected.length > 0 && expected.length < readable.length, `the case shows nothing: ${expected}`);
        await page.click('#maps-only-found');
        await frames(page);
        const only = await tableRows(page, '#maps');
        assert.deepEqual(only.rows.map((row) => row.data.map), expected);
        assert.equal(only.rowCount, String(expected.length + 1));
        await page.click('#maps-only-found');
        await frames(page);
        const all = await tableRows(page, '#maps');
        assert.deepEqual(all.rows.map((row) => row.data.map), mod.maps.map((map) => `${mod.name}/${map.path}`));
        assert.equal(all.rowCount, String(mod.maps.length + 1));
    });

    await check('#maps renders only the rows in view: aria-rowcount counts them all, and the last is reached by scrolling', async (page) => {
        const many = makeFolder('many', range(60).map((i) => ({ path: `m${String(i).padStart(2, '0')}.map`, bytes: mapFile({ sectors: range(i % 4).map(() => ({ lotag: 5 })) }) })));
        await search(page, 'lotag', { lotag: '5' });
        await pickFolder(page, many);
        await settle(page, () => document.querySelector('#maps-total')?.dataset.maps === '60');
        assert.equal(await page.$eval('#maps', (table) => table.getAttribute('aria-rowcount')), '61');
        assert.ok((await page.$$eval('#maps tbody tr[data-map]', (rows) => rows.length)) < 60, 'every row is made');
        assert.deepEqual(await page.$eval('#maps-total', (total) => [total.dataset.maps, total.dataset.found, total.dataset.sectors]), ['60', '45', String(15 * (1 + 2 + 3))]);
        await page.$eval('#maps-box', (box) => {
            box.scrollTop = box.scrollHeight;
        });
        await frames(page);
        const last = await page.$eval('#maps tbody tr[data-map="many/m59.map"]', (row) => [row.dataset.matches, row.dataset.sectors]).catch(() => null);
        assert.deepEqual(last, ['3', '3'], 'the last row once scrolled to');
    });

    // --- 3. One export of every map's lines.

    // A field as a delimited line takes it: quoted where it holds the
    // separator, a quote or a line end.
    const field = (value, separator) => {
        const text = value === null ? '' : String(value);
        return text.includes(separator) || /["\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
    };
    async function expectedExport(folder, mode, answers, separator, end, pathOf) {
        const lines = [['map', 'search', 'kind', 'index', 'sector', 'walls', 'x', 'y', 'lotag', 'hitag'].join(separator)];
        for (const map of folder.maps) {
            if (map.outcome) {
                continue;
            }
            for (const line of (await toolLines(folder, map, mode, answers)).lines) {
                const sector = map.sectors[line.sector];
                // The mod's walls carry no tag but 0, and its maps end before a sprite count: sectors alone.
                lines.push([pathOf(map), line.search, 'sector', line.sector, line.sector, line.walls, line.x, line.y, sector.lotag, sector.hitag].map((value) => field(value, separator)).join(separator));
            }
        }
        return lines.join(end) + end;
    }

    const exportCases = [
        ['both 5 and 5', 'both', '5', '5'],
        ['5x carried into the hitag search', 'both', '5x', ''],
        ['hitag 7 alone', 'hitag', '', '7'],
    ];
    for (const [title, mode, lotag, hitag] of exportCases) {
        await check(`#copy-all and #csv-all give every readable map's lines in the console's order: ${title}`, async (page) => {
            await search(page, mode, { lotag, hitag });
            await pickFolder(page, mod);
            const copy = await catchClipboard(page);
            const answers = { lotag, hitag };
            assert.equal(await copy('#copy-all'), await expectedExport(mod, mode, answers, '\t', '\n', (map) => map.path));
            const saved = await downloadOf(page, '#csv-all');
            assert.equal(saved.name, 'mod-tagfind.csv');
            assert.equal(saved.text, await expectedExport(mod, mode, answers, ',', '\r\n', (map) => map.path));
            // The shown map's own exports keep their columns.
            assert.match(await copy('#copy'), /^search\tkind\tindex\tsector\twalls\tx\ty\tlotag\thitag\n/);
            assert.match((await downloadOf(page, '#csv')).text, /^search,kind,index,sector,walls,x,y,lotag,hitag\r\n/);
        });
    }

    await check('#csv-all of loose files is tagfind.csv, each map named as picked', async (page) => {
        const loose = { root: mod.root, maps: [mod.maps.find((map) => map.path === 'a,b.map'), mod.maps.find((map) => map.path === 'short-walls.map')] };
        await search(page, 'both', { lotag: '5', hitag: '5' });
        await pickMap(page, ...loose.maps.map((map) => join(mod.root, map.path)));
        await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all');
        const saved = await downloadOf(page, '#csv-all');
        assert.equal(saved.name, 'tagfind.csv');
        assert.equal(saved.text, await expectedExport(loose, 'both', { lotag: '5', hitag: '5' }, ',', '\r\n', (map) => basename(map.path)));
    });

    // --- 4. The plan shows the matches.

    // A plan 100,000 units across whose four found sectors (lotag 9) lie
    // within 2,000 units of one corner; the first walls of the two that
    // are not found lie at the far corners, so that a view fitted to every
    // sector, or to the whole map, spreads the found ones no wider than at first.
    const corner = mapFile({
        sectors: [{ firstWall: 0, wallCount: 4 }, { firstWall: 1, wallCount: 3 }, ...[0, 1, 2, 3].map((i) => ({ firstWall: 4 + 4 * i, wallCount: 4, lotag: 9 }))],
        walls: [{ x: 100000, y: 100000 }, { x: 100000, y: 0 }, { x: 0, y: 0 }, { x: 0, y: 100000 }, ...[[1000, 1000], [3000, 1000], [1000, 3000], [3000, 3000]].flatMap(([x, y]) => square(x, y, 200))],
    });
    const cornerMap = join(work, 'corner.map');
    writeFileSync(cornerMap, corner);
    // The boxes of the plan's labels and of #plan-view.
    const labelBoxes = (page) =>
        page.evaluate(() => {
            const view = document.querySelector('#plan-view').getBoundingClientRect();
            const labels = [...document.querySelectorAll('#plan .label')].map((label) => {
                const box = label.getBoundingClientRect();
                return { sector: label.dataset.sector, left: box.left, top: box.top, right: box.right, bottom: box.bottom };
            });
            return { view: { left: view.left, top: view.top, right: view.right, bottom: view.bottom }, labels };
        });
    const inside = (box, view) => box.left >= view.left - 1 && box.top >= view.top - 1 && box.right <= view.right + 1 && box.bottom <= view.bottom + 1;
    const spread = ({ labels, view }) => {
        if (!labels.length) {
            return 0;
        }
        const width = Math.max(...labels.map((box) => box.right)) - Math.min(...labels.map((box) => box.left));
        const height = Math.max(...labels.map((box) => box.bottom)) - Math.min(...labels.map((box) => box.top));
        return Math.max(width / (view.right - view.left), height / (view.bottom - view.top));
    };

    await check('#zoom-matches fits the view to the found sectors: their labels all inside the plan, spread over it', async (page) => {
        await pickMap(page, cornerMap);
        await search(page, 'lotag', { lotag: '9' });
        await frames(page);
        const before = await labelBoxes(page);
        assert.ok(spread(before) < 0.25, `the matches are not in a corner at first: ${JSON.stringify(before)}`);
        await page.click('#zoom-matches');
        await frames(page);
        const after = await labelBoxes(page);
        assert.deepEqual(after.labels.map((label) => label.sector).sort(), ['2', '3', '4', '5'], 'every found sector labelled');
        assert.deepEqual(after.labels.filter((label) => !inside(label, after.view)), [], 'a label outside the plan');
        assert.ok(spread(after) >= 0.5 && spread(after) >= 3 * spread(before), `the labels spread over ${Math.round(100 * spread(after))}% of the plan, ${Math.round(100 * spread(before))}% before`);
    });

    // A plan 10,000 units across, sectors 1-3 (lotag 4) at its bottom
    // right, its centre and its top left; sector 0, not found, at its corners.
    const edgeMap = join(work, 'edge.map');
    writeFileSync(edgeMap, mapFile({
        sectors: [{ firstWall: 0, wallCount: 4 }, ...[0, 1, 2].map((i) => ({ firstWall: 4 + 4 * i, wallCount: 4, lotag: 4 }))],
        walls: [...square(0, 0, 10000), ...[[9900, 9900], [5000, 5000], [100, 100]].flatMap(([x, y]) => square(x, y, 50))],
    }));
    const pickedRing = (page) =>
        page.evaluate(() => {
            const ring = document.querySelector('#plan .picked-ring');
            const view = document.querySelector('#plan-view').getBoundingClientRect();
            const box = ring ? ring.getBoundingClientRect() : null;
            return {
                shown: Boolean(ring) && ring.checkVisibility({ visibilityProperty: true }),
                ring: box && { left: box.left, top: box.top, right: box.right, bottom: box.bottom },
                view: { left: view.left, top: view.top, right: view.right, bottom: view.bottom },
            };
        });
    const zoomWays = [
        ['#zoom-in, six times', async (page) => {
            await page.click('#zoom-in');
        }],
        ['the wheel over the plan\'s far corner, six times', async (page) => {
            const view = await (await page.$('#plan-view')).boundingBox();
            await page.mouse.move(view.x + view.width - 4, view.y + 4);
            await page.mouse.wheel({ deltaY: -300 });
        }],
    ];
    for (const [way, zoomOnce] of zoomWays) {
        await check(`a picked sector at the plan's edge stays in view through ${way}`, async (page) => {
            await pickMap(page, edgeMap);
            await search(page, 'lotag', { lotag: '4' });
            await page.focus('#report .line[data-sector="1"]');
            await frames(page);
            const before = await pickedRing(page);
            assert.ok(before.shown && inside(before.ring, before.view), `the picked ring is not in view at first: ${JSON.stringify(before)}`);
            for (let i = 0; i < 6; ++i) {
                await zoomOnce(page);
                await frames(page);
            }
            const after = await pickedRing(page);
            assert.ok(after.shown && inside(after.ring, after.view), `the picked ring left the plan: ${JSON.stringify(after)}`);
            assert.deepEqual(await page.$$eval('.match.picked', (marks) => marks.map((mark) => mark.dataset.sector)), ['1'], 'sector 1 is no longer picked');
            // The view did zoom: the sector at the opposite corner is out of it.
            const far = await labelBoxes(page);
            assert.ok(!far.labels.some((label) => label.sector === '3' && inside(label, far.view)), 'sector 3 is still in view: the plan did not zoom');
        });
    }

    // --- 5. A link to share.

    await check('#copy-link gives the search, the map and the sector; opened, it shows them once the folder is picked again', async (page) => {
        await search(page, 'both', { lotag: '5', hitag: '5' });
        await pickFolder(page, mod);
        const target = 'say "so"/E1M2.MAP';
        await page.click(`#maps tbody tr[data-map="${`${mod.name}/${target}`.replace(/"/g, '\\"')}"]`);
        await mapShown(page, 'E1M2.MAP');
        await frames(page);
        const copy = await catchClipboard(page);
        // No sector picked yet: the map alone.
        const plain = new URL(await copy('#copy-link'));
        assert.deepEqual(Object.fromEntries(new URLSearchParams(plain.hash.slice(1))), { mode: 'both', lotag: '5', hitag: '5', map: target });
        // Sector 2, listed by both searches.
        await page.focus('#report .line[data-sector="2"]');
        await frames(page);
        const link = await copy('#copy-link');
        const url = new URL(link);
        const fields = [...new URLSearchParams(url.hash.slice(1))];
        assert.deepEqual(Object.fromEntries(fields), { mode: 'both', lotag: '5', hitag: '5', map: target, sector: '2' });
        assert.equal(fields.length, 5, `a field given twice: ${url.hash}`);
        assert.equal(link.replace(/#.*$/, ''), await page.evaluate(() => location.href.replace(/#.*$/, '')), 'the link is not the page\'s address');
        // The automatic fragment holds the search alone, the same as the link's.
        const automatic = await page.evaluate(() => location.hash);
        assert.doesNotMatch(automatic, /(^#|&)(map|sector)=/);
        assert.deepEqual(Object.fromEntries(new URLSearchParams(automatic.slice(1))), { mode: 'both', lotag: '5', hitag: '5' });

        const { page: tab, problems } = await openPage(page.browser(), options.page, SIZE, link);
        try {
            await tab.waitForFunction(() => document.querySelector('#version').textContent !== '');
            assert.deepEqual(await tab.evaluate(() => ['mode', 'lotag', 'hitag'].map((id) => document.getElementById(id).value)), ['both', '5', '5']);
            await chooseFolder(tab, mod.root);
            await mapShown(tab, 'E1M2.MAP');
            await settle(tab, () => document.querySelectorAll('.match.picked').length > 0);
            await frames(tab);
            const picked = await tab.evaluate(() => ({
                marks: [...document.querySelectorAll('.match.picked')].map((mark) => mark.dataset.sector),
                lines: [...document.querySelectorAll('#report .line.picked')].map((line) => line.dataset.search + line.dataset.sector),
            }));
            assert.deepEqual(picked, { marks: ['2'], lines: ['lotag2', 'hitag2'] });
            assert.deepEqual(problems, [], 'the opened link\'s tab made a request or logged an error');
        } finally {
            await tab.close();
        }
    });

    await check('the automatic fragment never names a map, after typing with a map and a sector picked', async (page) => {
        await pickFolder(page, mod);
        await search(page, 'lotag', { lotag: '5' });
        await page.focus('#report .line[data-sector="1"]');
        await frames(page);
        await search(page, 'lotag', { lotag: '7' });
        await settle(page, () => new URLSearchParams(location.hash.slice(1)).get('lotag') === '7');
        const hash = await page.evaluate(() => location.hash);
        assert.deepEqual(Object.fromEntries(new URLSearchParams(hash.slice(1))), { mode: 'lotag', lotag: '7' });
    });

    // --- 6. #reload sees the folder as it is now.

    const live = {
        'e1m1.map': mapFile({ sectors: [{ lotag: 5 }, { lotag: 1 }] }),
        'e1m3.map': mapFile({ sectors: [{ lotag: 5 }, { lotag: 2 }, { lotag: 2 }] }),
        'sub/e1m2.map': mapFile({ sectors: [{ lotag: 5 }, { lotag: 5 }] }),
        'notes.txt': Buffer.from('not a map'),
    };
    // Sectors 0, 1 and 2 of e1m3 with lotag 5: 1 → 3 sectors found.
    const e1m3Saved = mapFile({ sectors: [{ lotag: 5 }, { lotag: 5 }, { lotag: 5 }] });
    const e1m4 = mapFile({ sectors: [{ lotag: 5 }] });

    const setFile = (page, path, bytes) => page.evaluate((path, bytes) => (bytes ? window.fakeFiles.set(path, new Uint8Array(bytes)) : window.fakeFiles.delete(path)), path, bytes && [...bytes]);
    const mapRows = (page) => page.$$eval('#maps tbody tr[data-map]', (rows) => rows.map((row) => [row.dataset.map, row.dataset.sectors]));
    const changes = (page) => page.$$eval('#changes li', (items) => items.map((item) => ({ map: item.dataset.map, change: item.dataset.change, text: item.textContent })));

    await check('#reload of a folder picked through its handle: the rows follow the folder, #changes lists what changed and nothing else', async (page) => {
        await search(page, 'lotag', { lotag: '5' });
        await fakeFolder(page, 'live', live);
        await shownAfter(page, () => page.click('#folder'));
        await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all', { timeout: 10000 });
        await frames(page);
        assert.deepEqual(await mapRows(page), [['live/e1m1.map', '1'], ['live/e1m3.map', '1'], ['live/sub/e1m2.map', '2']]);
        assert.deepEqual(await changes(page), []);

        // The tags of every map shown while the folder is read again.
        await page.select('#scope', 'all');
        await frames(page);
        assert.deepEqual(await page.$eval('#tags [data-field="lotag"][data-value="5"]', (row) => [row.dataset.count, row.dataset.maps]), ['4', '3']);

        // Saved, added, removed; e1m1 left as it was.
        await setFile(page, 'e1m3.map', e1m3Saved);
        await setFile(page, 'e1m4.map', e1m4);
        await setFile(page, 'sub/e1m2.map', null);
        await page.click('#reload');
        const rows = [['live/e1m1.map', '1'], ['live/e1m3.map', '3'], ['live/e1m4.map', '1']];
        await settle(page, (want) => JSON.stringify([...document.querySelectorAll('#maps tbody tr[data-map]')].map((row) => [row.dataset.map, row.dataset.sectors])) === want && document.querySelectorAll('#changes li').length === 3, JSON.stringify(rows));
        await frames(page);
        assert.deepEqual(await mapRows(page), rows);
        const listed = await changes(page);
        assert.deepEqual(listed.map(({ map, change }) => [map, change]).sort(), [['live/e1m3.map', 'changed'], ['live/e1m4.map', 'added'], ['live/sub/e1m2.map', 'removed']]);
        const changed = listed.find((one) => one.change === 'changed').text;
        assert.match(changed, /\b1\b\D*\b3\b/, `the change does not say 1 → 3 sectors: “${changed}”`);
        // The tags of every map are those of the maps as they are now, each
        // counted once (shown once the map shown anew has its first frame).
        await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
        await frames(page);
        assert.deepEqual(
            await page.$eval('#tags [data-field="lotag"][data-value="5"]', (row) => [row.dataset.count, row.dataset.maps]),
            ['5', '3'],
            'lotag 5 is not carried by the 5 sectors of the 3 maps of the folder as it is now',
        );
        await page.select('#scope', 'map');

        // Saved back as it was: only that change, the others gone with their reload.
        await setFile(page, 'e1m3.map', live['e1m3.map']);
        await page.click('#reload');
        await settle(page, () => document.querySelector('#maps tbody tr[data-map="live/e1m3.map"]')?.dataset.sectors === '1' && document.querySelectorAll('#changes li').length === 1);
        await frames(page);
        const again = await changes(page);
        assert.deepEqual(again.map(({ map, change }) => [map, change]), [['live/e1m3.map', 'changed']]);
        assert.match(again[0].text, /\b3\b\D*\b1\b/, `the change does not say 3 → 1 sectors: “${again[0].text}”`);
    });

    // --- 7. What a sector is linked to.

    // Each sector's first wall in a square of its own, but sector 6's, past the walls.
    const linkSectors = [
        { lotag: 3, hitag: 8 },
        { lotag: 3, hitag: 0 },
        { lotag: 0, hitag: 8 },
        { lotag: 3, hitag: 8 },
        { lotag: 0, hitag: 0 },
        { lotag: 9, hitag: 0 },
        { lotag: 3, hitag: 1, firstWall: 9000 },
    ];
    const linksMap = join(work, 'links.map');
    writeFileSync(linksMap, mapFile({
        sectors: linkSectors.map((sector, i) => ({ firstWall: 4 * i, wallCount: 4, ...sector })),
        walls: range(6).flatMap((i) => square(1000 * (i % 3), 1000 * Math.floor(i / 3), 300)),
    }));
    // search, the sector picked, its links as sector:field, segments drawn.
    const linkCases = [
        ['a sector whose two tags others share, one of them in both', 'lotag', '3', 0, ['1:lotag', '3:lotag', '6:lotag', '2:hitag', '3:hitag'], 3],
        ['a sector of hitag 0: its lotag only', 'lotag', '3', 1, ['0:lotag', '3:lotag', '6:lotag'], 2],
        ['a sector of lotag 0: its hitag only', 'hitag', '8', 2, ['0:hitag', '3:hitag'], 2],
        ['a sector whose tags no other carries', 'lotag', '9', 5, [], 0],
    ];
    const linksShown = (page) =>
        page.evaluate(() => {
            const path = document.querySelector('#plan .links');
            const d = path ? path.getAttribute('d') || '' : null;
            const numbers = (text) => text.trim().split(/[\s,]+/).map(Number);
            const ring = document.querySelector('#plan .picked-ring');
            return {
                list: document.querySelector('#links') !== null,
                links: [...document.querySelectorAll('#links li')].map((item) => `${item.dataset.sector}:${item.dataset.field}`).sort(),
                segments: d === null ? null : [...d.matchAll(/M([^ML]+)L([^ML]+)/g)].map((match) => [numbers(match[1]), numbers(match[2])]),
                ring: ring && ring.checkVisibility({ visibilityProperty: true }) ? [Number(ring.getAttribute('cx')), Number(ring.getAttribute('cy'))] : null,
            };
        });
    for (const [title, mode, answer, sector, expected, segments] of linkCases) {
        await check(`#links and the plan's lines: ${title}`, async (page) => {
            await pickMap(page, linksMap);
            await search(page, mode, { [mode]: answer });
            assert.deepEqual((await linksShown(page)).links, [], 'links listed before a sector is picked');
            await page.focus(`#report .line[data-sector="${sector}"]`);
            await frames(page);
            const shown = await linksShown(page);
            assert.ok(shown.list, 'no #links');
            assert.deepEqual(shown.links, [...expected].sort());
            if (segments) {
                assert.ok(shown.segments, 'no #plan .links path');
                assert.equal(shown.segments.length, segments, `the path's segments: ${JSON.stringify(shown.segments)}`);
                // Every line starts at the picked sector's first wall, where its ring is, and ends at another.
                for (const [from, to] of shown.segments) {
                    assert.ok(shown.ring && Math.hypot(from[0] - shown.ring[0], from[1] - shown.ring[1]) < 1.5, `a line starts at ${from}, the ring is at ${shown.ring}`);
                    assert.ok(Math.hypot(to[0] - from[0], to[1] - from[1]) > 10, `a line ends where it starts: ${from} ${to}`);
                }
                assert.equal(new Set(shown.segments.map(([, to]) => to.map(Math.round).join())).size, segments, 'two lines end at one sector');
            } else {
                assert.ok(shown.segments === null || shown.segments.length === 0, `lines drawn: ${JSON.stringify(shown.segments)}`);
            }
            await page.keyboard.press('Escape');
            await frames(page);
            const after = await linksShown(page);
            assert.deepEqual(after.links, [], 'links stay once the sector is let go');
            assert.ok(after.segments === null || after.segments.length === 0, 'lines stay once the sector is let go');
        });
    }

    // --- 8. Progress while a folder is read.

    await check('#progress is shown while a folder of 300 maps is read, counting them, and hidden once all are', async (page) => {
        const big = join(work, 'big');
        mkdirSync(big, { recursive: true });
        const bytes = fullMap(5);
        for (let i = 0; i < 300; ++i) {
            writeFileSync(join(big, `m${String(i).padStart(3, '0')}.map`), bytes);
        }
        // Every state #progress takes, as it takes it.
        await page.evaluate(() => {
            window.progressSeen = [];
            const sample = () => {
                const bar = document.querySelector('#progress');
                if (!bar) {
                    return;
                }
                const state = { shown: bar.checkVisibility(), max: bar.max, value: bar.value, text: bar.getAttribute('aria-valuetext') };
                const last = window.progressSeen[window.progressSeen.length - 1];
                if (!last || JSON.stringify(last) !== JSON.stringify(state)) {
                    window.progressSeen.push(state);
                }
            };
            new MutationObserver(sample).observe(document.body, { attributes: true, childList: true, subtree: true, characterData: true });
        });
        await chooseFolder(page, big);
        await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all', { timeout: 60000 });
        await settle(page, () => !document.querySelector('#progress')?.checkVisibility());
        await frames(page);
        const seen = await page.evaluate(() => window.progressSeen);
        const shown = seen.filter((state) => state.shown);
        assert.ok(shown.some((state) => state.max === 300 && state.value < 300), `never shown while reading: ${JSON.stringify(seen.slice(0, 5))}`);
        const faults = shown.filter((state) => {
            const words = /reading (\d+) of (\d+) maps/i.exec(state.text || '');
            return state.max !== 300 || state.value < 0 || state.value > 300 || !words || Number(words[1]) !== state.value || Number(words[2]) !== 300;
        });
        assert.deepEqual(faults.slice(0, 5), [], 'a state whose numbers or words are not the maps read of all');
        const values = shown.map((state) => state.value);
        assert.ok(values.every((value, i) => i === 0 || value >= values[i - 1]), `the count went back: ${values}`);
        assert.equal(await page.$eval('#progress', (bar) => bar.checkVisibility()), false, 'still shown once every map is read');
    });

    // --- 9. On a phone.

    const phoneMap = join(work, 'phone.map');
    // Sector 1's first wall at the plan's centre, sector 2's at its corner; both lotag 6.
    writeFileSync(phoneMap, mapFile({
        sectors: [{ firstWall: 0, wallCount: 4 }, { firstWall: 4, wallCount: 4, lotag: 6 }, { firstWall: 8, wallCount: 4, lotag: 6 }],
        walls: [...square(0, 0, 4000), ...square(2000, 2000, 100), ...square(0, 0, 100)],
    }));

    await check('on a phone, once a map is shown, the controls fold to one line and #controls-toggle opens them', async (page) => {
        assert.equal(await page.$eval('#map', (input) => input.checkVisibility()), true, 'no map to pick before a map');
        await pickMap(page, phoneMap);
        await search(page, 'lotag', { lotag: '6' });
        await frames(page);
        const folded = await page.evaluate(() => ({
            height: document.querySelector('.controls').getBoundingClientRect().height,
            toggle: document.querySelector('#controls-toggle')?.checkVisibility() ?? false,
            expanded: document.querySelector('#controls-toggle')?.getAttribute('aria-expanded'),
        }));
        assert.ok(folded.height <= 90, `the controls are ${folded.height} px high`);
        assert.deepEqual([folded.toggle, folded.expanded], [true, 'false']);
        await page.click('#controls-toggle');
        await frames(page);
        const open = await page.evaluate(() => ({
            expanded: document.querySelector('#controls-toggle').getAttribute('aria-expanded'),
            shown: ['mode', 'lotag', 'map'].filter((id) => document.getElementById(id).checkVisibility()),
        }));
        assert.deepEqual(open, { expanded: 'true', shown: ['mode', 'lotag', 'map'] });
    }, { size: PHONE });

    await check('on a phone, a ring tapped on the plan pane picks its sector and keeps the plan shown', async (page) => {
        await page.setViewport({ ...PHONE, deviceScaleFactor: 1, hasTouch: true });
        await pickMap(page, phoneMap);
        await search(page, 'lotag', { lotag: '6' });
        await page.click('#show-plan');
        await frames(page);
        // The plan is fitted to the map: its centre, sector 1's first wall, is the view's.
        const view = await (await page.$('#plan-view')).boundingBox();
        await page.touchscreen.tap(view.x + view.width / 2, view.y + view.height / 2);
        await frames(page);
        const after = await page.evaluate(() => ({
            plan: document.querySelector('#plan-view').checkVisibility(),
            picked: [...document.querySelectorAll('.match.picked')].map((mark) => mark.dataset.sector),
        }));
        assert.deepEqual(after, { plan: true, picked: ['1'] });
    }, { size: PHONE });
} finally {
    await close();
}
report();
