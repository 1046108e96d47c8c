// The link to share (web/fragment.js): the object picked, of any kind,
// written and read back; what the page cannot take is not taken.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as fragment from '../../../web/fragment.js';

test('a picked sector, wall or sprite goes into the link and comes back as the object it was', () => {
    for (const object of [{ kind: 'sector', index: 12 }, { kind: 'wall', index: 8191 }, { kind: 'sprite', index: 0 }]) {
        const link = fragment.link('file:///page/index.html#mode=lotag&lotag=1', 'both', { lotag: '1', hitag: '5' }, 'e1/m3.map', object);
        assert.equal(link, `file:///page/index.html#mode=both&lotag=1&hitag=5&map=e1%2Fm3.map&${object.kind}=${object.index}`);
        assert.deepEqual(fragment.parse(new URL(link).hash), { mode: 'both', lotag: '1', hitag: '5', map: 'e1/m3.map', object });
    }
    assert.doesNotMatch(fragment.link('file:///p#', 'lotag', { lotag: '1', hitag: '' }, null, null), /sector|wall|sprite|map=/);
});

test('an object the page cannot take is no object: no number, a sign, more than four digits, another kind', () => {
    for (const hash of ['#wall=', '#wall=-1', '#sprite=12345', '#door=3', '#sector=1.5']) {
        assert.equal(fragment.parse(hash).object, undefined, hash);
    }
});
