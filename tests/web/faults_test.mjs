// Faults that a user of the page meets, each shown on a map made for it:
// the plan's marks and key in their own search's colour; a picked sector
// marked in the report, the table and the plan at once, and let go; no
// table cell squeezed narrower than its text, at three screen sizes; a late
// #reload that must not write old bytes into a newer pick; nothing of a map
// left on the page after a refused one; a caption that speaks of rings only
// where rings are drawn; the plan redrawn at a new pixel density when only
// that changes; file names isolated from the text around them; download
// names cut to what a file system keeps; a content security policy that
// runs no script but the page's own; the search kept in the address with
// no map, and through a reload at once after typing; and a core built from
// another binding, which stops the page with a message that says what
// differs rather than start it wrong.
//
// Everything is read through the page's hooks and what it shows, and after
// an input only once the page has drawn a frame or two.
//
//   node faults_test.mjs --page DIR/index.html --tool PATH/tagfind [--browser chromium|firefox]
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, ENGINE, POLICY_MESSAGE, checks, downloaded, frames, openPage, pickMap, search, setPixelRatio, shownAfter, startsOrStops } from './browser.mjs';
import { mapFile, range } from './maps.mjs';
import { runTool } from './tool.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' }, tool: { type: 'string' } } });
if (!options.page || !options.tool) {
    console.error('usage: node faults_test.mjs --page INDEX_HTML --tool TAGFIND [--browser chromium|firefox]');
    process.exit(2);
}
options.page = resolve(options.page);
options.tool = resolve(options.tool);

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-faults-'));
const write = (name, bytes) => {
    const path = join(work, name);
    writeFileSync(path, bytes);
    return path;
};

// Four walls at the corners of a square of `side` whose top left is (x, y).
const square = (x, y, side = 600) => [{ x, y }, { x: x + side, y }, { x: x + side, y: y + side }, { x, y: y + side }];
const fourSquares = [0, 1, 2, 3].flatMap((i) => square(1000 * i, 1000 * (i % 2)));

const SIZE = { width: 1280, height: 800 };
const { check, close, report } = await checks(options.page, work, { size: SIZE, schemes: ['light', 'dark'] });
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    // --- The marks and the key in the colour of the search that listed them.

    // Each sector found by one search only, or by both; the fourth square's walls belong to none.
    const colours = write('colours.map', mapFile({
        sectors: [
            { firstWall: 0, wallCount: 4, lotag: 5, hitag: 0 },
            { firstWall: 4, wallCount: 4, lotag: 0, hitag: 6 },
            { firstWall: 8, wallCount: 4, lotag: 7, hitag: 7 },
        ],
        walls: fourSquares,
    }));
    const KINDS = ['lotag', 'hitag', 'both'];

    // How many pixels of #plan-points are of each of the style sheet's
    // colours named, read from #plan-view as the page reads them.
    const planPixels = (page, names) =>
        page.evaluate((names) => {
            const canvas = document.querySelector('#plan-points');
            const copy = document.createElement('canvas');
            copy.width = canvas.width;
            copy.height = canvas.height;
            const context = copy.getContext('2d', { willReadFrequently: true });
            // Whatever the canvas draws with, its picture can be copied.
            context.drawImage(canvas, 0, 0);
            const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
            const style = getComputedStyle(document.querySelector('#plan-view'));
            const rgb = (css) => {
                context.fillStyle = '#000';
                context.fillStyle = css;
                const text = context.fillStyle;
                return text.startsWith('#') ? [1, 3, 5].map((at) => parseInt(text.slice(at, at + 2), 16)) : text.match(/[\d.]+/g).slice(0, 3).map(Number);
            };
            const wanted = names.map((name) => rgb(style.getPropertyValue(name).trim()));
            const counts = names.map(() => 0);
            for (let i = 0; i < pixels.length; i += 4) {
                if (pixels[i + 3] < 250) {
                    continue;
                }
                wanted.forEach(([r, g, b], k) => {
                    if (Math.abs(pixels[i] - r) <= 3 && Math.abs(pixels[i + 1] - g) <= 3 && Math.abs(pixels[i + 2] - b) <= 3) {
                        counts[k] += 1;
                    }
                });
            }
            return Object.fromEntries(names.map((name, k) => [name, counts[k]]));
        }, names);

    // The caption's keys: each one's class and whether its colour is the one its class names.
    const captionKeys = (page) =>
        page.evaluate(() => {
            const probe = document.createElement('canvas').getContext('2d');
            const rgb = (css) => {
                probe.fillStyle = '#000';
                probe.fillStyle = css;
                return probe.fillStyle;
            };
            const style = getComputedStyle(document.querySelector('#plan-view'));
            return [...document.querySelectorAll('#plan-caption .key')].map((key) => {
                const kind = ['lotag', 'hitag', 'both'].find((one) => key.classList.contains(`by-${one}`));
                return { kind, own: kind !== undefined && rgb(getComputedStyle(key).color) === rgb(style.getPropertyValue(`--${kind}`).trim()) };
            });
        });

    // The search, its answers, and the kind of every sector it lists.
    const colourCases = [
        ['lotag', { lotag: '5' }, 'lotag'],
        ['hitag', { hitag: '6' }, 'hitag'],
        ['both', { lotag: '7', hitag: '7' }, 'both'],
    ];
    for (const scheme of ['light', 'dark']) {
        for (const [mode, answers, kind] of colourCases) {
            await check(`a ${mode} search marks its sector and keys it in --${kind} alone (${scheme})`, async (page) => {
                await pickMap(page, colours);
                await search(page, mode, answers);
                await frames(page);
                assert.equal(await page.$$eval('.match', (marks) => marks.length), 1, 'the search does not list one sector');
                const counts = await planPixels(page, KINDS.map((one) => `--${one}`));
                for (const other of KINDS) {
                    if (other === kind) {
                        assert.ok(counts[`--${other}`] > 0, `no pixel of --${other} on the plan: ${JSON.stringify(counts)}`);
                    } else {
                        assert.equal(counts[`--${other}`], 0, `the plan holds --${other}: ${JSON.stringify(counts)}`);
                    }
                }
                const keys = await captionKeys(page);
                assert.ok(keys.some((key) => key.kind === kind), `the caption has no key for the ${kind} search: ${JSON.stringify(keys)}`);
                assert.ok(keys.every((key) => key.own), `a key is not in its own search's colour: ${JSON.stringify(keys)}`);
            }, { scheme });
        }
    }

    // --- The picked sector, marked in the report, the table and the plan.

    // Sector 1 is listed by both searches: two lines, two rows, one ring.
    const pickable = write('pickable.map', mapFile({
        sectors: [
            { firstWall: 0, wallCount: 4, lotag: 1, hitag: 0 },
            { firstWall: 4, wallCount: 4, lotag: 1, hitag: 5 },
            { firstWall: 8, wallCount: 4, lotag: 1, hitag: 0 },
            { firstWall: 12, wallCount: 4, lotag: 0, hitag: 5 },
        ],
        walls: fourSquares,
    }));
    // Where sector `sector` is marked, and where it is shown, as search and sector.
    const pickedState = (page, sector) =>
        page.evaluate((sector) => {
            const names = (selector) => [...document.querySelectorAll(selector)].map((element) => (element.dataset.search || '') + element.dataset.sector);
            return {
                rows: names('#results tr.picked'),
                rowsOfSector: names(`#results tr[data-sector="${sector}"]`),
                lines: names('#report .line.picked'),
                linesOfSector: names(`#report .line[data-sector="${sector}"]`),
                rings: names('.match.picked'),
            };
        }, sector);

    // How the sector is picked, and how it is let go.
    const away = (page) => page.mouse.move(1, 1);
    const pickWays = [
        ['pointing at its report line', (page) => page.hover('#report .line[data-sector="1"]'), away],
        ['focusing its report line', (page) => page.focus('#report .line[data-sector="1"]'), (page) => page.keyboard.press('Escape')],
        ['pointing at its row of the table', (page) => page.hover('#results tr[data-sector="1"]'), away],
    ];
    for (const [way, pick, letGo] of pickWays) {
        await check(`${way} marks the sector's rows, lines and ring, and only those; letting go clears them all`, async (page) => {
            await pickMap(page, pickable);
            await search(page, 'both', { lotag: '1', hitag: '5' });
            await frames(page);
            await pick(page);
            await frames(page);
            const state = await pickedState(page, 1);
            assert.deepEqual(state.rowsOfSector, ['lotag1', 'hitag1'], 'the table does not list sector 1 twice');
            assert.deepEqual(state.linesOfSector, ['lotag1', 'hitag1'], 'the report does not show sector 1\'s two lines');
            assert.deepEqual(state.rows, state.rowsOfSector, 'the rows marked are not the sector\'s');
            assert.deepEqual(state.lines, state.linesOfSector, 'the lines marked are not the sector\'s');
            assert.deepEqual(state.rings, ['1'], 'the ring marked is not the sector\'s');
            await letGo(page);
            await frames(page);
            const after = await pickedState(page, 1);
            assert.deepEqual([after.rows, after.lines, after.rings], [[], [], []], 'a mark stays after the sector was let go');
        });
    }

    // --- No cell of a table overflows, whatever part of the table is in view.

    // 1,024 sectors of 8 walls at seven-digit co-ordinates. Sectors 0-511
    // have lotag 1 and 32 hitags from -23745 down; sectors 512-1023 have
    // hitag -23744 and 32 lotags from -23744 down: 33 values in each field,
    // and the lotag 1, hitag -23744 search lists 512 + 512 = 1,024 rows.
    const wideWalls = [];
    for (let sector = 0; sector < 1024; ++sector) {
        const left = -2000000 - (sector % 32) * 20000;
        const top = 1000000 + Math.floor(sector / 32) * 20000;
        for (const [dx, dy] of [[0, 0], [6000, 0], [12000, 0], [12000, 6000], [12000, 12000], [6000, 12000], [0, 12000], [0, 6000]]) {
            wideWalls.push({ x: left + dx, y: top + dy });
        }
    }
    const wide = write('wide.map', mapFile({
        sectors: range(1024).map((sector) => ({
            firstWall: 8 * sector,
            wallCount: 8,
            lotag: sector < 512 ? 1 : -23744 - (sector % 32),
            hitag: sector < 512 ? -23745 - (sector % 32) : -23744,
        })),
        walls: wideWalls,
    }));
    const second = write('second.map', mapFile({ sectors: [{ firstWall: 0, wallCount: 4, lotag: 1 }], walls: square(0, 0) }));

    // The box that scrolls a table, scrolled into the page's view and to a
    // share of its height; what the table then renders is read after a frame.
    const scrollTable = (page, id, share) =>
        page.evaluate(
            (id, share) => {
                const table = document.getElementById(id);
                let box = table.parentElement;
                while (box && !/auto|scroll/.test(getComputedStyle(box).overflowY)) {
                    box = box.parentElement;
                }
                box.scrollIntoView({ block: 'center' });
                box.scrollTop = Math.round(share * (box.scrollHeight - box.clientHeight));
                return { long: box.scrollHeight > box.clientHeight + 1, scrolled: box.scrollTop };
            },
            id,
            share,
        );
    const overflowingCells = (page, id) =>
        page.$eval(`#${id}`, (table) => {
            const cells = [...table.querySelectorAll('th, td')].filter((cell) => cell.checkVisibility());
            const over = cells
                .filter((cell) => cell.scrollWidth > cell.clientWidth)
                .map((cell) => `row ${cell.parentElement.rowIndex} cell ${cell.cellIndex} “${cell.textContent}” ${cell.scrollWidth} > ${cell.clientWidth}`);
            return { cells: cells.length, rows: table.querySelectorAll('tbody tr[data-sector], tbody tr[data-field], tbody tr[data-map]').length, over };
        });

    for (const size of [SIZE, { width: 390, height: 844 }, { width: 320, height: 640 }]) {
        await check(`at ${size.width}×${size.height} no cell of #results, #lotags, #hitags or #maps overflows, at the top, middle or end of each`, async (page) => {
            await pickMap(page, wide, second);
            await search(page, 'both', { lotag: '1', hitag: '-23744' });
            await page.waitForFunction(() => document.querySelectorAll('#maps tr[data-map][data-matches]').length === 2);
            await frames(page);
            assert.deepEqual(await page.$$eval('#status [data-search]', (items) => items.map((item) => item.dataset.lines)), ['512', '512']);
            const faults = [];
            for (const id of ['results', 'lotags', 'hitags', 'maps']) {
                for (const share of [0, 0.5, 1]) {
                    const box = await scrollTable(page, id, share);
                    await frames(page);
                    if (id !== 'maps') {
                        assert.ok(box.long, `#${id} is not longer than its box`);
                        assert.ok(share === 0 || box.scrolled > 0, `#${id} did not scroll`);
                    }
                    const { cells, rows, over } = await overflowingCells(page, id);
                    assert.ok(cells > 0 && rows > 0, `#${id} shows no rows`);
                    faults.push(...over.map((cell) => `#${id} at ${share * 100}%: ${cell}`));
                }
            }
            assert.deepEqual(faults.slice(0, 12), [], `${faults.length} cells overflow`);
        }, { size });
    }

    // --- A table scrolled down, then another map shown: the rows in its box are made.

    await check('a table scrolled down and then another map shown shows rows in its box, not a blank', async (page) => {
        const again = write('wide-again.map', readFileSync(wide));
        await pickMap(page, wide, again);
        await search(page, 'both', { lotag: '1', hitag: '-23744' });
        await page.waitForFunction(() => document.querySelectorAll('#maps tr[data-map][data-matches]').length === 2);
        for (const id of ['results', 'lotags']) {
            await scrollTable(page, id, 0.5);
        }
        await frames(page);
        await page.click('#maps tr[data-map="wide-again.map"]');
        await page.waitForFunction(() => /wide-again\.map/.test(document.querySelector('#command').textContent) && !document.querySelector('[aria-busy="true"]'));
        await frames(page);
        for (const [id, row] of [['results', 'tr[data-sector]'], ['lotags', 'tr[data-field]']]) {
            const shown = await page.evaluate(
                (id, row) => {
                    const box = document.getElementById(id).parentElement;
                    box.scrollIntoView({ block: 'center' });
                    const rect = box.getBoundingClientRect();
                    const at = document.elementFromPoint(rect.left + rect.width / 2, rect.top + (rect.height * 3) / 4);
                    return Boolean(at && at.closest(row) && box.contains(at));
                },
                id,
                row,
            );
            assert.ok(shown, `#${id}'s box shows no row where it is scrolled to`);
        }
    });

    // --- A late read by #reload does not write old bytes into a newer pick.

    await check('#reload answered after another map was picked leaves that map shown as it is', async (page) => {
        const older = mapFile({ sectors: [{ firstWall: 0, wallCount: 4, lotag: 5 }, { firstWall: 1, wallCount: 3, lotag: 5 }], walls: square(0, 0) });
        const newer = write('newer.map', mapFile({
            sectors: [{ firstWall: 0, wallCount: 4, lotag: 5 }, { firstWall: 4, wallCount: 4, lotag: 2 }, { firstWall: 4, wallCount: 4, lotag: 5 }, { firstWall: 2, wallCount: 2, lotag: 5 }],
            walls: [...square(-3000, -3000), ...square(5000, 7000)],
        }));
        // The browser's picker, standing in: its handle gives the file at once
        // the first time and 1.5 s later each time after, as a slow disk would.
        await page.evaluate((bytes) => {
            const data = new Uint8Array(bytes);
            let reads = 0;
            window.showOpenFilePicker = () =>
                Promise.resolve([{
                    kind: 'file',
                    name: 'older.map',
                    getFile: () => {
                        reads += 1;
                        const file = new File([data], 'older.map');
                        if (reads === 1) {
                            return Promise.resolve(file);
                        }
                        window.slowReadStarted = true;
                        return new Promise((done) => setTimeout(() => {
                            window.slowReadAnswered = true;
                            done(file);
                        }, 1500));
                    },
                }]);
        }, [...older]);
        await search(page, 'lotag', { lotag: '5' });
        await shownAfter(page, () => page.click('#map'));
        assert.equal(await page.$eval('#status [data-search="lotag"]', (item) => item.dataset.lines), '2', 'the picked map is not shown');
        await page.click('#reload');
        await page.waitForFunction(() => window.slowReadStarted === true);
        await pickMap(page, newer);
        const tool = await runTool(options.tool, work, 'newer.map', 'lotag', { lotag: '5' });
        const shown = () => page.evaluate(() => [document.querySelector('#report').textContent, document.querySelector('#command').textContent]);
        assert.equal((await shown())[0], tool.stdout.toString('utf8'), 'the newer map is not shown');
        await page.waitForFunction(() => window.slowReadAnswered === true, { timeout: 5000 });
        // The fault is something the page does after the read answers, and a
        // mended page does nothing then: no condition can be waited for, so
        // the page is given half a second, far more than reading a small
        // file takes, and its frames.
        await new Promise((done) => setTimeout(done, 500));
        await frames(page);
        const [text, command] = await shown();
        assert.equal(text, tool.stdout.toString('utf8'), 'the report is no longer the newer map\'s');
        assert.match(command, /tagfind newer\.map -lotag/);
        assert.doesNotMatch(command, /older/);
    });

    // --- Reads that outlive their turn: what the page shows is what the latest action asked for.

    // The browser's pickers, standing in: handles on `files` ({ name: bytes }),
    // all of them through the file picker and as the folder `folder` through
    // the directory picker. The n-th read of a file answers after
    // delays[name][n - 1] ms (at once where none is given), as a slow disk
    // would; window.reads and window.answered count each file's reads.
    const fakeFiles = (page, folder, files, delays = {}) =>
        page.evaluate((folder, files, delays) => {
            const data = new Map(files.map(([name, bytes]) => [name, new Uint8Array(bytes)]));
            window.reads = {};
            window.answered = {};
            const handle = (name) => ({
                kind: 'file',
                name,
                getFile: () => {
                    const n = (window.reads[name] = (window.reads[name] || 0) + 1);
                    const file = new File([data.get(name)], name);
                    return new Promise((done) => setTimeout(() => {
                        window.answered[name] = (window.answered[name] || 0) + 1;
                        done(file);
                    }, (delays[name] || [])[n - 1] || 0));
                },
            });
            window.showOpenFilePicker = () => Promise.resolve([...data.keys()].map(handle));
            window.showDirectoryPicker = () => Promise.resolve({
                kind: 'directory',
                name: folder,
                async *values() {
                    for (const name of data.keys()) {
                        yield handle(name);
                    }
                },
            });
        }, folder, Object.entries(files).map(([name, bytes]) => [name, [...bytes]]), delays);
    // The maps of the cases below, each written to disk for the console tool too: `n` sectors of lotag 5.
    const raceMap = (name, n) => {
        const bytes = mapFile({ sectors: range(n).map(() => ({ firstWall: 0, wallCount: 4, lotag: 5 })), walls: square(0, 0) });
        write(name, bytes);
        return bytes;
    };
    // Whether the page shows the map `name` (in the folder `folder`, if
    // any), and the console's bytes for it.
    const showsMap = async (page, name, folder) => {
        const [report, command] = await page.evaluate(() => [document.querySelector('#report').textContent, document.querySelector('#command').textContent]);
        const tool = await runTool(options.tool, work, name, 'lotag', { lotag: '5' });
        return { named: command.includes(`tagfind ${folder ? `${folder}/` : ''}${name} -lotag`), bytes: report === tool.stdout.toString('utf8') };
    };
    // Waits for the read that the test holds back to answer: the fault
    // shows after it, and a page without it shows nothing new then, so
    // it is given half a second more, far more than a small map takes, and its frames.
    const afterAnswered = async (page, name, count) => {
        await page.waitForFunction((name, count) => window.answered[name] >= count, { timeout: 8000 }, name, count);
        await new Promise((done) => setTimeout(done, 500));
        await frames(page);
    };

    const showRaces = [
        // The map shown chosen again counts as the newer choice.
        ['the map shown chosen again', 'race-a.map'],
        // The newer choice's read answers first; the older one's must not follow it.
        ['a third map chosen, read at once', 'race-c.map'],
    ];
    for (const [title, last] of showRaces) {
        await check(`a map chosen in #maps while another chosen before it is still read, ${title}: ${last} is shown once the other's read answers`, async (page) => {
            const files = { 'race-a.map': raceMap('race-a.map', 1), 'race-b.map': raceMap('race-b.map', 2), 'race-c.map': raceMap('race-c.map', 3) };
            await search(page, 'lotag', { lotag: '5' });
            await fakeFiles(page, 'race', files, { 'race-b.map': [0, 1500] });
            await shownAfter(page, () => page.click('#map'));
            await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all');
            assert.deepEqual(await showsMap(page, 'race-a.map'), { named: true, bytes: true }, 'the first map is not shown');
            await page.click('#maps tr[data-map="race-b.map"]');
            await page.waitForFunction(() => window.reads['race-b.map'] === 2);
            await page.click(`#maps tr[data-map="${last}"]`);
            await afterAnswered(page, 'race-b.map', 2);
            assert.deepEqual(await showsMap(page, last), { named: true, bytes: true }, `${last}, chosen last, is not shown`);
            assert.deepEqual(await page.$$eval('#maps tr.shown', (rows) => rows.map((row) => row.dataset.map)), [last], 'the list marks another map as shown');
        });
    }

    await check('#reload pressed while a folder\'s maps are still read lists no map as changed, and shows every map as it is', async (page) => {
        // The first reading of every map but the first answers after 3 s; the second at once.
        const names = range(6).map((i) => `reread-${i}.map`);
        const files = Object.fromEntries(names.map((name, i) => [name, raceMap(name, i + 1)]));
        await search(page, 'lotag', { lotag: '5' });
        await fakeFiles(page, 'reread', files, Object.fromEntries(names.slice(1).map((name) => [name, [3000, 0]])));
        await shownAfter(page, () => page.click('#folder'));
        assert.equal(await page.$eval('#reading-line', (line) => line.checkVisibility()), true, 'the folder is no longer read');
        await page.click('#reload');
        await page.waitForFunction(() => document.querySelector('#maps').dataset.searched === 'all' && document.querySelector('#last-read').textContent !== '', { timeout: 8000 });
        await frames(page);
        assert.deepEqual(await page.$$eval('#changes li', (items) => items.map((item) => item.textContent)), [], 'maps not read before are listed as changed');
        assert.deepEqual(await page.$$eval('#maps tbody tr[data-map]', (rows) => rows.map((row) => [row.dataset.map, row.dataset.sectors])), names.map((name, i) => [`reread/${name}`, String(i + 1)]));
    });

    await check('a map chosen in #maps while #reload reads the maps again stays shown once they are all read', async (page) => {
        // The second reading of the last map answers after 1.5 s.
        const files = { 'undo-a.map': raceMap('undo-a.map', 1), 'undo-b.map': raceMap('undo-b.map', 2), 'undo-c.map': raceMap('undo-c.map', 3) };
        await search(page, 'lotag', { lotag: '5' });
        await fakeFiles(page, 'undo', files, { 'undo-c.map': [0, 1500] });
        await shownAfter(page, () => page.click('#folder'));
        await page.waitForFunction(() => document.querySelector('#maps').dataset.searched === 'all');
        await page.click('#reload');
        await page.waitForFunction(() => window.reads['undo-c.map'] === 2);
        await page.click('#maps tr[data-map="undo/undo-b.map"]');
        await page.waitForFunction(() => /tagfind undo\/undo-b\.map -lotag/.test(document.querySelector('#command').textContent));
        await afterAnswered(page, 'undo-c.map', 2);
        assert.deepEqual(await showsMap(page, 'undo-b.map', 'undo'), { named: true, bytes: true }, 'the map chosen is no longer shown');
        assert.deepEqual(await page.$$eval('#maps tr.shown', (rows) => rows.map((row) => row.dataset.map)), ['undo/undo-b.map'], 'the list marks another map as shown');
    });

    await check('maps picked while another pick\'s maps are read are listed alone from the first frame after the pick', async (page) => {
        // The first folder's maps answer one by one, 300 ms apart, so that
        // it is still read when its list is shown again; the second's
        // after 2 s, so that it is still read in the frames looked at.
        const names = range(8).map((i) => `early-${i}.map`);
        await search(page, 'lotag', { lotag: '5' });
        await fakeFiles(page, 'early', Object.fromEntries(names.map((name, i) => [name, raceMap(name, 1 + (i % 3))])), Object.fromEntries(names.map((name, i) => [name, [300 * i]])));
        await shownAfter(page, () => page.click('#folder'));
        const later = ['later-1.map', 'later-2.map'];
        await fakeFiles(page, 'later', Object.fromEntries(later.map((name, i) => [name, raceMap(name, i + 1)])), Object.fromEntries(later.map((name) => [name, [2000]])));
        // The second folder is picked in the page the moment the list of
        // the first is shown again with another map read; each of the
        // frames after the one the page first renders it in is read (a
        // frame's callbacks run in the order asked for: the page asks
        // for its frame after this script).
        const seen = await page.evaluate(() => new Promise((done) => {
            const observer = new MutationObserver(() => {
                observer.disconnect();
                document.querySelector('#folder').click();
                const frames = [];
                const look = () => requestAnimationFrame(() => {
                    frames.push({
                        rows: [...document.querySelectorAll('#maps tbody tr[data-map]')].map((row) => row.dataset.map),
                        total: document.querySelector('#maps-total').dataset.maps,
                    });
                    if (frames.length < 6) {
                        look();
                    } else {
                        done(frames);
                    }
                });
                requestAnimationFrame(look);
            });
            observer.observe(document.querySelector('#maps'), { attributes: true, attributeFilter: ['data-searched'] });
        }));
        const wrong = seen.filter((frame) => frame.rows.some((name) => !name.startsWith('later/')) || frame.total !== '0');
        assert.deepEqual(wrong, [], `${wrong.length} of ${seen.length} frames after the pick show the first folder's rows or total: ${JSON.stringify(wrong[0])}`);
    });

    await check('what a reload reads after a newer pick changes nothing of that pick\'s maps while they are still read', async (page) => {
        // The reload's readings answer after 1.5 s; the newer pick's, but its first map's, after 4 s.
        const old = ['stale-0.map', 'stale-1.map', 'stale-2.map'];
        const newer = ['fresh-0.map', 'fresh-1.map', 'fresh-2.map'];
        await search(page, 'lotag', { lotag: '5' });
        await fakeFiles(page, 'stale', Object.fromEntries(old.map((name, i) => [name, raceMap(name, 1 + i)])), Object.fromEntries(old.map((name) => [name, [0, 1500]])));
        await shownAfter(page, () => page.click('#folder'));
        await page.waitForFunction(() => document.querySelector('#maps').dataset.searched === 'all');
        await page.click('#reload');
        await page.waitForFunction(() => window.reads['stale-2.map'] === 2);
        await fakeFiles(page, 'fresh', Object.fromEntries(newer.map((name, i) => [name, raceMap(name, 4 + i)])), { 'fresh-1.map': [4000], 'fresh-2.map': [4000] });
        await shownAfter(page, () => page.click('#folder'));
        await afterAnswered(page, 'stale-2.map', 1);
        const rows = () => page.$$eval('#maps tbody tr[data-map]', (trs) => trs.map((tr) => [tr.dataset.map, tr.dataset.sectors]));
        assert.deepEqual(await showsMap(page, 'fresh-0.map', 'fresh'), { named: true, bytes: true }, 'the newer pick\'s first map is not shown as it is');
        assert.deepEqual(await rows(), [['fresh/fresh-0.map', '4'], ['fresh/fresh-1.map', '0'], ['fresh/fresh-2.map', '0']], 'the newer pick\'s rows hold what the reload read');
        await page.waitForFunction(() => document.querySelector('#maps').dataset.searched === 'all', { timeout: 8000 });
        await frames(page);
        assert.deepEqual(await rows(), [['fresh/fresh-0.map', '4'], ['fresh/fresh-1.map', '5'], ['fresh/fresh-2.map', '6']]);
    });

    // --- After a refused map nothing of the one before it is left.

    await check('a refused map after a good one leaves none of its free values, tags, rows or marks', async (page) => {
        // Lotags 1-3 and hitags 1-8 in use: 4 and 9 are free, and 9 in both
        // fields; 0 in both, which the walls carry too. Sector 2 has no wall in the plan.
        const stocked = write('stocked.map', mapFile({
            sectors: [
                { firstWall: 0, wallCount: 4, lotag: 1, hitag: 1 },
                { firstWall: 4, wallCount: 4, lotag: 2, hitag: 2 },
                { firstWall: 9000, wallCount: 4, lotag: 1, hitag: 3 },
                ...[4, 5, 6, 7, 8].map((hitag) => ({ firstWall: 8, wallCount: 4, lotag: 3, hitag })),
            ],
            walls: fourSquares,
        }));
        const refused = write('refused.map', mapFile({ version: 6 }));
        const left = (page) =>
            page.evaluate(() => {
                const free = (id) => {
                    const element = document.getElementById(id);
                    return { shown: element.checkVisibility() ? element.textContent : null, value: element.dataset.value ?? null };
                };
                return {
                    freeLotag: free('free-lotag'),
                    freeHitag: free('free-hitag'),
                    freeAny: free('free-any'),
                    tags: document.querySelectorAll('#tags [data-field]').length,
                    rows: document.querySelectorAll('#results tbody tr[data-sector]').length,
                    marks: document.querySelectorAll('.match').length,
                };
            });
        await pickMap(page, stocked);
        await search(page, 'lotag', { lotag: '1' });
        await frames(page);
        assert.deepEqual(await left(page), {
            freeLotag: { shown: '4', value: '4' },
            freeHitag: { shown: '9', value: '9' },
            freeAny: { shown: '9', value: '9' },
            tags: 13,
            rows: 2,
            marks: 2,
        });
        await pickMap(page, refused);
        await frames(page);
        assert.equal(await page.$eval('#status', (element) => element.dataset.outcome), 'bad-version');
        const after = await left(page);
        const faults = [];
        for (const [field, id, old] of [['freeLotag', '#free-lotag', '4'], ['freeHitag', '#free-hitag', '9'], ['freeAny', '#free-any', '9']]) {
            if (after[field].shown !== null && after[field].shown.includes(old)) {
                faults.push(`${id} shows ${old}`);
            }
            if (after[field].value === old) {
                faults.push(`${id} carries data-value ${old}`);
            }
        }
        for (const [what, count] of [['#tags rows', after.tags], ['#results rows', after.rows], ['.match marks', after.marks]]) {
            if (count) {
                faults.push(`${count} ${what} left`);
            }
        }
        assert.deepEqual(faults, [], 'the good map is not all gone');
    });

    // --- The caption speaks of rings only where rings are drawn.

    // Sectors listed by lotag 3 of which none has a wall in the plan of 8 walls; sector 0, unlisted, has them all.
    const unringed = [
        ['first walls past the table', { firstWall: 9000, wallCount: 4 }],
        ['first walls before it, their walls ending before it too', { firstWall: -5, wallCount: 3 }],
        ['first walls in the table but past the walls declared', { firstWall: 50, wallCount: 2 }],
    ];
    for (const [title, sector] of unringed) {
        await check(`no ring drawn, no ring in the caption: ${title}`, async (page) => {
            const path = write('unringed.map', mapFile({
                sectors: [{ firstWall: 0, wallCount: 8, lotag: 9 }, { ...sector, lotag: 3 }, { ...sector, lotag: 3 }],
                walls: [...square(0, 0), ...square(1000, 1000)],
            }));
            await pickMap(page, path);
            await search(page, 'lotag', { lotag: '3' });
            await frames(page);
            assert.equal(await page.$eval('#status [data-search]', (item) => item.dataset.lines), '2');
            assert.equal(await page.$$eval('.match', (marks) => marks.length), 2, 'the two sectors are not each named');
            assert.equal(await page.$$eval('#plan-view .match', (marks) => marks.length), 0, 'a ring stands for a sector with no wall in the plan');
            const caption = await page.$eval('#plan-caption', (element) => element.textContent);
            assert.doesNotMatch(caption, /\bring/i, `the caption speaks of rings: “${caption}”`);
        });
    }

    // --- A new pixel density alone redraws the plan at that density.

    await check('the plan is redrawn at twice the pixels when only the device pixel ratio doubles', async (page) => {
        await pickMap(page, colours);
        await search(page, 'lotag', { lotag: '5' });
        await frames(page);
        const measure = () =>
            page.evaluate(() => {
                const canvas = document.querySelector('#plan-points');
                const box = canvas.getBoundingClientRect();
                return { ratio: devicePixelRatio, inner: [innerWidth, innerHeight], css: [box.width, box.height], pixels: [canvas.width, canvas.height] };
            });
        const before = await measure();
        assert.equal(before.ratio, 1);
        assert.ok(Math.abs(before.pixels[0] - before.css[0]) <= 1 && Math.abs(before.pixels[1] - before.css[1]) <= 1, `not drawn at one pixel per CSS pixel: ${JSON.stringify(before)}`);
        await setPixelRatio(page, 2);
        await page.waitForFunction(() => devicePixelRatio === 2);
        const sharp = (state) => Math.abs(state.pixels[0] - 2 * state.css[0]) <= 2 && Math.abs(state.pixels[1] - 2 * state.css[1]) <= 2;
        // A page that never redraws is told by the assertions below, with what it shows, not by a timeout.
        await page
            .waitForFunction(() => {
                const canvas = document.querySelector('#plan-points');
                const box = canvas.getBoundingClientRect();
                return Math.abs(canvas.width - 2 * box.width) <= 2 && Math.abs(canvas.height - 2 * box.height) <= 2;
            }, { timeout: 2000, polling: 'raf' })
            .catch(() => {});
        await frames(page);
        const after = await measure();
        // The plan's box kept its size: the density is all that changed.
        assert.deepEqual([after.inner, after.css], [before.inner, before.css], 'the viewport changed its size');
        assert.ok(sharp(after), `the canvas is not at the new density: ${JSON.stringify(after)}`);
        assert.ok((await planPixels(page, ['--lotag']))['--lotag'] > 0, 'the canvas was not drawn again');
    });

    // --- A file's name is isolated from the text around it.

    // U+202E (right-to-left override) turns the text after it around, up to
    // the end of the element that isolates it or of its paragraph: the page
    // shows it as the escape \u202E. A right-to-left letter, such as U+05E9,
    // is shown as it is, and turns the text around it too where nothing
    // isolates it.
    const OVERRIDE = '\u202E';
    const LETTER = '\u05E9';
    const evil = write(`evil${OVERRIDE}${LETTER}pam.map`, mapFile({ sectors: [{ firstWall: 0, wallCount: 4, lotag: 5 }], walls: square(0, 0) }));
    const plain = write('plain.map', mapFile({ sectors: [{ firstWall: 0, wallCount: 4, lotag: 5 }, { firstWall: 0, wallCount: 4, lotag: 5 }], walls: square(0, 0) }));
    const evilRefused = write(`old${OVERRIDE}${LETTER}pam.map`, mapFile({ version: 6 }));
    // Per text of `selector` that holds the letter: the text of the nearest
    // element around it that isolates it (null: none does), up to `selector`'s own.
    const isolations = (page, selector) =>
        page.$$eval(selector, (roots, mark) =>
            roots.flatMap((root) => {
                const found = [];
                const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
                for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                    if (!node.data.includes(mark)) {
                        continue;
                    }
                    let isolating = null;
                    for (let element = node.parentElement; element && !isolating; element = element === root ? null : element.parentElement) {
                        const style = getComputedStyle(element);
                        // A paragraph of its own, such as a table cell or a block, isolates as well.
                        if (element.localName === 'bdi' || ['isolate', 'isolate-override', 'plaintext'].includes(style.unicodeBidi) || !['inline', 'contents'].includes(style.display)) {
                            isolating = element;
                        }
                    }
                    found.push(isolating ? isolating.textContent : null);
                }
                return found;
            }), LETTER);
    // Each name as the page shows it.
    const nameCases = [
        ['one map: #command', [evil], `evil\\u202E${LETTER}pam.map`, ['#command'], 'lotag'],
        ['several maps: #command and #maps', [evil, plain], `evil\\u202E${LETTER}pam.map`, ['#command', '#maps tr[data-map]'], 'lotag'],
        ['a refused map: #command and #status', [evilRefused], `old\\u202E${LETTER}pam.map`, ['#command', '#status'], 'bad-version'],
    ];
    for (const [title, paths, name, places, outcome] of nameCases) {
        await check(`a name holding U+202E and a right-to-left letter is isolated from the text around it, ${title}`, async (page) => {
            await search(page, 'lotag', { lotag: '5' });
            await pickMap(page, ...paths);
            if (paths.length > 1) {
                await page.waitForFunction((count) => document.querySelectorAll('#maps tr[data-map][data-matches]').length === count, {}, paths.length);
            }
            await frames(page);
            assert.equal(await page.$eval('#status', (element) => element.dataset.outcome), outcome === 'lotag' ? 'loaded' : outcome);
            const faults = [];
            for (const place of places) {
                const found = await isolations(page, place);
                // #status need not name the map; where it does, the name is isolated there too.
                if (place !== '#status' && !found.length) {
                    faults.push(`${place} does not show the name`);
                }
                for (const text of found) {
                    const rest = text === null ? null : text.split(name).join('');
                    if (rest === null) {
                        faults.push(`in ${place} no element isolates the name`);
                    } else if (!/^['"\s]*$/.test(rest)) {
                        faults.push(`in ${place} the element that isolates the name also holds “${rest.slice(0, 60)}”`);
                    }
                }
            }
            assert.deepEqual(faults, []);
        });
    }

    // --- Download names cut to what a file system keeps.

    // Bases whose "-tagfind.csv" name, and the browser's name for the
    // download in progress, pass the 255 bytes a file name may have.
    const longNames = [
        ['Latin letters', 'x'.repeat(236)],
        ['characters of three bytes', '地'.repeat(78)],
        ['characters of four bytes, two UTF-16 units each', '😀'.repeat(59)],
    ];
    for (const [title, base] of longNames) {
        await check(`#csv of a map named with ${Buffer.byteLength(base + '.map')} bytes of ${title} saves a name of at most 255 bytes, cut between characters`, async (page) => {
            const name = base + '.map';
            const folder = mkdtempSync(join(work, 'downloads-'));
            await pickMap(page, write(name, mapFile({ sectors: [{ firstWall: 0, wallCount: 4, lotag: 5 }], walls: square(0, 0) })));
            await search(page, 'lotag', { lotag: '5' });
            await frames(page);
            const bytes = await downloaded(page, '#csv', folder);
            const savedName = new TextDecoder('utf-8', { fatal: false }).decode(bytes);
            assert.ok(bytes.length <= 255, `the name has ${bytes.length} bytes`);
            assert.doesNotThrow(() => new TextDecoder('utf-8', { fatal: true }).decode(bytes), 'the name is not whole UTF-8');
            assert.ok(!savedName.includes('\uFFFD'), `the name holds U+FFFD: ${savedName}`);
            assert.ok(savedName.endsWith('-tagfind.csv'), `the name is ${savedName}`);
            assert.ok(savedName.startsWith([...base].slice(0, 8).join('')), `the name does not begin with the map's: ${savedName}`);
            assert.match(readFileSync(join(folder, savedName), 'utf8'), /^search,kind,index,sector,walls,x,y,lotag,hitag\r\nlotag,sector,0,0,4,0,0,5,0\r\n$/);
        });
    }

    // --- The policy runs the page's own scripts and no other.

    // Firefox does not hold a file: page's file: scripts and images to its
    // policy (README's security note says so); each browser is held to what
    // it enforces, so that a change in either is seen.
    const other = write('other.js', 'window.intruder = true;\n');
    // A picture of one pixel.
    const picture = write('other.png', Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAX+XDSwAAAABJRU5ErkJggg==', 'base64'));
    const intruders = [
        ['a script file beside the maps, outside the page\'s folder', 'file', other, { firefox: 'runs it' }],
        ['an image file beside the maps', 'image', picture, { firefox: 'loads it' }],
        ['an inline script', 'inline', null, {}],
        ['a script from a blob: address made in the page', 'blob', null, {}],
    ];
    for (const [title, kind, path, gaps] of intruders) {
        const gap = gaps[ENGINE];
        await check(gap ? `the page's policy in ${ENGINE} does not refuse ${title}: ${ENGINE} ${gap}` : `the page's policy refuses ${title}`, async (page) => {
            await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
            await page.evaluate((kind, src) => {
                window.violations = [];
                document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.effectiveDirective));
                if (kind === 'image') {
                    const image = new Image();
                    image.addEventListener('load', () => {
                        window.intruder = true;
                    });
                    image.src = src;
                    return;
                }
                const script = document.createElement('script');
                if (kind === 'inline') {
                    script.textContent = 'window.intruder = true;';
                } else {
                    script.src = kind === 'blob' ? URL.createObjectURL(new Blob(['window.intruder = true;'], { type: 'text/javascript' })) : src;
                }
                document.head.append(script);
            }, kind, path && pathToFileURL(path).href);
            await page.waitForFunction(() => window.intruder === true || window.violations.length > 0, { timeout: 5000 });
            const { ran, violations } = await page.evaluate(() => ({ ran: window.intruder === true, violations: window.violations }));
            const directives = kind === 'image' ? ['img-src'] : ['script-src-elem', 'script-src'];
            if (gap) {
                assert.deepEqual({ ran, violations }, { ran: true, violations: [] }, `${ENGINE} now refuses it: README's security note is to say so`);
            } else {
                assert.equal(ran, false, kind === 'image' ? 'the image loaded' : 'the script ran');
                assert.ok(violations.some((directive) => directives.includes(directive)), `violations: ${JSON.stringify(violations)}`);
            }
        }, { allowed: new RegExp(`${POLICY_MESSAGE.source}|Refused to (load|execute)`) });
    }

    // --- The address keeps the search with no map, and through a reload at once.

    const fieldsOf = (page) => page.evaluate(() => ['mode', 'lotag', 'hitag'].map((id) => document.getElementById(id).value));

    // A field holds one line: an answer with a line end in the address is
    // searched as the field shows it, not as two lines of standard input.
    const lineEnds = [
        ['the page opened with it', (page, fragment) => page.goto(`${pathToFileURL(options.page).href}#${fragment}`, { waitUntil: 'load' })],
        ['the address changed to it', (page, fragment) => page.evaluate((fragment) => {
            location.hash = fragment;
        }, fragment)],
    ];
    for (const [title, open] of lineEnds) {
        await check(`an answer holding a line end in the address, ${title}, is searched as its field shows it`, async (page) => {
            await open(page, 'mode=both&lotag=1%0A5&hitag=7');
            await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
            await pickMap(page, colours);
            await frames(page);
            const shown = await page.evaluate(() => ({
                fields: ['lotag', 'hitag'].map((id) => document.getElementById(id).value),
                searched: [...document.querySelectorAll('#status [data-search]')].map((item) => [item.dataset.search, item.dataset.value]),
                command: document.querySelector('#command').textContent,
            }));
            assert.deepEqual(shown.fields, ['15', '7']);
            assert.deepEqual(shown.searched, [['lotag', '15'], ['hitag', '7']], 'the searches are not for what the fields show');
            assert.match(shown.command, /printf '%s\\n' 15 7 \|/);
        });
    }

    await check('with no map the fragment follows the fields', async (page) => {
        await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
        await search(page, 'both', { lotag: '1', hitag: '5' });
        const reached = (hash) => page.waitForFunction((hash) => location.hash === hash, { timeout: 3000 }, hash).then(() => true, () => false);
        assert.ok(await reached('#mode=both&lotag=1&hitag=5'), `the fragment is “${await page.evaluate(() => location.hash)}”`);
        await page.select('#mode', 'hitag');
        // Where the fragment never follows, the assertion below says what it holds, not a timeout.
        await page
            .waitForFunction(() => new URLSearchParams(location.hash.slice(1)).get('mode') === 'hitag', { timeout: 3000 })
            .catch(() => {});
        const state = new URLSearchParams((await page.evaluate(() => location.hash)).slice(1));
        assert.deepEqual([state.get('mode'), state.get('hitag')], ['hitag', '5'], `the fragment is “${state}”`);
    });

    for (const withMap of [false, true]) {
        await check(`a reload right after typing keeps the answers, ${withMap ? 'a map shown' : 'no map'}`, async (page) => {
            await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
            if (withMap) {
                await pickMap(page, colours);
            }
            await search(page, 'both', { lotag: '1', hitag: '5' });
            // At once: a reload takes the address as it is when it starts, so
            // an answer written into it later, or as the page goes, is lost.
            await page.reload({ waitUntil: 'load' });
            await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
            await frames(page);
            assert.deepEqual(await fieldsOf(page), ['both', '1', '5']);
        });
    }

    // --- A core built from another binding stops the page, saying what differs.

    const mismatches = [
        ['a table without a field the page reads', (schema) => ({ ...schema, tables: { ...schema.tables, line: schema.tables.line.filter((name) => name !== 'x') } }), /its line table has no field x/],
        ['a refusal the page has no words for', (schema) => ({ ...schema, enums: { ...schema.enums, load_status: [...schema.enums.load_status, 'too_long'] } }), /no words for a map refused as too-long/],
    ];
    for (const [title, change, words] of mismatches) {
        await check(`a core whose schema has ${title} stops the page with a message that says so`, async (page) => {
            // The module is made as the page makes it, its schema changed on the way.
            await page.evaluateOnNewDocument((changeSource) => {
                const changed = (0, eval)(changeSource);
                let factory;
                Object.defineProperty(window, 'createTagfind', {
                    configurable: true,
                    get: () => factory,
                    set: (make) => {
                        factory = (...args) =>
                            Promise.resolve(make(...args)).then((module) => {
                                const heap = () => module.HEAPU8;
                                const text = new TextDecoder().decode(heap().subarray(module._tagfind_schema(), module._tagfind_schema() + module._tagfind_schema_size()));
                                const bytes = new TextEncoder().encode(JSON.stringify(changed(JSON.parse(text))));
                                module._tagfind_schema = () => {
                                    const at = module._tagfind_input(bytes.length);
                                    heap().set(bytes, at);
                                    return at;
                                };
                                module._tagfind_schema_size = () => bytes.length;
                                return module;
                            });
                    },
                });
            }, change.toString());
            await page.reload({ waitUntil: 'load' });
            await page.waitForFunction(() => document.querySelector('#status').dataset.status === 'error', { timeout: 10000 });
            assert.match(await page.$eval('#status', (element) => element.textContent), words);
            assert.equal(await page.$eval('#version', (element) => element.textContent), '', 'the page started all the same');
        }, { allowed: /tagfind could not start/ });
    }

    // --- A core whose tables each hold a field more reads the same: every table is read by its names.

    // The module made as the page makes it, with one field more at the
    // front of every row of every table: its schema says so, and each table
    // comes with the field put in.
    const widened = () => {
        let factory;
        Object.defineProperty(window, 'createTagfind', {
            configurable: true,
            get: () => factory,
            set: (make) => {
                factory = (...args) =>
                    Promise.resolve(make(...args)).then((module) => {
                        const schema = JSON.parse(new TextDecoder().decode(module.HEAPU8.slice(module._tagfind_schema(), module._tagfind_schema() + module._tagfind_schema_size())));
                        const strides = Object.fromEntries(Object.entries(schema.tables).map(([table, fields]) => [table, fields.length]));
                        const wide = JSON.stringify({ ...schema, tables: Object.fromEntries(Object.entries(schema.tables).map(([table, fields]) => [table, ['added', ...fields]])) });
                        const bytes = new TextEncoder().encode(wide);
                        const schemaAt = module._malloc(bytes.length);
                        module.HEAPU8.set(bytes, schemaAt);
                        module._tagfind_schema = () => schemaAt;
                        module._tagfind_schema_size = () => bytes.length;
                        const room = {};
                        const roomFor = (name, ints) => {
                            if (!room[name] || room[name].ints < ints) {
                                room[name] = { at: module._malloc(4 * Math.max(ints, 1)), ints };
                            }
                            return room[name].at / 4;
                        };
                        const original = { ...module };
                        const widen = (table, from, rows) => {
                            const stride = strides[table];
                            const at = roomFor(table, rows * (stride + 1));
                            const source = from() / 4;
                            const heap = module.HEAP32;
                            for (let row = 0; row < rows; ++row) {
                                heap[at + row * (stride + 1)] = -7777;
                                for (let k = 0; k < stride; ++k) {
                                    heap[at + row * (stride + 1) + 1 + k] = heap[source + row * stride + k];
                                }
                            }
                            return 4 * at;
                        };
                        module._tagfind_load = () => widen('load', original._tagfind_load, 1);
                        module._tagfind_searches = () => widen('search', original._tagfind_searches, schema.enums.tag_field.length);
                        module._tagfind_lines = () => widen('line', original._tagfind_lines, module._tagfind_line_count());
                        module._tagfind_sectors = () => widen('sector', original._tagfind_sectors, module._tagfind_sector_count());
                        module._tagfind_walls = () => widen('wall', original._tagfind_walls, module._tagfind_wall_count());
                        module._tagfind_sprites = () => widen('sprite', original._tagfind_sprites, module._tagfind_sprite_count());
                        return module;
                    });
            },
        });
    };
    // What the page shows of a map, a search and a picked sector: its hooks' texts and data, and the plan's pixels.
    const everything = (page) =>
        page.evaluate(() => {
            const hooks = (selector) => [...document.querySelectorAll(selector)].map((element) => [element.textContent, JSON.stringify(element.dataset)].join(' '));
            return {
                texts: ['#report', '#status', '#command', '#plan-caption', '#unplaced', '#links', '#free-lotag', '#free-hitag'].map((id) => document.querySelector(id).textContent),
                hooks: ['#status [data-search]', '#results tbody tr[data-sector]', '#tags tr[data-field]', '.match', '.match.picked', '#report .line.picked', '#links li'].map(hooks),
                plan: ['#plan-points', '#plan-picked', '#plan-links'].map((id) => document.querySelector(id).toDataURL()),
                labels: [...document.querySelectorAll('#plan .label')].map((label) => [label.textContent, label.getAttribute('x'), label.getAttribute('y')].join()),
            };
        });
    await check('a core whose every table holds one field more, first in each row, shows the same page as the core built', async (page) => {
        const linked = write('linked.map', mapFile({
            sectors: [
                { firstWall: 0, wallCount: 4, lotag: 1, hitag: 5 },
                { firstWall: 4, wallCount: 4, lotag: 1, hitag: 2 },
                { firstWall: 9000, wallCount: 4, lotag: 1, hitag: 5 },
                { firstWall: 12, wallCount: 4, lotag: 3, hitag: 5 },
                { firstWall: 8, wallCount: 4, lotag: 1, hitag: 0 },
            ],
            walls: fourSquares,
        }));
        // Each tab in front while it is used: a tab behind another draws no frames.
        const shows = async (tab) => {
            await tab.bringToFront();
            await tab.waitForFunction(() => document.querySelector('#version').textContent !== '' || document.querySelector('#status').dataset.status === 'error');
            await pickMap(tab, linked);
            await search(tab, 'both', { lotag: '1', hitag: '5' });
            await tab.focus('#report .line[data-sector="0"]');
            await frames(tab);
            return everything(tab);
        };
        const { page: wide, problems } = await openPage(page.browser(), options.page, SIZE);
        try {
            await wide.evaluateOnNewDocument(widened);
            await wide.reload({ waitUntil: 'load' });
            const [built, widen] = [await shows(page), await shows(wide)];
            assert.ok(built.hooks[1].length === 7 && built.hooks[5].length === 2 && built.hooks[6].length === 5, `the search does not show what the case asks: ${JSON.stringify(built.hooks)}`);
            assert.deepEqual(widen, built);
            assert.deepEqual(problems, [], 'the tab of the wider core made a request or logged an error');
        } finally {
            await wide.close();
        }
    });

    // --- A page without the words for a refusal its core names: each test script fails once, at its start.

    // (Not in a script that this check runs: it would run itself again.)
    const nested = process.env.TAGFIND_WEB_TEST_NESTED === '1';
    await check('a page without the words for a refusal its core names fails each browser test script at its first check, which names it, and nothing more', async () => {
        if (nested) {
            return;
        }
        // The page as built, the words for a map refused as too-short taken
        // out of its script, and its policy naming its scripts' hashes anew.
        const built = readFileSync(options.page, 'utf8');
        const words = '"too-short": {';
        assert.equal(built.split(words).length, 2, `the page's script does not hold ${words} once`);
        const changed = built.replace(words, '"too-short-unworded": {');
        const hashes = [...changed.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, script]) => `'sha256-${createHash('sha256').update(script, 'utf8').digest('base64')}'`);
        const folder = mkdtempSync(join(work, 'unworded-'));
        writeFileSync(join(folder, 'index.html'), changed.replace(/script-src [^;]*'wasm-unsafe-eval'/, `script-src ${hashes.join(' ')} 'wasm-unsafe-eval'`));
        // Every test script beside this one, each with the options it takes.
        const here = dirname(fileURLToPath(import.meta.url));
        const examples = resolve(here, '../../examples');
        // The options each script takes, as the web stage of CI lists them.
        const stage = readFileSync(resolve(here, '../../.ci/stages/90-web.sh'), 'utf8');
        const given = { '--tool': options.tool, '--examples': examples, '--version': '0', '--screenshot': join(work, 'unworded.png') };
        const takes = Object.fromEntries([...stage.matchAll(/^\s*"(\w+_test\.mjs)((?: --[\w-]+)*)"$/gm)].map(([, script, listed]) => [
            script,
            listed.split(' ').filter((option) => option && option !== '--page').flatMap((option) => [option, given[option]]),
        ]));
        const scripts = readdirSync(here).filter((name) => name.endsWith('_test.mjs'));
        const runs = await Promise.all(scripts.map((script) => new Promise((done, failed) => {
            const child = spawn(process.execPath, [join(here, script), '--browser', ENGINE, '--page', join(folder, 'index.html'), ...(takes[script] || [])], { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TAGFIND_WEB_TEST_NESTED: '1' } });
            const output = [];
            child.stdout.on('data', (chunk) => output.push(chunk));
            child.stderr.on('data', (chunk) => output.push(chunk));
            child.on('error', failed);
            child.on('close', (status) => done({ script, status, output: Buffer.concat(output).toString('utf8') }));
        })));
        const faults = [];
        for (const { script, status, output } of runs) {
            const failures = output.split('\n').filter((line) => line.startsWith('FAIL'));
            const passes = output.split('\n').filter((line) => line.startsWith('ok'));
            if (status !== 1 || failures.length !== 1 || passes.length || !/^FAIL {2}the page starts/.test(failures[0]) || !/no words for a map refused as too-short/.test(output)) {
                faults.push(`${script}: status ${status}, ${failures.length} failed, ${passes.length} passed:\n${output.slice(0, 800)}`);
            }
        }
        assert.ok(scripts.length >= 5, `only ${scripts.join(', ')}`);
        assert.deepEqual(faults, []);
    });
} finally {
    await close();
}
report();
