// The page's words for every kind of object (web/wording.js): counts in
// the singular and plural, kinds that carry nothing left out, and what a
// sprite table read in part says.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as wording from '../../../web/wording.js';

test('what carries a value: each kind counted, those with none left out, the verb agreeing', () => {
    const cases = [
        [{ sector: 3, wall: 1, sprite: 2 }, 'lotag', 5, '3 sectors, 1 wall and 2 sprites carry lotag 5'],
        [{ sector: 0, wall: 1, sprite: 0 }, 'hitag', 2, '1 wall carries hitag 2'],
        [{ sector: 1, wall: 0, sprite: 4096 }, 'lotag', -1, '1 sector and 4,096 sprites carry lotag -1'],
        [{ sector: 0, wall: 8192, sprite: 1 }, 'hitag', 7, '8,192 walls and 1 sprite carry hitag 7'],
    ];
    for (const [counts, field, value, words] of cases) {
        assert.equal(wording.kindsCarry(field, value, counts), words);
    }
});

test("a search's words name the walls and sprites that carry its value beside the sectors the console lists", () => {
    const search = (lines, value = 5) => ({ field: 'lotag', hasValue: true, readNumber: true, value, lines });
    const cases = [
        ['sectors and more', search(3), { sector: 3, wall: 1, sprite: 2 }, 'The lotag search for 5 listed 3 sectors: 3 sectors, 1 wall and 2 sprites carry lotag 5.'],
        ['sectors alone, as before', search(3), { sector: 3, wall: 0, sprite: 0 }, 'The lotag search for 5 listed 3 sectors.'],
        ['no sector, a sprite', search(0), { sector: 0, wall: 0, sprite: 1 }, 'The lotag search for 5 listed no sector: 1 sprite carries lotag 5.'],
        ['nothing of any kind', search(0), { sector: 0, wall: 0, sprite: 0 }, 'The lotag search for 5: no sector, wall or sprite carries it.'],
        ['out of range', search(0, 40000), { sector: 0, wall: 0, sprite: 0 }, 'The lotag search compared 40000, outside −32768 to 32767: no sector, wall or sprite can carry it.'],
        ['without counts, the console\'s sectors alone', search(0), undefined, 'The lotag search for 5: no sector carries it.'],
    ];
    for (const [title, one, counts, words] of cases) {
        assert.equal(wording.searchWords(one, '5', 'lotag', counts), words, title);
    }
});

test('a sprite table read in part is said in words, in full and short; one read as it is says nothing', () => {
    assert.equal(wording.spriteTable('cut', 10, 3, 'full'), 'The sprite table is cut short: the file ends inside its records, and holds 3 whole of the 10 sprites its count names; the page reads those.');
    assert.equal(wording.spriteTable('cut', 10, 3, 'short'), 'sprites cut: 3 of 10');
    assert.equal(wording.spriteTable('over-capacity', 5000, 4096, 'full'), 'The sprite table’s count is 5,000, over the 4,096 a map holds: the page reads the first 4,096 sprites and nothing after them.');
    assert.equal(wording.spriteTable('over-capacity', 32767, 4096, 'short'), 'sprites over 4,096: 32,767');
    for (const table of ['absent', 'empty', 'whole']) {
        assert.equal(wording.spriteTable(table, 4, 4, 'full'), null, table);
    }
});

test("the list of maps' total names the walls and sprites found where any is, and an export names the maps it could not read again", () => {
    assert.equal(wording.mapsTotal(29, 25, 64, true, { walls: 0, sprites: 0 }), '25 of 29 maps, 64 sectors');
    assert.equal(wording.mapsTotal(29, 25, 64, true, { walls: 3, sprites: 1 }), '25 of 29 maps, 64 sectors (and 3 walls and 1 sprite)');
    assert.equal(wording.mapsTotal(2, 0, 0, false, { walls: 3, sprites: 1 }), '2 maps searched; no number read yet');
    assert.equal(wording.staleMaps([]), '');
    assert.match(wording.staleMaps(['a.map']), /^ The rows of a\.map are left out: that file is gone or changed/);
    assert.match(wording.staleMaps(['a', 'b', 'c', 'd', 'e']), /^ The rows of a, b, c and 2 more are left out: those files are/);
});
