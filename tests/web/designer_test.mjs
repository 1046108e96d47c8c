// The page as a level designer uses it every day, each case on a folder
// made for it: a shared link that keeps the sector however it was chosen,
// says what it asks for until it can show it, and picks nothing in a map
// it does not name (#copy-link, #asked); the long tables entered, moved
// through and left from the keyboard, the focus never on the page's body
// (#maps, #results, #hitags as grids); the name filter over the list of
// maps (#maps-filter); and what reading the maps again changed, down to
// the sector, both through the browser's handles and by picking the same
// folder again where it gives none (#changes).
//
// Everything is read through the page's hooks and what it shows, and after
// an input only once the page has drawn a frame or two.
//
//   node designer_test.mjs --page DIR/index.html
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, checks, chooseFiles, frames, openPage, search, shownAfter, startsOrStops, pickFolder, mapShown, catchClipboard, fakeFolder } from './browser.mjs';
import { mapFile, range } from './maps.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' } } });
if (!options.page) {
    console.error('usage: node designer_test.mjs --page INDEX_HTML');
    process.exit(2);
}
options.page = resolve(options.page);

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const work = mkdtempSync(join(tmpdir(), 'tagfind-web-designer-'));
const SIZE = { width: 1280, height: 900 };

// A map of `tags` ([lotag, hitag] per sector), each sector a square of
// four walls of its own in a grid, so that every ring has its place.
function gridMap(tags) {
    const walls = [];
    const sectors = tags.map(([lotag, hitag], i) => {
        const x = (i % 8) * 1024;
        const y = Math.floor(i / 8) * 1024;
        walls.push({ x, y }, { x: x + 512, y }, { x: x + 512, y: y + 512 }, { x, y: y + 512 });
        return { firstWall: 4 * i, wallCount: 4, lotag, hitag };
    });
    return mapFile({ sectors, walls });
}

// Writes `files` (bytes by path) into a new folder `name`, anew each time.
function writeFolder(name, files) {
    const root = join(work, name);
    rmSync(root, { recursive: true, force: true });
    for (const [path, bytes] of Object.entries(files)) {
        mkdirSync(dirname(join(root, path)), { recursive: true });
        writeFileSync(join(root, path), bytes);
    }
    return root;
}

// Waits for `condition` (run in the page, with `args`), giving up
// quietly: the assertion after it then says what the page shows.
const settle = (page, condition, ...args) => page.waitForFunction(condition, { timeout: 5000 }, ...args).catch(() => {});

const linkFields = (link) => Object.fromEntries(new URLSearchParams(new URL(link).hash.slice(1)));

// Where the picked sector shows: the plan's rings, the report's lines, the table's rows.
const pickedEverywhere = (page) =>
    page.evaluate(() => ({
        marks: [...document.querySelectorAll('.match.picked')].map((mark) => mark.dataset.sector),
        lines: [...new Set([...document.querySelectorAll('#report .line.picked')].map((line) => line.dataset.sector))],
        rows: [...new Set([...document.querySelectorAll('#results tbody tr.picked')].map((row) => row.dataset.sector))],
    }));

// --- The folders.

// Lotag 5 in sectors 0, 1 and 3 of e3.map; sector 54 of dm/dm4.map; and
// in another folder a dm4.map of its own, sector 54 tagged the same.
const dm4 = gridMap(range(60).map((i) => [i === 54 || i === 7 ? 5 : 0, i === 54 ? 9 : 0]));
const linkFolder = writeFolder('desk', {
    'e1m3.map': gridMap([[5, 0], [5, 0], [5, 0], [5, 0]]),
    'e3.map': gridMap([[5, 2], [5, 0], [0, 2], [5, 2]]),
    'dm/dm4.map': dm4,
});
const otherFolder = writeFolder('elsewhere', { 'dm4.map': dm4, 'e1m1.map': gridMap([[5, 0]]) });

// 240 maps in four episodes, each with a few sectors of lotag 1.
const manyNames = range(240).map((i) => `ep${1 + Math.floor(i / 60)}/M${String(i % 60).padStart(3, '0')}${i % 7 === 0 ? '-Secret' : ''}.map`);
const manyFolder = writeFolder('many', Object.fromEntries(manyNames.map((name, i) => [name, gridMap(range(1 + (i % 5)).map((k) => [k % 2, 10 + (i % 9)]))])));
// As the page lists them: the folder's name before each path, in order.
const manyListed = manyNames.map((name) => `many/${name}`).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));

const { check, close, report } = await checks(options.page, work, { size: SIZE });
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    // --- 1. A link to share.

    await check('#copy-link keeps the sector chosen from the table of matches, by a click, by the keyboard and from the linked sectors', async (page) => {
        await search(page, 'lotag', { lotag: '5' });
        await pickFolder(page, linkFolder);
        await page.click('#maps tbody tr[data-map="desk/e3.map"]');
        await mapShown(page, 'e3.map');
        const copy = await catchClipboard(page);

        // A click on sector 1's row picks it everywhere, and the link keeps it.
        await page.click('#results tbody tr[data-sector="1"]');
        await frames(page);
        assert.deepEqual(await pickedEverywhere(page), { marks: ['1'], lines: ['1'], rows: ['1'] }, 'the row clicked is not picked everywhere');
        assert.deepEqual(linkFields(await copy('#copy-link')), { mode: 'lotag', lotag: '5', map: 'e3.map', sector: '1' });

        // From the keyboard: the table entered, a row further down, Enter.
        await page.focus('#results');
        await page.keyboard.press('Home');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        await frames(page);
        assert.deepEqual((await pickedEverywhere(page)).marks, ['3'], 'Enter on the third row did not pick sector 3');
        assert.equal(linkFields(await copy('#copy-link')).sector, '3');

        // Sector 3 shares lotag 5 with sectors 0 and 1, and hitag 2 with 0 and 2: one of them chosen from the list.
        await page.click('#links li[data-sector="0"] button');
        await frames(page);
        assert.deepEqual((await pickedEverywhere(page)).marks, ['0'], 'the linked sector chosen is not picked');
        assert.equal(linkFields(await copy('#copy-link')).sector, '0');
    });

    await check('a link pasted into the page\'s own address shows its map and sector at once where the maps picked hold it', async (page) => {
        await search(page, 'lotag', { lotag: '1' });
        await pickFolder(page, linkFolder);
        await page.evaluate(() => {
            location.hash = '#mode=lotag&lotag=5&map=dm%2Fdm4.map&sector=54';
        });
        await mapShown(page, 'dm4.map');
        await settle(page, () => document.querySelectorAll('.match.picked').length > 0);
        await frames(page);
        assert.equal(await page.$eval('#lotag', (input) => input.value), '5');
        assert.deepEqual(await pickedEverywhere(page), { marks: ['54'], lines: ['54'], rows: ['54'] });
    });

    const askedFor = (page) => page.$eval('#asked', (note) => ({ shown: note.checkVisibility(), text: note.textContent.trim(), map: note.dataset.map ?? null, sector: note.dataset.sector ?? null })).catch(() => null);

    await check('a link to a map that the maps picked lack says what it asks for, says plainly that they lack it, and picks nothing in another map', async (page) => {
        const address = `${new URL(page.url()).href.replace(/#.*$/, '')}#mode=lotag&lotag=5&map=dm%2Fdm4.map&sector=54`;
        const { page: tab, problems } = await openPage(page.browser(), options.page, SIZE, address);
        try {
            await tab.waitForFunction(() => document.querySelector('#version').textContent !== '');
            await frames(tab);
            // Before any file is picked.
            assert.deepEqual(await askedFor(tab), { shown: true, text: 'This link shows dm/dm4.map, sector 54: pick the folder it came from.', map: 'dm/dm4.map', sector: '54' });

            // A folder with a dm4.map of its own, and a sector 54 this search lists: not the link's map.
            await pickFolder(tab, otherFolder);
            await frames(tab);
            const missing = await askedFor(tab);
            assert.ok(missing && missing.shown, 'the page no longer says what the link asks for');
            assert.match(missing.text, /hold no dm\/dm4\.map/);
            assert.deepEqual(await pickedEverywhere(tab), { marks: [], lines: [], rows: [] }, 'the link\'s sector is picked in another map');

            // The folder it came from: its map shown, its sector picked, nothing more to say.
            await pickFolder(tab, linkFolder);
            await mapShown(tab, 'dm4.map');
            await settle(tab, () => document.querySelectorAll('.match.picked').length > 0);
            await frames(tab);
            assert.match(await tab.$eval('#command', (element) => element.textContent), /desk\/dm\/dm4\.map|dm\/dm4\.map/);
            assert.deepEqual(await pickedEverywhere(tab), { marks: ['54'], lines: ['54'], rows: ['54'] });
            const after = await askedFor(tab);
            assert.ok(!after || !after.shown, `the page still says “${after && after.text}”`);
            assert.deepEqual(problems, [], 'the opened link\'s tab made a request or logged an error');
        } finally {
            await tab.close();
        }
    });

    // --- 2. The keyboard in the long tables.

    // The element with the focus, and the grid's active row where it is one.
    const focusOf = (page, grid) =>
        page.evaluate((grid) => {
            const focused = document.activeElement;
            const table = document.getElementById(grid);
            const id = table.getAttribute('aria-activedescendant');
            const row = id ? document.getElementById(id) : null;
            const box = table.parentElement.getBoundingClientRect();
            const head = table.tHead.getBoundingClientRect();
            const rect = row && row.getBoundingClientRect();
            return {
                focus: !focused || focused === document.body ? 'body' : focused.id || focused.tagName,
                inGrid: table.contains(focused),
                role: table.getAttribute('role'),
                map: row ? row.dataset.map ?? null : null,
                value: row ? row.dataset.value ?? null : null,
                index: row ? Number(row.getAttribute('aria-rowindex')) - 2 : null,
                label: row ? row.getAttribute('aria-label') : null,
                sectors: row ? row.dataset.sectors ?? null : null,
                // Wholly in the box, below the column heads that stay at its top.
                inView: Boolean(rect) && rect.top >= head.bottom - 1 && rect.bottom <= box.bottom + 1,
            };
        }, grid);

    await check('Tab enters the list of 240 maps and leaves it with one press, the focus never on the body, and the arrows, Home, End and the page keys move through it', async (page) => {
        await search(page, 'lotag', { lotag: '1' });
        await pickFolder(page, manyFolder);

        // From the first control, as a person tabs through the page, up to
        // 45 presses or three stops past the list (at the page's end the
        // focus leaves the page itself).
        await page.focus('#map');
        const stops = [];
        while (stops.length < 45 && stops.filter((one) => one.past).length < 3) {
            await page.keyboard.press('Tab');
            await frames(page, 1);
            stops.push(await page.evaluate(() => {
                const focused = document.activeElement;
                const after = document.querySelector('#maps-area').compareDocumentPosition(focused) & Node.DOCUMENT_POSITION_FOLLOWING;
                return { stop: !focused || focused === document.body ? 'body' : focused.id || focused.tagName + '.' + focused.className, past: Boolean(after) && !document.querySelector('#maps-area').contains(focused) };
            }));
        }
        assert.equal(stops.filter((one) => one.stop === 'body').length, 0, `the focus fell to the body: ${stops.map((one) => one.stop).join(' ')}`);
        const inList = stops.map((one, i) => [one.stop, i]).filter(([stop]) => stop === 'maps').map(([, i]) => i);
        assert.equal(inList.length, 1, `the list took ${inList.length} presses of Tab: ${stops.map((one) => one.stop).join(' ')}`);
        assert.ok(stops[inList[0] + 1].past, `the Tab after the list went to ${stops[inList[0] + 1].stop}, not past it`);

        // In the list: each key moves the active row, kept in view, the focus on the grid.
        await page.focus('#maps');
        const start = await focusOf(page, 'maps');
        assert.equal(start.role, 'grid');
        assert.deepEqual([start.focus, start.map, start.inView], ['maps', manyListed[0], true]);
        const moves = [
            ['ArrowDown', (i) => i === 1],
            ['ArrowDown', (i) => i === 2],
            ['PageDown', (i) => i > 4],
            ['End', (i) => i === 239],
            ['ArrowUp', (i) => i === 238],
            ['PageUp', (i) => i < 236],
            ['Home', (i) => i === 0],
        ];
        for (const [key, expected] of moves) {
            await page.keyboard.press(key);
            await frames(page);
            const at = await focusOf(page, 'maps');
            assert.equal(at.focus, 'maps', `${key} took the focus to ${at.focus}`);
            assert.ok(at.index !== null && expected(at.index), `${key}: the active row is ${at.index}`);
            assert.equal(at.map, manyListed[at.index], `${key}: row ${at.index} is not the map listed there`);
            assert.ok(at.inView, `${key}: the active row ${at.index} is out of view`);
        }
        // Scrolled by the wheel far from the active row, the keys go on from it, the focus kept.
        await page.$eval('#maps-box', (box) => {
            box.scrollTop = box.scrollHeight / 2;
        });
        await frames(page);
        await page.keyboard.press('ArrowDown');
        await frames(page);
        const back = await focusOf(page, 'maps');
        assert.deepEqual([back.focus, back.index, back.inView], ['maps', 1, true]);

        // Its name is the map's and its count; Enter shows it, and it alone is selected.
        assert.match(back.label || '', new RegExp(`^${manyListed[1].replace(/[.]/g, '\\.')}, ${back.sectors} sectors?$`), `the row's name: ${back.label}`);
        await page.keyboard.press('Enter');
        await mapShown(page, manyListed[1].split('/').pop());
        await frames(page);
        const selected = await page.$$eval('#maps tbody tr[data-map]', (rows) => rows.filter((row) => row.getAttribute('aria-selected') === 'true').map((row) => row.dataset.map));
        assert.deepEqual(selected, [manyListed[1]]);
        const shown = await focusOf(page, 'maps');
        assert.deepEqual([shown.focus, shown.index], ['maps', 1], 'the focus or the active row moved when the map was shown');
        // One Tab leaves it.
        await page.keyboard.press('Tab');
        const left = await focusOf(page, 'maps');
        assert.ok(left.focus !== 'body' && !left.inGrid, `Tab went to ${left.focus}`);
    });

    await check('the every-map hitag table is one stop of Tab either way; the arrows move in it and Enter searches the value', async (page) => {
        await search(page, 'hitag', { hitag: '10' });
        await pickFolder(page, manyFolder);
        await page.select('#scope', 'all');
        await frames(page);
        await page.focus('#hitags');
        await page.keyboard.press('End');
        await frames(page);
        const last = await focusOf(page, 'hitags');
        assert.deepEqual([last.focus, last.value, last.inView], ['hitags', '18', true]);
        assert.match(last.label || '', /^hitag 18, \d+ sectors?, in \d+ maps?$/, `the row's name: ${last.label}`);
        await page.keyboard.press('ArrowUp');
        await page.keyboard.press('Enter');
        await frames(page);
        assert.equal(await page.$eval('#hitag', (input) => input.value), '17');
        assert.equal((await focusOf(page, 'hitags')).focus, 'hitags');
        // The last stop of the page: Shift+Tab leaves it for the lotag table, Tab from there comes back.
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal((await focusOf(page, 'hitags')).focus, 'lotags', 'Shift+Tab did not leave for the lotag table');
        await page.keyboard.press('Tab');
        assert.equal((await focusOf(page, 'hitags')).focus, 'hitags', 'Tab from the lotag table did not come to the hitag table');
    });

    await check('axe-core finds nothing in a link\'s note, the grids entered from the keyboard and the filter', async (page) => {
        const address = `${new URL(page.url()).href.replace(/#.*$/, '')}#mode=lotag&lotag=1&map=dm%2Fdm4.map&sector=54`;
        const { page: tab, problems } = await openPage(page.browser(), options.page, SIZE, address);
        try {
            await tab.waitForFunction(() => document.querySelector('#version').textContent !== '');
            // axe-core runs in the page as the test's own code, which the page's policy does not govern.
            await tab.evaluate(axeSource);
            const audit = async (state) => {
                const result = await tab.evaluate(() => self.axe.run(document, { resultTypes: ['violations'], preload: false }));
                assert.deepEqual(result.violations.map((v) => `${state}: ${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join('; ')}`), []);
            };
            await frames(tab);
            await audit('a link waiting for its folder');
            await pickFolder(tab, manyFolder);
            await tab.focus('#maps');
            await tab.keyboard.press('ArrowDown');
            await tab.type('#maps-filter', 'ep2');
            await frames(tab);
            await audit('a folder that lacks the link\'s map, its list entered and filtered');
            await tab.select('#scope', 'all');
            await tab.focus('#hitags');
            await tab.keyboard.press('ArrowUp');
            await tab.focus('#results');
            await tab.keyboard.press('End');
            await frames(tab);
            await audit('the column heads of the tags of every map, the last report line');
            assert.deepEqual(problems, []);
        } finally {
            await tab.close();
        }
    });

    // --- 3. The name filter.

    await check('#maps-filter lists the maps whose path holds the text, any part of it, in any case', async (page) => {
        await search(page, 'lotag', { lotag: '1' });
        await pickFolder(page, manyFolder);
        const listed = () =>
            page.$eval('#maps', (table) => ({
                count: Number(table.getAttribute('aria-rowcount')) - 1,
                rows: [...table.querySelectorAll('tbody tr[data-map]')].map((row) => row.dataset.map),
            }));
        const cases = [
            // A part of a file's name, in another case: the secret maps, a few per episode.
            ['secret', manyListed.filter((name) => /secret/i.test(name))],
            // A folder and the start of a name.
            ['EP3/m05', manyListed.filter((name) => name.toLowerCase().includes('ep3/m05'))],
            ['nothing like it', []],
            ['', manyListed],
        ];
        for (const [typed, expected] of cases) {
            await page.$eval('#maps-filter', (input) => {
                input.value = '';
                input.dispatchEvent(new Event('input', { bubbles: true }));
            });
            if (typed) {
                await page.type('#maps-filter', typed);
            }
            await frames(page);
            const got = await listed();
            assert.equal(got.count, expected.length, `“${typed}”: ${got.count} maps listed`);
            // The rows made are the first of those expected, in order.
            assert.ok(got.rows.length > 0 || expected.length === 0);
            assert.deepEqual(got.rows, expected.slice(0, got.rows.length), `“${typed}”`);
        }
    });

    // --- 4. What reading again changed, down to the sector.

    const before = {
        'e1m1.map': gridMap([[5, 0], [1, 0]]),
        'e1m2.map': gridMap([[0, 3], [5, 0]]),
        'sub/e1m3.map': gridMap([[5, 1], [2, 2], [7, 7]]),
    };
    const after = {
        'e1m1.map': before['e1m1.map'],
        // Sector 0's lotag set, and a sector added.
        'e1m2.map': gridMap([[12, 3], [5, 0], [3, 0]]),
        // Its last sector removed, sector 1's hitag changed.
        'sub/e1m3.map': gridMap([[5, 1], [2, 4]]),
    };
    const expectedChanges = [
        ['live/e1m2.map', 'changed', [['0', 'sector 0: lotag 0 → 12'], ['2', 'sector 2 added: lotag 3, hitag 0']]],
        ['live/sub/e1m3.map', 'changed', [['1', 'sector 1: hitag 2 → 4'], ['2', 'sector 2 removed: it had lotag 7, hitag 7']]],
    ];
    const changesListed = (page) =>
        page.$$eval('#changes li[data-map]', (items) =>
            items.map((item) => [item.dataset.map, item.dataset.change, [...item.querySelectorAll('[data-sector]')].map((one) => [one.dataset.sector, one.textContent.trim()])]),
        );

    // After the changes are listed, a changed sector chosen shows its map with it picked.
    async function chooseChanged(page) {
        await page.click('#changes li[data-map="live/e1m2.map"] [data-sector="0"]');
        await mapShown(page, 'e1m2.map');
        await settle(page, () => document.querySelector('.match.picked')?.dataset.sector === '0');
        await frames(page);
        assert.deepEqual((await pickedEverywhere(page)).marks, ['0'], 'sector 0 of e1m2.map is not picked');
    }

    await check('#changes lists per map the sectors whose tags changed, and those added and removed, read again through the folder\'s handle', async (page) => {
        await fakeFolder(page, 'live', before);
        await search(page, 'lotag', { lotag: '12' });
        await shownAfter(page, () => page.click('#folder'));
        await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all', { timeout: 10000 });
        await page.evaluate((files) => {
            for (const [path, bytes] of files) {
                window.fakeFiles.set(path, new Uint8Array(bytes));
            }
        }, Object.entries(after).map(([path, bytes]) => [path, [...bytes]]));
        await page.click('#reload');
        await settle(page, () => document.querySelectorAll('#changes [data-sector]').length === 4);
        await frames(page);
        assert.deepEqual(await changesListed(page), expectedChanges);
        await chooseChanged(page);
    });

    await check('#changes lists the same where the browser gives no handle and the same folder is picked again', async (page) => {
        const root = writeFolder('live', before);
        await search(page, 'lotag', { lotag: '12' });
        await pickFolder(page, root);
        assert.deepEqual(await changesListed(page), [], 'changes listed after the first pick');
        writeFolder('live', after);
        await pickFolder(page, root);
        await settle(page, () => document.querySelectorAll('#changes [data-sector]').length === 4);
        await frames(page);
        assert.deepEqual(await changesListed(page), expectedChanges);
        await chooseChanged(page);
        // Another folder is no reading again: nothing listed.
        await pickFolder(page, otherFolder);
        assert.deepEqual(await changesListed(page), []);
    });
    await check('#changes lists the same where files picked with the plain chooser are picked again', async (page) => {
        const root = writeFolder('loose', { 'e1m2.map': before['e1m2.map'], 'e1m3.map': before['sub/e1m3.map'] });
        const paths = [join(root, 'e1m2.map'), join(root, 'e1m3.map')];
        await search(page, 'lotag', { lotag: '12' });
        await shownAfter(page, () => chooseFiles(page, paths));
        await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all', { timeout: 20000 });
        writeFolder('loose', { 'e1m2.map': after['e1m2.map'], 'e1m3.map': after['sub/e1m3.map'] });
        // Chosen anew, as the page's chooser opens (below): a script that sets
        // an input to the files it holds already is told of no change.
        await page.$eval('#map', (input) => {
            input.value = '';
        });
        await shownAfter(page, () => chooseFiles(page, paths));
        await settle(page, () => document.querySelectorAll('#changes [data-sector]').length === 4);
        await frames(page);
        assert.deepEqual(await changesListed(page), expectedChanges.map(([name, change, sectors]) => [name.replace(/^live\/(sub\/)?/, ''), change, sectors]));

        // Where the input's own chooser opens, it opens empty, so that the same
        // files chosen again tell the page; cancelled, it holds them again.
        const held = await page.evaluate(() => {
            window.showOpenFilePicker = undefined;
            const input = document.querySelector('#map');
            input.dispatchEvent(new MouseEvent('click', { cancelable: true }));
            const opened = input.files.length;
            input.dispatchEvent(new Event('cancel'));
            return [opened, input.files.length];
        });
        assert.deepEqual(held, [0, 2]);
    });
} finally {
    await close();
}
report();
