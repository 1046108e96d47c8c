// Every kind of object that carries a tag, on maps written for it with
// known wall tags and sprite tables (every edge of the sprite count: none
// written, -1, 0, 4,096, over 4,096 and a table cut inside a record), each
// hook checked against the maps as they are written, map by map and across
// a folder of them: the table of matches with its kinds (#results, #copy,
// #csv, #status's words), the tags in use with each kind's count
// (#tags, #tags-single, #free-lotag, #free-hitag, #free-any), a picked
// object's links (#links), the list of maps with the walls and sprites
// found (#maps, #csv-all) and the words for a sprite table read in part;
// and the console's bytes (#report) against the console tool's on each.
//
//   node kinds_test.mjs --page DIR/index.html --tool PATH/tagfind [--browser chromium|firefox]
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, checks, chooseFolder, downloaded, frames, openPage, pickMap, search, shownAfter, startsOrStops } from './browser.mjs';
import { mapFile, range } from './maps.mjs';
import { runTool } from './tool.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' }, tool: { type: 'string' } } });
if (!options.page || !options.tool) {
    console.error('usage: node kinds_test.mjs --page INDEX_HTML --tool TAGFIND');
    process.exit(2);
}
options.page = resolve(options.page);
options.tool = resolve(options.tool);

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-kinds-'));
const folder = join(work, 'mod');
mkdirSync(folder);

// Squares of four walls, each wall's next the one after it round its square.
function rooms(count, tagsOf = () => ({})) {
    const walls = [];
    const sectors = [];
    for (let s = 0; s < count; ++s) {
        sectors.push({ firstWall: 4 * s, wallCount: 4 });
        for (let k = 0; k < 4; ++k) {
            const [dx, dy] = [[0, 0], [512, 0], [512, 512], [0, 512]][k];
            walls.push({ x: 1024 * s + dx, y: dy, nextWall: 4 * s + ((k + 1) % 4), otherSector: -1, ...tagsOf(4 * s + k) });
        }
    }
    return { sectors, walls };
}

// The main map: two doors of one kind (lotag 20), the first opened by the
// switch on wall 5 (hitag 7, the door's) and by sprite 1 standing in it;
// an effect shared by sprite 0 in sector 0 and sector 2 (hitag 9); a
// sprite on no sector and a wall that alone carry their values (lotag 40,
// lotag 30); lotag 5 on a sector, a wall and two sprites; and hitag 1
// carried by a sprite alone, so that no free value is 1 by chance.
const main = (() => {
    const { sectors, walls } = rooms(4, (wall) => ({ 5: { hitag: 7 }, 9: { lotag: 5 }, 14: { lotag: 30 } })[wall] || {});
    Object.assign(sectors[0], { lotag: 20, hitag: 7 });
    Object.assign(sectors[1], { lotag: 20 });
    Object.assign(sectors[2], { hitag: 9 });
    Object.assign(sectors[3], { lotag: 5, hitag: 2 });
    const sprites = [
        { x: 100, y: 100, sector: 0, hitag: 9 },
        { x: 200, y: 100, sector: 0, hitag: 7, lotag: 3 },
        { x: 3200, y: 100, sector: 3, lotag: 5 },
        { x: -500, y: -500, sector: -1, lotag: 40 },
        { x: 2100, y: 300, sector: 2, lotag: 5, hitag: 5 },
        { x: 2200, y: 300, sector: 2, hitag: 1, lotag: 3 },
    ];
    return { name: 'main.map', sectors, walls, sprites };
})();

// The sprite table's every edge, on two rooms whose wall 2 carries lotag 6.
const small = () => rooms(2, (wall) => (wall === 2 ? { lotag: 6 } : {}));
const stray = { x: 9, y: 9, sector: 0, lotag: 77, hitag: 77 };
const record = 44;
const edges = [
    // No count: the file ends after the walls.
    { name: 'absent.map', ...small(), table: 'absent', read: [] },
    // Counts of 0 or less name no records, and the records after them are not read.
    { name: 'minus.map', ...small(), spriteCount: -1, sprites: [stray, stray], table: 'empty', read: [] },
    { name: 'zero.map', ...small(), spriteCount: 0, sprites: [stray], table: 'empty', read: [] },
    // 4,096 whole, the last alone in its lotag.
    (() => {
        const sprites = range(4096).map((i) => ({ x: i, y: 600, sector: i % 2, lotag: i === 4095 ? 4095 : 1000 + (i % 3), hitag: 0 }));
        return { name: 'full.map', ...small(), sprites, table: 'whole', read: sprites };
    })(),
    // A count over 4,096: the first 4,096 are read, the record after them never.
    (() => {
        const sprites = range(4097).map((i) => (i < 4096 ? { x: i, y: 700, sector: 1, lotag: 3 } : stray));
        return { name: 'over.map', ...small(), spriteCount: 5000, sprites, table: 'over-capacity', read: sprites.slice(0, 4096) };
    })(),
    // A table cut inside its fourth record, past that record's tags: three are read.
    (() => {
        const sprites = [{ x: 1, y: 1, sector: 0, lotag: 6 }, { x: 2, y: 2, sector: 1, lotag: 6, hitag: 6 }, { x: 3, y: 3, sector: 5, hitag: 8 }, stray];
        const whole = mapFile({ ...small(), sprites, spriteCount: 10 });
        return { name: 'cut.map', ...small(), sprites, spriteCount: 10, length: whole.length - record + 42, table: 'cut', read: sprites.slice(0, 3) };
    })(),
];
const maps = [{ ...main, table: 'whole', read: main.sprites }, ...edges];
for (const map of maps) {
    map.bytes = mapFile(map);
    map.path = join(work, map.name);
    writeFileSync(map.path, map.bytes);
    writeFileSync(join(folder, map.name), map.bytes);
}

// --- What the maps hold, as written: the objects of every kind with their tags.
const FIELDS = ['lotag', 'hitag'];
const KINDS = ['sector', 'wall', 'sprite'];
function objectsOf(map) {
    const sectorOfWall = (w) => map.sectors.findIndex((s) => w >= s.firstWall && w < s.firstWall + s.wallCount);
    return [
        ...map.sectors.map((s, index) => ({ kind: 'sector', index, sector: index, lotag: s.lotag || 0, hitag: s.hitag || 0 })),
        ...map.walls.map((w, index) => ({ kind: 'wall', index, sector: sectorOfWall(index), lotag: w.lotag || 0, hitag: w.hitag || 0, x: w.x, y: w.y })),
        ...map.read.map((p, index) => ({ kind: 'sprite', index, sector: p.sector, lotag: p.lotag || 0, hitag: p.hitag || 0, x: p.x, y: p.y })),
    ];
}

// Per field, each value in use and how many of each kind carry it, ascending.
function inUse(objects, field) {
    const values = [...new Set(objects.map((one) => one[field]))].sort((a, b) => a - b);
    return values.map((value) => {
        const carrying = objects.filter((one) => one[field] === value);
        return { value, sectors: carrying.filter((one) => one.kind === 'sector').length, walls: carrying.filter((one) => one.kind === 'wall').length, sprites: carrying.filter((one) => one.kind === 'sprite').length };
    });
}

function free(objects, fields) {
    for (let value = 1; ; ++value) {
        if (!objects.some((one) => fields.some((field) => one[field] === value))) {
            return value;
        }
    }
}

// The values one object carries, per field: [field, value, kind, index].
function lone(objects) {
    const rows = [];
    for (const field of FIELDS) {
        for (const { value } of inUse(objects, field)) {
            const carrying = objects.filter((one) => one[field] === value);
            if (carrying.length === 1) {
                rows.push([field, value, carrying[0].kind, carrying[0].index]);
            }
        }
    }
    return rows;
}

// The table of matches as CSV rows, per search: the sectors that carry its
// value (the console lists them in ascending order), then the walls, then
// the sprites.
function matchRows(map, answers) {
    const objects = objectsOf(map);
    const rows = [];
    for (const field of FIELDS) {
        if (answers[field] === undefined) {
            continue;
        }
        const value = Number(answers[field]);
        for (const kind of KINDS) {
            for (const one of objects.filter((object) => object.kind === kind && object[field] === value)) {
                if (kind === 'sector') {
                    const sector = map.sectors[one.index];
                    const wall = map.walls[sector.firstWall];
                    rows.push([field, kind, one.index, one.index, sector.wallCount, wall ? wall.x : '', wall ? wall.y : '', one.lotag, one.hitag].join(','));
                } else {
                    rows.push([field, kind, one.index, one.sector, '', one.x, one.y, one.lotag, one.hitag].join(','));
                }
            }
        }
    }
    return rows;
}

// The objects of each kind that either search finds, each once.
function foundOf(map, answers) {
    const objects = objectsOf(map).filter((one) => FIELDS.some((field) => answers[field] !== undefined && one[field] === Number(answers[field])));
    return Object.fromEntries(KINDS.map((kind) => [kind, objects.filter((one) => one.kind === kind).length]));
}

const csvHeader = 'search,kind,index,sector,walls,x,y,lotag,hitag';

// Clicks `button` and returns the text of the file the page saved.
async function downloadText(page, button) {
    const into = mkdtempSync(join(work, 'downloads-'));
    const name = (await downloaded(page, button, into)).toString('utf8');
    return readFileSync(join(into, name), 'utf8');
}

// What #status says per search: its hooks and words.
const statusOf = (page) =>
    page.$$eval('#status [data-search]', (children) =>
        children.map((child) => ({ search: child.dataset.search, walls: child.dataset.walls, sprites: child.dataset.sprites, text: child.textContent })),
    );

// The rows of the tags in use as shown, with their hooks.
const tagRows = (page) =>
    page.$$eval('#tags tbody tr[data-field]', (rows) =>
        rows.map((row) => ({ ...row.dataset })),
    );

// The tags in use once they list only the values one object carries: every
// row then names its object (on a loaded machine the frame that shows them
// can come a while after the click).
const loneRows = async (page) => {
    await page.waitForFunction(() => [...document.querySelectorAll('#tags tbody tr[data-field]')].every((row) => row.dataset.kind), { timeout: 5000 }).catch(() => {});
    return tagRows(page);
};

const links = (page) =>
    page.$$eval('#links li[data-kind]', (items) => items.map((item) => [item.dataset.field, Number(item.dataset.value), item.dataset.kind, Number(item.dataset.index)]));

// Chooses the table of matches' row of an object: it is picked.
async function pickRow(page, kind, index) {
    await page.click(`#results tr[data-kind="${kind}"][data-index="${index}"]`);
    await frames(page);
}

// Ticks the checkbox `selector` as a click on it does, where the pointer
// could miss it: on a loaded machine the tables above it may still be
// moving it when a click at its place lands.
async function tick(page, selector) {
    await page.$eval(selector, (element) => {
        if (!element.checked) {
            element.click();
        }
    });
    await frames(page);
}

const freeValues = (page) => page.evaluate(() => ['free-lotag', 'free-hitag', 'free-any'].map((id) => Number(document.getElementById(id).dataset.value)));

// The answers each map is searched with: values that some wall or sprite
// of it carries, and 77, that only the records the page must not read carry.
const answersOf = {
    'main.map': { lotag: '5', hitag: '7' },
    'absent.map': { lotag: '6', hitag: '0' },
    'minus.map': { lotag: '6', hitag: '77' },
    'zero.map': { lotag: '6', hitag: '77' },
    'full.map': { lotag: '1001', hitag: '0' },
    'over.map': { lotag: '3', hitag: '77' },
    'cut.map': { lotag: '6', hitag: '8' },
};

const { check, close, report } = await checks(options.page, work);
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    for (const map of maps) {
        const answers = answersOf[map.name];
        await check(`${map.name}: #report is the console tool's; #results, #csv and #status list every kind; the tags in use count each; the sprite table's words`, async (page) => {
            await pickMap(page, map.path);
            await search(page, 'both', answers);
            const tool = await runTool(options.tool, work, map.name, 'both', answers);
            assert.equal(await page.$eval('#report', (report) => report.textContent), tool.stdout.toString('utf8'));

            const expected = matchRows(map, answers);
            const csv = (await downloadText(page, '#csv')).split('\r\n');
            assert.deepEqual(csv, [csvHeader, ...expected, '']);
            const shown = await page.$$eval('#results tbody tr[data-kind]', (rows) => rows.map((row) => [row.dataset.search, row.dataset.kind, row.dataset.index, row.dataset.sector]));
            assert.ok(shown.length > 0 && shown.length <= expected.length);
            assert.deepEqual(shown, expected.slice(0, shown.length).map((row) => row.split(',').slice(0, 4)));
            assert.equal(await page.$eval('#results', (table) => Number(table.getAttribute('aria-rowcount')) - 1), expected.length);

            const objects = objectsOf(map);
            const said = await statusOf(page);
            assert.deepEqual(said.map(({ search, walls, sprites }) => [search, Number(walls), Number(sprites)]), FIELDS.map((field) => {
                const carrying = objects.filter((one) => one[field] === Number(answers[field]));
                return [field, carrying.filter((one) => one.kind === 'wall').length, carrying.filter((one) => one.kind === 'sprite').length];
            }));

            const table = await page.$eval('#status', (element) => element.querySelector('[data-sprite-table]')?.dataset.spriteTable ?? null);
            assert.equal(table, ['cut', 'over-capacity'].includes(map.table) ? map.table : null, 'the words for the sprite table');

            const tags = await tagRows(page);
            const expectedTags = FIELDS.flatMap((field) => inUse(objects, field).map((row) => ({ field, value: String(row.value), count: String(row.sectors), walls: String(row.walls), sprites: String(row.sprites) })));
            assert.deepEqual(tags.map(({ field, value, count, walls, sprites }) => ({ field, value, count, walls, sprites })), expectedTags);
            assert.deepEqual(await freeValues(page), [free(objects, ['lotag']), free(objects, ['hitag']), free(objects, FIELDS)]);
            await tick(page, '#tags-single');
            const single = await loneRows(page);
            assert.deepEqual(single.map((row) => [row.field, Number(row.value), row.kind, Number(row.index)]), lone(objects));
        });
    }

    await check("a picked object's links: by value, the fewest carriers first, every kind; choosing one picks it", async (page) => {
        await pickMap(page, maps[0].path);
        await search(page, 'both', { lotag: '20', hitag: '7' });
        await pickRow(page, 'sector', 0);
        // Sector 0: its lotag 20 and hitag 7; hitag 9 of sprite 0 and lotag 3 and hitag 7 of sprite 1, both standing in it.
        assert.deepEqual(await links(page), [
            ['lotag', 3, 'sprite', 1],
            ['lotag', 3, 'sprite', 5],
            ['lotag', 20, 'sector', 1],
            ['hitag', 9, 'sector', 2],
            ['hitag', 9, 'sprite', 0],
            ['hitag', 7, 'wall', 5],
            ['hitag', 7, 'sprite', 1],
        ]);
        await page.click('#links li[data-kind="wall"][data-index="5"]');
        await frames(page);
        assert.deepEqual(await links(page), [['hitag', 7, 'sector', 0], ['hitag', 7, 'sprite', 1]]);
        assert.deepEqual(await page.$$eval('#results tr.picked', (rows) => rows.map((row) => row.dataset.kind + ' ' + row.dataset.index)), ['wall 5']);
        await page.click('#links li[data-kind="sprite"][data-index="1"]');
        await frames(page);
        assert.deepEqual(await links(page), [['lotag', 3, 'sprite', 5], ['hitag', 7, 'sector', 0], ['hitag', 7, 'wall', 5]]);
        // Sprite 5, which the search does not list, picked all the same: its own links, the search as it was.
        await page.click('#links li[data-kind="sprite"][data-index="5"]');
        await frames(page);
        assert.deepEqual(await links(page), [['lotag', 3, 'sprite', 1]]);
        assert.deepEqual(await page.evaluate(() => [document.querySelector('#lotag').value, document.querySelector('#hitag').value]), ['20', '7']);
    });

    await check("a sprite's mark on the plan picks the sprite: its row of the matches and its links", async (page) => {
        // One room round the origin, which the plan's fitted view centres:
        // sprite 0 stands there, its hitag 4 shared with wall 2 (the room's
        // bottom side); the room's ring lies at its first wall, a corner.
        const centred = join(work, 'centred.map');
        writeFileSync(centred, mapFile({
            sectors: [{ firstWall: 0, wallCount: 4 }],
            walls: [[-1024, -1024], [1024, -1024], [1024, 1024], [-1024, 1024]].map(([x, y], k) => ({ x, y, nextWall: (k + 1) % 4, otherSector: -1, hitag: k === 2 ? 4 : 0 })),
            sprites: [{ x: 0, y: 0, sector: 0, hitag: 4 }],
        }));
        await pickMap(page, centred);
        await search(page, 'hitag', { hitag: '4' });
        const view = await (await page.$('#plan-view')).boundingBox();
        await page.mouse.click(view.x + view.width / 2, view.y + view.height / 2);
        await frames(page);
        assert.deepEqual(await page.$$eval('#results tr.picked', (rows) => rows.map((row) => row.dataset.kind + ' ' + row.dataset.index)), ['sprite 0']);
        assert.deepEqual(await links(page), [['hitag', 4, 'wall', 2]]);
    });

    await check('a picked wall goes into the link to share, and the link opened picks it once its map is picked', async (page) => {
        await pickMap(page, maps[0].path);
        await search(page, 'both', { lotag: '20', hitag: '7' });
        await pickRow(page, 'wall', 5);
        await page.evaluate(() => {
            navigator.clipboard.writeText = (text) => {
                window.copiedText = text;
                return Promise.resolve();
            };
        });
        await page.click('#copy-link');
        await page.waitForFunction(() => window.copiedText !== undefined);
        const link = await page.evaluate(() => window.copiedText);
        assert.match(link, /#mode=both&lotag=20&hitag=7&map=main\.map&wall=5$/);
        const { page: tab, problems } = await openPage(page.browser(), options.page, undefined, link);
        try {
            await tab.waitForFunction(() => document.querySelector('#version').textContent !== '');
            await pickMap(tab, maps[0].path);
            await frames(tab);
            assert.deepEqual(await tab.$$eval('#results tr.picked', (rows) => rows.map((row) => row.dataset.kind + ' ' + row.dataset.index)), ['wall 5']);
            assert.deepEqual(await links(tab), [['hitag', 7, 'sector', 0], ['hitag', 7, 'sprite', 1]]);
            assert.deepEqual(problems, [], 'the opened link\'s tab made a request or logged an error');
        } finally {
            await tab.close();
        }
    });

    await check('a folder: each map\'s walls and sprites found, the tags of every map with the maps that carry each, lone values per map, free values, every map\'s CSV', async (page) => {
        const answers = { lotag: '6', hitag: '7' };
        await page.select('#mode', 'both');
        await page.type('#lotag', answers.lotag);
        await page.type('#hitag', answers.hitag);
        await shownAfter(page, () => chooseFolder(page, folder));
        await page.waitForFunction(() => document.querySelector('#maps')?.dataset.searched === 'all', { timeout: 20000 });
        await frames(page);
        const listed = [...maps].sort((a, b) => (a.name < b.name ? -1 : 1));
        const rows = await page.$$eval('#maps tbody tr[data-map]', (trs) =>
            trs.map((tr) => [tr.dataset.map, Number(tr.dataset.walls), Number(tr.dataset.sprites), tr.dataset.spriteTable ?? null, tr.querySelector('.col-note')?.textContent ?? null]),
        );
        // The words for a sprite table read in part: the cut one's 3 whole of 10, the count over 4,096.
        const notes = { 'cut.map': 'sprites cut: 3 of 10', 'over.map': 'sprites over 4,096: 5,000' };
        assert.deepEqual(rows, listed.map((map) => {
            const found = foundOf(map, answers);
            // Named, as in the list, with the folder's name; the CSV gives the path inside it.
            return ['mod/' + map.name, found.wall, found.sprite, notes[map.name] ? map.table : null, notes[map.name] || ''];
        }));
        const heads = await page.$$eval('#maps thead button.sort', (buttons) => buttons.map((button) => button.dataset.sort));
        assert.deepEqual(heads, ['map', 'lotag', 'hitag', 'sectors', 'walls', 'sprites', 'note'], 'the maps\' columns');

        await page.select('#scope', 'all');
        await frames(page);
        const all = listed.map(objectsOf);
        const tags = await tagRows(page);
        const expected = FIELDS.flatMap((field) => {
            const values = [...new Set(all.flatMap((objects) => objects.map((one) => one[field])))].sort((a, b) => a - b);
            return values.map((value) => {
                const carrying = all.map((objects) => objects.filter((one) => one[field] === value));
                const count = (kind) => String(carrying.reduce((sum, list) => sum + list.filter((one) => one.kind === kind).length, 0));
                return { field, value: String(value), count: count('sector'), walls: count('wall'), sprites: count('sprite'), maps: String(carrying.filter((list) => list.length).length) };
            });
        });
        assert.deepEqual(tags.map(({ field, value, count, walls, sprites, maps: inMaps }) => ({ field, value, count, walls, sprites, maps: inMaps })), expected);
        const every = all.flat();
        assert.deepEqual(await freeValues(page), [free(every, ['lotag']), free(every, ['hitag']), free(every, FIELDS)]);

        await tick(page, '#tags-single');
        const single = await loneRows(page);
        const expectedSingle = FIELDS.flatMap((field) => listed.flatMap((map, m) => lone(all[m]).filter((row) => row[0] === field).map((row) => ['mod/' + map.name, ...row])));
        assert.deepEqual(single.map((row) => [row.map, row.field, Number(row.value), row.kind, Number(row.index)]), expectedSingle);

        const csv = (await downloadText(page, '#csv-all')).split('\r\n');
        assert.deepEqual(csv, ['map,' + csvHeader, ...listed.flatMap((map) => matchRows(map, answers).map((row) => map.name + ',' + row)), '']);
    });
} finally {
    await close();
}
report();
