// The names read for the rows of the long tables.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { mapRow, tagRow, resultRow } from '../../../web/labels.js';

test('a map\'s row is named by its path and what the searches found in it', () => {
    const row = (more) => ({ name: 'mod/e1m3.map', lotag: 3, hitag: 2, sectors: 4, refusal: null, ...more });
    const cases = [
        [row(), 'lotag', 'mod/e1m3.map, 4 sectors'],
        [row({ sectors: 1 }), 'hitag', 'mod/e1m3.map, 1 sector'],
        [row({ sectors: 2048 }), 'lotag', 'mod/e1m3.map, 2,048 sectors'],
        [row(), 'both', 'mod/e1m3.map, 4 sectors (lotag 3, hitag 2)'],
        [row({ hitag: null, sectors: 3 }), 'both', 'mod/e1m3.map, 3 sectors (lotag 3, hitag no number)'],
        [row({ lotag: null, hitag: null, sectors: null }), 'lotag', 'mod/e1m3.map, no number read'],
        [row({ refusal: 'refused: version 6' }), 'lotag', 'mod/e1m3.map, refused: version 6'],
        [row({ refusal: '…' }), 'lotag', 'mod/e1m3.map, not read yet'],
    ];
    for (const [one, mode, words] of cases) {
        assert.equal(mapRow(one, mode), words);
    }
});

test('a value in use is named by its field, its value and its counts', () => {
    assert.equal(tagRow({ field: 'hitag', value: 18, count: 27, maps: 27 }, true), 'hitag 18, 27 sectors, in 27 maps');
    assert.equal(tagRow({ field: 'lotag', value: -1, count: 1, maps: 1 }, false), 'lotag −1 (65535), 1 sector');
    assert.equal(tagRow({ field: 'lotag', value: 5, count: 3, maps: 1 }, true), 'lotag 5, 3 sectors, in 1 map');
});

test('a report line is named by its sector, its search and its numbers', () => {
    const line = { search: 'lotag', sector: 3, wallCount: 4, hasCoOrds: true, x: 0, y: -64, lotag: 5, hitag: 2 };
    assert.equal(resultRow(line), 'sector 3, listed by the lotag search: 4 walls, the first at 0, -64; lotag 5, hitag 2');
    assert.equal(resultRow({ ...line, hasCoOrds: false, wallCount: 0 }), 'sector 3, listed by the lotag search: 0 walls, no co-ords; lotag 5, hitag 2');
});

test('the rows of every kind are named by their kind, their index and what carries what', () => {
    assert.equal(resultRow({ search: 'hitag', kind: 'wall', index: 12, sector: 3, x: 0, y: 64, lotag: 0, hitag: 7 }), 'wall 12 of sector 3, found by the hitag search: at 0, 64; lotag 0, hitag 7');
    assert.equal(resultRow({ search: 'lotag', kind: 'sprite', index: 4, sector: -1, x: 1, y: 2, lotag: 5, hitag: 0 }), 'sprite 4 in no sector, found by the lotag search: at 1, 2; lotag 5, hitag 0');
    assert.equal(tagRow({ field: 'hitag', value: 18, count: 27, walls: 2, sprites: 0, maps: 27 }, true), 'hitag 18, 27 sectors and 2 walls, in 27 maps');
    assert.equal(tagRow({ field: 'lotag', value: 30, kind: 'wall', index: 14, map: 'mod/e1.map' }, true), 'lotag 30, carried by wall 14 alone in mod/e1.map');
    assert.equal(mapRow({ name: 'e1.map', lotag: 1, hitag: null, sectors: 1, walls: 2, sprites: 1, refusal: null }, 'lotag'), 'e1.map, 1 sector (and 2 walls and 1 sprite)');
});
