// The index of every kind's tags (web/objects.js) on small tables made by
// hand, laid out as the core lays its tables out, and on random ones
// against a count made the plain way.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Summary, Inventory, Objects, loneInEvery } from '../../../web/objects.js';
import { kinds } from './tables.mjs';

// A deterministic stream of numbers, so that a failure can be run again.
function random(seed) {
    let state = seed >>> 0;
    return () => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
}

// The same counts, the plain way.
function plain(rows, field, value) {
    return rows.filter((row) => row[field] === value).length;
}

test('counts, first carriers and pairs of each kind match a plain count, on random tables with every edge value', () => {
    const edges = [0, 1, -1, 32767, -32768, 255, 256, -256, 5];
    for (let seed = 1; seed <= 40; ++seed) {
        const next = random(seed);
        const pick = () => (next() < 0.7 ? edges[Math.floor(next() * edges.length)] : Math.floor(next() * 65536) - 32768);
        // Runs of one pair, as a loop's untagged walls are, among the rest.
        const make = (n) => {
            const rows = [];
            for (let i = 0; i < n; ++i) {
                rows.push(i && next() < 0.4 ? { ...rows[i - 1] } : { lotag: pick(), hitag: pick() });
            }
            return rows;
        };
        const objects = { sectors: make(Math.floor(next() * 40)), walls: make(Math.floor(next() * 300)), sprites: make(Math.floor(next() * 120)) };
        const summary = new Summary(kinds(objects));
        for (const [kind, rows] of [['sector', objects.sectors], ['wall', objects.walls], ['sprite', objects.sprites]]) {
            assert.equal(summary.total(kind), rows.length);
            for (const field of ['lotag', 'hitag']) {
                const distinct = [...new Set(rows.map((row) => row[field]))].sort((a, b) => a - b);
                const { values, counts, firsts } = summary.values(kind, field);
                assert.deepEqual([...values], distinct, `seed ${seed}: ${kind} ${field} values`);
                assert.deepEqual([...counts], distinct.map((value) => plain(rows, field, value)), `seed ${seed}: ${kind} ${field} counts`);
                assert.deepEqual([...firsts], distinct.map((value) => rows.findIndex((row) => row[field] === value)), `seed ${seed}: ${kind} ${field} firsts`);
                for (const value of [...edges, 12345]) {
                    assert.equal(summary.count(kind, field, value), plain(rows, field, value), `seed ${seed}: ${kind} ${field} ${value}`);
                }
            }
            for (const row of [...rows.slice(0, 20), { lotag: 5, hitag: -32768 }, { lotag: -1, hitag: 32767 }]) {
                const both = rows.filter((other) => other.lotag === row.lotag && other.hitag === row.hitag).length;
                assert.equal(summary.both(kind, row.lotag, row.hitag), both, `seed ${seed}: ${kind} both ${row.lotag}, ${row.hitag}`);
            }
        }
    }
});

test('what two searches find is each object once: an object carrying both values counts one', () => {
    const summary = new Summary(kinds({
        walls: [{ lotag: 5, hitag: 5 }, { lotag: 5, hitag: 0 }, { lotag: 0, hitag: 5 }, { lotag: 7, hitag: 5 }],
        sprites: [{ lotag: -1, hitag: -1 }],
    }));
    const search = (value) => ({ hasValue: true, value });
    const cases = [
        ['both searches for 5', { lotag: search(5), hitag: search(5) }, 'wall', { lotag: 2, hitag: 3, objects: 4 }],
        ['lotag 5 alone', { lotag: search(5), hitag: null }, 'wall', { lotag: 2, hitag: null, objects: 2 }],
        ['lotag 7, hitag 5: wall 3 carries both', { lotag: search(7), hitag: search(5) }, 'wall', { lotag: 1, hitag: 3, objects: 3 }],
        ['a value no tag can hold finds none', { lotag: search(70000), hitag: search(5) }, 'wall', { lotag: 0, hitag: 3, objects: 3 }],
        ['-1 in both, as the sprite carries it', { lotag: search(-1), hitag: search(-1) }, 'sprite', { lotag: 1, hitag: 1, objects: 1 }],
        ['no number read: nothing searched', { lotag: { hasValue: false, value: 0 }, hitag: null }, 'wall', { lotag: null, hitag: null, objects: null }],
        ['a kind the map has none of', { lotag: search(5), hitag: null }, 'sector', { lotag: 0, hitag: null, objects: 0 }],
    ];
    for (const [title, values, kind, expected] of cases) {
        assert.deepEqual(summary.found(kind, values), expected, title);
    }
});

test('tags in use count every kind per value; lone values are those one object carries, whatever its kind', () => {
    const summary = new Summary(kinds({
        sectors: [{ lotag: 5, hitag: 1 }, { lotag: 6, hitag: 2 }, { lotag: 6 }],
        walls: [{ lotag: 7 }, { lotag: 7 }, { hitag: 3 }, {}],
        // lotag 5: one sector and one sprite, a link; lotag 8: one sprite alone.
        sprites: [{ lotag: 8 }, { lotag: 5, hitag: 2 }, { hitag: -4 }],
    }));
    assert.deepEqual(summary.inUse('lotag'), [
        { field: 'lotag', value: 0, count: 0, walls: 2, sprites: 1 },
        { field: 'lotag', value: 5, count: 1, walls: 0, sprites: 1 },
        { field: 'lotag', value: 6, count: 2, walls: 0, sprites: 0 },
        { field: 'lotag', value: 7, count: 0, walls: 2, sprites: 0 },
        { field: 'lotag', value: 8, count: 0, walls: 0, sprites: 1 },
    ]);
    assert.deepEqual(summary.lone('lotag'), [{ field: 'lotag', value: 8, kind: 'sprite', index: 0 }]);
    assert.deepEqual(summary.lone('hitag'), [
        { field: 'hitag', value: -4, kind: 'sprite', index: 2 },
        { field: 'hitag', value: 1, kind: 'sector', index: 0 },
        { field: 'hitag', value: 3, kind: 'wall', index: 2 },
    ]);
});

test('the lowest free value is free among every kind, per field and in both fields, and none when all are taken', () => {
    const cases = [
        ['nothing carried', {}, { lotag: 1, hitag: 1, any: 1 }],
        ['0 is carried by all and never offered', { walls: [{}, {}], sectors: [{}] }, { lotag: 1, hitag: 1, any: 1 }],
        ['a wall takes lotag 1, a sprite lotag 2, a sector hitag 3', { sectors: [{ hitag: 3 }], walls: [{ lotag: 1 }], sprites: [{ lotag: 2 }] }, { lotag: 3, hitag: 1, any: 4 }],
        ['the fields between them take 1 to 4', { walls: [{ lotag: 1, hitag: 2 }], sprites: [{ lotag: 4, hitag: 3 }] }, { lotag: 2, hitag: 1, any: 5 }],
        ['negative values take nothing from 1 up', { sprites: [{ lotag: -1, hitag: -32768 }] }, { lotag: 1, hitag: 1, any: 1 }],
    ];
    for (const [title, objects, expected] of cases) {
        const summary = new Summary(kinds(objects));
        assert.deepEqual({ lotag: summary.free('lotag'), hitag: summary.free('hitag'), any: summary.free(['lotag', 'hitag']) }, expected, title);
    }
    // Every value from 1 to 32767 carried, lotags by walls and hitags by sprites.
    const every = Array.from({ length: 32767 }, (_, i) => ({ lotag: i + 1, hitag: 0 }));
    const full = new Summary(kinds({ walls: every, sprites: [{ hitag: 1 }] }));
    assert.equal(full.free('lotag'), null);
    assert.equal(full.free('hitag'), 2);
    assert.equal(full.free(['lotag', 'hitag']), null);
});

test('the inventory of many maps: objects of each kind and maps per value, free values, and a map taken out as it was added', () => {
    const a = new Summary(kinds({ sectors: [{ lotag: 1 }], walls: [{ lotag: 1 }, { lotag: 2, hitag: 9 }], sprites: [{ lotag: 1 }] }));
    const b = new Summary(kinds({ sectors: [{ lotag: 3, hitag: 2 }], sprites: [{ lotag: 2 }, { lotag: 2 }] }));
    const inventory = new Inventory();
    inventory.add(a);
    inventory.add(b);
    assert.deepEqual(inventory.inUse('lotag'), [
        { field: 'lotag', value: 1, count: 1, walls: 1, sprites: 1, maps: 1 },
        { field: 'lotag', value: 2, count: 0, walls: 1, sprites: 2, maps: 2 },
        { field: 'lotag', value: 3, count: 1, walls: 0, sprites: 0, maps: 1 },
    ]);
    assert.deepEqual(inventory.inUse('hitag'), [
        { field: 'hitag', value: 0, count: 1, walls: 1, sprites: 3, maps: 2 },
        { field: 'hitag', value: 2, count: 1, walls: 0, sprites: 0, maps: 1 },
        { field: 'hitag', value: 9, count: 0, walls: 1, sprites: 0, maps: 1 },
    ]);
    assert.equal(inventory.free('lotag'), 4);
    assert.equal(inventory.free('hitag'), 1);
    // lotag 1, 2, 3 and hitag 2, 9: in either field 4 is the first free.
    assert.equal(inventory.free(['lotag', 'hitag']), 4);
    inventory.remove(a);
    const fresh = new Inventory();
    fresh.add(b);
    for (const field of ['lotag', 'hitag']) {
        assert.deepEqual(inventory.inUse(field), fresh.inUse(field), `${field} after a map is taken out`);
    }
    assert.equal(inventory.free('lotag'), 1);
    assert.equal(inventory.maps, 1);
});

test('lone values across maps are listed per map: a value one map carries once is lone there, whatever another map holds', () => {
    const a = new Summary(kinds({ sectors: [{ lotag: 5 }], walls: [{ lotag: 6 }, { lotag: 6 }] }));
    const b = new Summary(kinds({ sectors: [{ lotag: 5 }, { lotag: 6 }], sprites: [{ lotag: 5 }] }));
    assert.deepEqual(loneInEvery([{ map: 'a.map', summary: a }, { map: 'b.map', summary: b }], 'lotag'), [
        { field: 'lotag', value: 5, kind: 'sector', index: 0, map: 'a.map' },
        { field: 'lotag', value: 6, kind: 'sector', index: 1, map: 'b.map' },
    ]);
});

// A small map: sector 0 a door (lotag 20, hitag 7) whose walls 0-3 are
// its own; sector 1 another door of the same kind (lotag 20); the
// switch, wall 5 of sector 1, shares the door's hitag 7; sprites 0 and 1
// stand in sector 0, sprite 1 an effect with hitag 9 shared with sprite 2
// in sector 1, sprite 0 sharing lotag 44 with wall 2 alone, both the
// door's own; sprite 3 stands in no sector.
function doors(doorCount = 2) {
    const sectors = [{ firstWall: 0, wallCount: 4, lotag: 20, hitag: 7 }, { firstWall: 4, wallCount: 4, lotag: 20 }];
    for (let d = 2; d < doorCount; ++d) {
        sectors.push({ firstWall: 8, wallCount: 0, lotag: 20 });
    }
    const walls = [0, 1, 2, 3].map((i) => ({ x: i, y: 0, sector: 0, lotag: i === 2 ? 44 : 0 })).concat([4, 5, 6, 7].map((i) => ({ x: i, y: 1, sector: 1, hitag: i === 5 ? 7 : 0 })));
    const sprites = [
        { x: 10, y: 10, sector: 0, lotag: 44 },
        { x: 11, y: 10, sector: 0, hitag: 9 },
        { x: 12, y: 10, sector: 1, hitag: 9, lotag: 3 },
        { x: 13, y: 10, sector: -1, lotag: 3 },
    ];
    return new Objects(kinds({ sectors, walls, sprites }));
}

test("the shown map's objects carrying a value are a slice in ascending order, and each object's sector is found", () => {
    const map = doors();
    assert.deepEqual([...map.carrying('wall', 'hitag', 0)], [0, 1, 2, 3, 4, 6, 7]);
    assert.deepEqual([...map.carrying('wall', 'hitag', 7)], [5]);
    assert.deepEqual([...map.carrying('sprite', 'lotag', 3)], [2, 3]);
    assert.deepEqual([...map.carrying('sector', 'lotag', 99)], []);
    assert.deepEqual([...map.spritesIn(0)], [0, 1]);
    assert.deepEqual([...map.spritesIn(1)], [2]);
    assert.deepEqual([...map.spritesIn(2)], []);
    assert.deepEqual(map.wallsOf(1), [4, 8]);
    assert.deepEqual([map.sectorOf('sector', 1), map.sectorOf('wall', 5), map.sectorOf('sprite', 3)], [1, 1, -1]);
    const search = (value) => ({ hasValue: true, value });
    const matches = map.matches({ lotag: search(3), hitag: search(9) });
    assert.deepEqual(Object.fromEntries(Object.entries(matches).map(([field, byKind]) => [field, Object.fromEntries(Object.entries(byKind).map(([kind, list]) => [kind, [...list]]))])), {
        lotag: { sector: [], wall: [], sprite: [2, 3] },
        hitag: { sector: [], wall: [], sprite: [1, 2] },
    });
    assert.deepEqual([...map.marks('sprite', matches)], [0, 2, 3, 1]);
    assert.deepEqual(map.row('hitag', 'wall', 5), { search: 'hitag', searchIndex: 1, kind: 'wall', kindIndex: 1, index: 5, sector: 1, wallCount: null, hasCoOrds: true, x: 5, y: 1, lotag: 0, hitag: 7 });
});

test("a sector whose walls run past the wall table has only those inside it, and one with none has none", () => {
    const map = new Objects(kinds({ sectors: [{ firstWall: 2, wallCount: 9 }, { firstWall: -3, wallCount: 2 }, { firstWall: 1, wallCount: -1 }], walls: [{}, {}, {}, {}] }));
    assert.deepEqual([map.wallsOf(0), map.wallsOf(1), map.wallsOf(2), map.wallsOf(7)], [[2, 4], [0, 0], [0, 0], [0, 0]]);
});

const brief = (links) => links.groups.map((group) => [group.field, group.value, group.carriers, group.objects.map((one) => one.kind + ' ' + one.index).join(', '), group.more]);

test("a picked door's links: the switch that shares its hitag first, then the effect of a sprite standing in it, then the doors of its kind; a value only its own parts carry is none", () => {
    const links = doors(3).links('sector', 0, 16, 32);
    assert.deepEqual(brief(links), [
        ['hitag', 7, 2, 'wall 5', 0],
        ['hitag', 9, 2, 'sprite 1, sprite 2', 0],
        ['lotag', 20, 3, 'sector 1, sector 2', 0],
    ]);
    // The sprite standing in the door is its own; the other is not.
    assert.deepEqual(links.groups[1].objects.map((one) => one.own), [true, false]);
    assert.deepEqual(links.groups.flatMap((group) => group.objects).filter((one) => one.own).map((one) => one.kind + ' ' + one.index), ['sprite 1']);
    assert.equal(links.more, 0);
});

test('a value dozens carry is capped in its own group, and never hides a value fewer objects carry', () => {
    const map = doors(60);
    const links = map.links('sector', 0, 4, 32);
    assert.deepEqual(brief(links), [
        ['hitag', 7, 2, 'wall 5', 0],
        ['hitag', 9, 2, 'sprite 1, sprite 2', 0],
        ['lotag', 20, 60, 'sector 1, sector 2, sector 3, sector 4', 55],
    ]);
    // With room for two values, the one that sixty carry is the one left out.
    const two = map.links('sector', 0, 4, 2);
    assert.deepEqual(brief(two).map(([field, value]) => field + ' ' + value), ['hitag 7', 'hitag 9']);
    assert.equal(two.more, 1);
});

test("a wall's and a sprite's links are those of its own tags; 0 links nothing, and a value only the picked object carries is no link", () => {
    const map = doors();
    assert.deepEqual(brief(map.links('wall', 5, 16, 32)), [['hitag', 7, 2, 'sector 0', 0]]);
    assert.deepEqual(brief(map.links('sprite', 3, 16, 32)), [['lotag', 3, 2, 'sprite 2', 0]]);
    assert.deepEqual(brief(map.links('wall', 0, 16, 32)), []);
    assert.deepEqual(brief(map.links('sprite', 0, 16, 32)), [['lotag', 44, 2, 'wall 2', 0]]);
    assert.deepEqual(map.links('sprite', 9, 16, 32), { groups: [], more: 0 });
});
