// The name filter over the list of maps: any part of the path, any case.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { matcher, filtered, filterWords } from '../../../web/filter.js';

test('a path passes where it holds the text typed, in any case and either Unicode form', () => {
    const cases = [
        ['', 'mod/e1m1.map', true],
        ['e1', 'mod/E1M1.MAP', true],
        ['E1M', 'mod/episode1/e1m3.map', true],
        ['SODE1/', 'mod/episode1/e1m3.map', true],
        ['.map', 'mod/a.MAP', true],
        ['e2', 'mod/episode1/e1m3.map', false],
        // A space and a quote are part of the text, not separators.
        ['say "so"', 'mod/say "so"/E1M2.MAP', true],
        ['say so', 'mod/say "so"/E1M2.MAP', false],
        // Typed composed, stored decomposed, and the other way.
        ['café', 'mod/cafe\u0301/e1.map', true],
        ['cafe\u0301', 'mod/café/e1.map', true],
        ['É', 'mod/été.map', true],
    ];
    for (const [typed, path, passes] of cases) {
        assert.equal(matcher(typed)(path), passes, `“${typed}” on ${path}`);
    }
});

test('the rows that pass keep their order, and the words say how many of how many', () => {
    const rows = ['b/E1M2.map', 'a/e1m1.map', 'c/e2m1.map'].map((name) => ({ name }));
    assert.deepEqual(filtered(rows, 'e1', (row) => row.name).map((row) => row.name), ['b/E1M2.map', 'a/e1m1.map']);
    assert.equal(filtered(rows, '', (row) => row.name), rows);
    assert.equal(filterWords(2, 240, 'e1'), 'Showing 2 of 240 maps: the paths that hold “e1”.');
    assert.equal(filterWords(0, 240, 'zz'), 'No map’s path holds “zz”.');
    assert.equal(filterWords(240, 240, ''), '');
});
