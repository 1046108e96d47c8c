// The table of matches of every kind (web/matches.js) and its columns in
// copied text and CSV (web/columns.js), on a small map made by hand.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Objects, Summary } from '../../../web/objects.js';
import { MatchRows, ordered, everyMapRows } from '../../../web/matches.js';
import * as columns from '../../../web/columns.js';
import { kinds } from './tables.mjs';

// Sectors 0 and 2 carry lotag 5, sector 1 hitag 5; walls 1 and 3 lotag 5,
// wall 3 hitag 5 too; sprite 0 hitag 5, sprite 1 lotag 5.
const map = new Objects(kinds({
    sectors: [{ firstWall: 0, wallCount: 2, lotag: 5 }, { firstWall: 2, wallCount: 2, hitag: 5 }, { firstWall: 9, wallCount: 1, lotag: 5 }],
    walls: [{ x: 0, y: 0, sector: 0 }, { x: 10, y: 0, sector: 0, lotag: 5 }, { x: 20, y: -5, sector: 1 }, { x: 30, y: -5, sector: 1, lotag: 5, hitag: 5 }],
    sprites: [{ x: 1, y: 2, sector: 1, hitag: 5 }, { x: 3, y: 4, sector: -1, lotag: 5 }],
}));
const search = (value) => ({ hasValue: true, value });
// The console's report lines of both searches for 5, as results.linesOf
// gives them; sector 2's first wall lies outside the wall table.
const line = (index, search, sector, wallCount, x, y, lotag, hitag, hasCoOrds = true) => ({ index, search, sector, wallCount, firstWall: 0, hasCoOrds, x, y, lotag, hitag });
const lines = [line(0, 'lotag', 0, 2, 0, 0, 5, 0), line(1, 'lotag', 2, 1, 0, 0, 5, 0, false), line(2, 'hitag', 1, 2, 20, -5, 0, 5)];
const both = () => new MatchRows(lines, map, map.matches({ lotag: search(5), hitag: search(5) }));

test("per search, the console's sector lines in its order, then the walls, then the sprites, each with its kind, index and sector", () => {
    const rows = both();
    assert.equal(rows.length, 8);
    assert.deepEqual([...rows].map((row) => [row.search, row.kind, row.index, row.sector, row.line]), [
        ['lotag', 'sector', 0, 0, 0],
        ['lotag', 'sector', 2, 2, 1],
        ['lotag', 'wall', 1, 0, -1],
        ['lotag', 'wall', 3, 1, -1],
        ['lotag', 'sprite', 1, -1, -1],
        ['hitag', 'sector', 1, 1, 2],
        ['hitag', 'wall', 3, 1, -1],
        ['hitag', 'sprite', 0, 1, -1],
    ]);
    assert.deepEqual(rows.counts('lotag'), { sector: 2, wall: 2, sprite: 1 });
    assert.deepEqual(rows.counts('hitag'), { sector: 1, wall: 1, sprite: 1 });
    assert.equal(rows.at(8), undefined);
    assert.equal(rows.at(-1), undefined);
});

test('a row is found by its kind and index, per search, without a pass over every row', () => {
    const rows = both();
    const cases = [['sector', 1, undefined, 5], ['sector', 2, 'lotag', 1], ['wall', 3, undefined, 3], ['wall', 3, 'hitag', 6], ['sprite', 0, undefined, 7], ['wall', 0, undefined, -1], ['sprite', 1, 'hitag', -1]];
    for (const [kind, index, field, expected] of cases) {
        assert.equal(rows.firstOf(kind, index, field), expected, `${kind} ${index} ${field || ''}`);
    }
});

test('copied text and CSV carry a kind and an index column; a wall or sprite has no walls count, a sector without co-ords no point', () => {
    const csv = columns.asCsv(columns.RESULTS, both());
    assert.equal(csv, [
        'search,kind,index,sector,walls,x,y,lotag,hitag',
        'lotag,sector,0,0,2,0,0,5,0',
        'lotag,sector,2,2,1,,,5,0',
        'lotag,wall,1,0,,10,0,5,0',
        'lotag,wall,3,1,,30,-5,5,5',
        'lotag,sprite,1,-1,,3,4,5,0',
        'hitag,sector,1,1,2,20,-5,0,5',
        'hitag,wall,3,1,,30,-5,5,5',
        'hitag,sprite,0,1,,1,2,0,5',
        '',
    ].join('\r\n'));
    const withMap = columns.asText(columns.EXPORT_ALL, [...both()].slice(0, 1).map((row) => ({ ...row, map: 'e1/m1.map' })));
    assert.equal(withMap, 'map\tsearch\tkind\tindex\tsector\twalls\tx\ty\tlotag\thitag\ne1/m1.map\tlotag\tsector\t0\t0\t2\t0\t0\t5\t0\n');
});

test('sorted by kind, the kinds come in their order with the report\'s order kept within each; unsorted, the list itself', () => {
    const rows = both();
    assert.equal(ordered(rows, columns.RESULTS, { column: null, descending: false }, columns.sortRows), rows);
    const byKind = ordered(rows, columns.RESULTS, { column: 'kind', descending: false }, columns.sortRows);
    assert.deepEqual(byKind.map((row) => row.kind + ' ' + row.index + ' ' + row.search), [
        'sector 0 lotag', 'sector 2 lotag', 'sector 1 hitag', 'wall 1 lotag', 'wall 3 lotag', 'wall 3 hitag', 'sprite 1 lotag', 'sprite 0 hitag',
    ]);
    const byX = ordered(rows, columns.RESULTS, { column: 'x', descending: true }, columns.sortRows);
    assert.deepEqual(byX.map((row) => row.x), [30, 30, 20, 10, 3, 1, 0, 0]);
});

test('a search without a value, and a map refused, have only the lines they were given', () => {
    const lotagOnly = new MatchRows(lines.slice(0, 2), map, map.matches({ lotag: search(5), hitag: { hasValue: false, value: 0 } }));
    assert.deepEqual([...lotagOnly].map((row) => row.kind + ' ' + row.index), ['sector 0', 'sector 2', 'wall 1', 'wall 3', 'sprite 1']);
    assert.equal(new MatchRows([], null, null).length, 0);
});

test("every map's rows: a map is read again only where something of it carries a value searched, and one that cannot be is named, its rows left out", async () => {
    const plain = kinds({ sectors: [{ lotag: 6 }], walls: [{ x: 1, y: 1 }] });
    const maps = [
        { path: 'a.map', summary: map.summary, entry: 'a' },
        { path: 'b.map', summary: new Summary(plain), entry: 'b' },
        { path: 'c.map', summary: map.summary, entry: 'c' },
        { path: 'refused.map', summary: null, entry: 'r' },
    ];
    const asked = [];
    const { rows, stale } = await everyMapRows(maps, { lotag: search(5), hitag: null }, async (entry) => {
        asked.push(entry);
        return entry === 'a' ? { lines: lines.slice(0, 2), objects: map } : null;
    });
    assert.deepEqual(asked, ['a', 'c'], 'b.map has nothing with lotag 5, a refused map no summary: neither is read again');
    assert.deepEqual(stale, ['c.map']);
    assert.deepEqual(rows.map((row) => `${row.map} ${row.kind} ${row.index}`), ['a.map sector 0', 'a.map sector 2', 'a.map wall 1', 'a.map wall 3', 'a.map sprite 1']);
});
