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
        [row({ walls: 2, sprites: 1 }), 'lotag', 'mod/e1m3.map, 4 sectors, 2 walls, 1 sprite'],
        [row({ walls: 0, sprites: 5 }), 'both', 'mod/e1m3.map, 4 sectors, 5 sprites (lotag 3, hitag 2)'],
    ];
    for (const [one, mode, words] of cases) {
        assert.equal(mapRow(one, mode), words);
    }
});

test('a value in use is named by its field, its value and its counts', () => {
    assert.equal(tagRow({ field: 'hitag', value: 18, count: 27, maps: 27 }, true), 'hitag 18, 27 sectors, in 27 maps');
    assert.equal(tagRow({ field: 'lotag', value: -1, count: 1, maps: 1 }, false), 'lotag −1 (65535), 1 sector');
    assert.equal(tagRow({ field: 'lotag', value: 5, count: 3, maps: 1 }, true), 'lotag 5, 3 sectors, in 1 map');
    // The walls and sprites that carry it too, where any do; a lone value with its one object.
    assert.equal(tagRow({ field: 'lotag', value: 5, count: 0, walls: 2, sprites: 1, maps: 1 }, false), 'lotag 5, 0 sectors, 2 walls, 1 sprite');
    assert.equal(tagRow({ field: 'hitag', value: 7, kind: 'sprite', index: 12, map: 'mod/e1m3.map' }, true), 'hitag 7, carried by sprite 12 alone, in mod/e1m3.map');
    assert.equal(tagRow({ field: 'hitag', value: 7, kind: 'wall', index: 40, map: null }, false), 'hitag 7, carried by wall 40 alone');
});

test('a report line is named by its sector, its search and its numbers', () => {
    const line = { search: 'lotag', sector: 3, wallCount: 4, hasCoOrds: true, x: 0, y: -64, lotag: 5, hitag: 2 };
    assert.equal(resultRow(line), 'sector 3, listed by the lotag search: 4 walls, the first at 0, -64; lotag 5, hitag 2');
    assert.equal(resultRow({ ...line, hasCoOrds: false, wallCount: 0 }), 'sector 3, listed by the lotag search: 0 walls, no co-ords; lotag 5, hitag 2');
    assert.equal(resultRow({ ...line, kind: 'sector', index: 3 }), 'sector 3, listed by the lotag search: 4 walls, the first at 0, -64; lotag 5, hitag 2');
    assert.equal(resultRow({ search: 'hitag', kind: 'wall', index: 40, sector: 3, hasCoOrds: true, x: 64, y: 0, lotag: 0, hitag: 2 }), 'wall 40, in sector 3, found by the hitag search: at 64, 0; lotag 0, hitag 2');
    assert.equal(resultRow({ search: 'lotag', kind: 'sprite', index: 7, sector: -1, hasCoOrds: true, x: 1, y: 2, lotag: 5, hitag: 0 }), 'sprite 7, in sector -1, found by the lotag search: at 1, 2; lotag 5, hitag 0');
});
