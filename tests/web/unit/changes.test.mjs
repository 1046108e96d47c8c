// What reading the maps again changed, down to the sector: the two reads'
// sector tables compared, the maps told apart by path and fingerprint,
// and the words the page lists them in.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { MOST_SECTORS, sectorTags, sectorChanges, mapChanges, samePick, sectorWords, listed, quietWords } from '../../../web/changes.js';

// A sector table as the core lays it out, one row of LAYOUT.stride numbers per sector.
const LAYOUT = { stride: 8, firstWall: 0, wallCount: 1, hasCoOrds: 2, x: 3, y: 4, lotag: 5, hitag: 6 };
function index(tags) {
    const table = new Int32Array(tags.length * LAYOUT.stride);
    tags.forEach(([lotag, hitag], sector) => {
        table[sector * LAYOUT.stride + LAYOUT.lotag] = lotag;
        table[sector * LAYOUT.stride + LAYOUT.hitag] = hitag;
    });
    return sectorTags({ table, stride: LAYOUT.stride, count: tags.length, lotag: LAYOUT.lotag, hitag: LAYOUT.hitag });
}

test('the sectors whose tags changed, and those added and removed', () => {
    const cases = [
        ['nothing changed', [[0, 0], [5, 1]], [[0, 0], [5, 1]], []],
        ['a lotag set', [[0, 3], [5, 1]], [[12, 3], [5, 1]], [{ sector: 0, change: 'changed', lotag: [0, 12], hitag: null }]],
        ['both tags of one sector, a hitag of another', [[1, 2], [3, 4], [5, 6]], [[7, 8], [3, 4], [5, -1]], [
            { sector: 0, change: 'changed', lotag: [1, 7], hitag: [2, 8] },
            { sector: 2, change: 'changed', lotag: null, hitag: [6, -1] },
        ]],
        ['sectors added at the end', [[1, 1]], [[1, 1], [2, 0], [0, 9]], [
            { sector: 1, change: 'added', lotag: 2, hitag: 0 },
            { sector: 2, change: 'added', lotag: 0, hitag: 9 },
        ]],
        ['sectors removed from the end, one changed', [[1, 1], [2, 2], [3, 3]], [[1, 4]], [
            { sector: 0, change: 'changed', lotag: null, hitag: [1, 4] },
            { sector: 1, change: 'removed', lotag: 2, hitag: 2 },
            { sector: 2, change: 'removed', lotag: 3, hitag: 3 },
        ]],
        ['every sector removed', [[1, 1]], [], [{ sector: 0, change: 'removed', lotag: 1, hitag: 1 }]],
        // The extremes of 16 bits, told apart.
        ['from the lowest tag to the highest', [[-32768, 32767]], [[32767, -32768]], [{ sector: 0, change: 'changed', lotag: [-32768, 32767], hitag: [32767, -32768] }]],
    ];
    for (const [title, before, after, expected] of cases) {
        assert.deepEqual(sectorChanges(index(before), index(after)), expected, title);
    }
    // A read refused either time has no sectors to compare.
    assert.deepEqual(sectorChanges(null, index([[1, 1]])), []);
    assert.deepEqual(sectorChanges(index([[1, 1]]), null), []);
});

const read = (fingerprint, tags) => ({ load: { outcome: tags ? 'loaded' : 'bad-version' }, index: tags ? index(tags) : null, fingerprint });
const entry = (path, one) => ({ name: 'mod/' + path, path, read: one });

test('the maps added, removed and changed, by path and fingerprint, each with its sectors', () => {
    const before = [
        entry('e1m1.map', read('a', [[0, 0]])),
        entry('e1m2.map', read('b', [[0, 0], [1, 1]])),
        entry('gone.map', read('c', [[1, 1]])),
        entry('walls.map', read('d', [[4, 4]])),
        entry('old.map', read('e', null)),
    ];
    const after = [
        entry('e1m1.map', read('a', [[0, 0]])),
        entry('e1m2.map', read('b2', [[12, 0], [1, 1], [3, 0]])),
        entry('new.map', read('f', [[2, 2]])),
        // Its bytes changed, its tags did not: a wall moved.
        entry('walls.map', read('d2', [[4, 4]])),
        entry('old.map', read('e2', [[6, 6]])),
    ];
    const changes = mapChanges(before, after);
    assert.deepEqual(changes.map((one) => [one.name, one.change, one.sectors.map(sectorWords)]), [
        ['mod/e1m2.map', 'changed', ['sector 0: lotag 0 → 12', 'sector 2 added: lotag 3, hitag 0']],
        ['mod/gone.map', 'removed', []],
        ['mod/new.map', 'added', []],
        ['mod/old.map', 'changed', []],
        ['mod/walls.map', 'changed', []],
    ]);
    assert.deepEqual(changes.map(quietWords), ['', '', '', 'read now', 'no sector’s tags changed']);
    // A map whose first reading had not ended is no change: nothing was known of it.
    assert.deepEqual(mapChanges([entry('e1m1.map', null)], [entry('e1m1.map', read('a', [[1, 1]]))]), []);
    // The same bytes under the same path: nothing changed, whatever else the entry holds.
    assert.deepEqual(mapChanges(before, before.map((one) => ({ ...one, file: {} }))), []);
    // Refused now where it was read.
    const refused = mapChanges([entry('x.map', read('a', [[1, 1]]))], [entry('x.map', read('b', null))]);
    assert.deepEqual(refused.map(quietWords), ['refused now']);
});

test('a changed map lists its first sectors and counts the rest', () => {
    const many = Array.from({ length: MOST_SECTORS + 5 }, (_, sector) => ({ sector, change: 'changed', lotag: [0, 1], hitag: null }));
    const { shown, more } = listed(many);
    assert.equal(shown.length, MOST_SECTORS);
    assert.equal(more, 5);
    assert.deepEqual(listed(many.slice(0, 2)), { shown: many.slice(0, 2), more: 0 });
});

test('a sector change in words', () => {
    assert.equal(sectorWords({ sector: 0, change: 'changed', lotag: [0, 12], hitag: null }), 'sector 0: lotag 0 → 12');
    assert.equal(sectorWords({ sector: 3, change: 'changed', lotag: [1, 2], hitag: [5, -1] }), 'sector 3: lotag 1 → 2, hitag 5 → -1');
    assert.equal(sectorWords({ sector: 9, change: 'removed', lotag: 2, hitag: 0 }), 'sector 9 removed: it had lotag 2, hitag 0');
});

test('a pick is compared with the last where it is the same folder, or shares a file', () => {
    const maps = [entry('e1m1.map', null), entry('e1m2.map', null)];
    const pick = (folder, ...paths) => ({ folder: folder && { name: folder, handle: null }, entries: paths.map((path) => ({ path })) });
    const cases = [
        ['the same folder again', maps, { name: 'mod' }, pick('mod', 'e1m1.map'), true],
        ['the same folder, every map renamed', maps, { name: 'mod' }, pick('mod', 'x.map'), true],
        ['another folder', maps, { name: 'mod' }, pick('other', 'e1m1.map'), false],
        ['files after a folder', maps, { name: 'mod' }, pick(null, 'e1m1.map'), false],
        ['a folder after files', maps, null, pick('mod', 'e1m1.map'), false],
        ['files again, one of them', maps, null, pick(null, 'e1m2.map', 'e9.map'), true],
        ['other files', maps, null, pick(null, 'e9.map'), false],
        ['the first pick', [], null, pick(null, 'e1m1.map'), false],
    ];
    for (const [title, before, folder, picked, same] of cases) {
        assert.equal(samePick(before, folder, picked), same, title);
    }
});
