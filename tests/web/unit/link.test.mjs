// A shared link: the search, the map's path and the sector written into
// the fragment and read back the same, and what the page says of the
// link until it can show it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parse, link } from '../../../web/fragment.js';
import { locate, standing, askedWords } from '../../../web/asked.js';

const BASE = 'file:///home/me/tagfind-web/index.html';

test('a link carries the map and the sector, read back as they were written', () => {
    const paths = ['dm/dm4.map', 'say "so"/E1M2.MAP', 'a&b=c#d?.map', 'with space+plus.map', '%41 not a escape.map', 'ünï/ﬁle\u202E.map'];
    for (const path of paths) {
        for (const sector of [0, 54, 1023, null]) {
            const object = sector === null ? null : { kind: 'sector', index: sector };
            const made = link(BASE + '#mode=lotag&lotag=1', 'both', { lotag: '5 6', hitag: '-1' }, path, object);
            assert.ok(made.startsWith(BASE + '#'), made);
            assert.equal(made.indexOf('#'), made.lastIndexOf('#'), `a second # in ${made}`);
            const back = parse(new URL(made).hash);
            const expected = { mode: 'both', lotag: '5 6', hitag: '-1', map: path };
            if (sector !== null) {
                expected.object = object;
            }
            assert.deepEqual(back, expected, made);
        }
    }
    // The search alone, where no map is shown.
    assert.deepEqual(parse(new URL(link(BASE, 'hitag', { lotag: '3', hitag: '4' }, null, null)).hash), { mode: 'hitag', hitag: '4' });
});

test('a fragment asks for what it can: a sector that is no sector number is left out', () => {
    const cases = [
        ['#map=e1.map&sector=7', { map: 'e1.map', object: { kind: 'sector', index: 7 } }],
        ['#map=e1.map&sector=-1', { map: 'e1.map' }],
        ['#map=e1.map&sector=12a', { map: 'e1.map' }],
        ['#map=e1.map&sector=', { map: 'e1.map' }],
        ['#mode=sideways&lotag=1', { lotag: '1' }],
        ['', {}],
    ];
    for (const [hash, asked] of cases) {
        assert.deepEqual(parse(hash), asked, hash);
    }
});

test('the link\'s map is found by its exact path, never by its name alone', () => {
    const entries = ['e1m1.map', 'dm/dm4.map', 'other/dm/dm4.map', 'DM/DM4.MAP'].map((path) => ({ path }));
    assert.equal(locate({ map: 'dm/dm4.map' }, entries), 1);
    assert.equal(locate({ map: 'dm4.map' }, entries), -1);
    assert.equal(locate({ map: 'dm/DM4.map' }, entries), -1);
    assert.equal(locate(null, entries), -1);
});

test('what the page says of a link, from before the maps are picked to its map shown', () => {
    const asked = { map: 'dm/dm4.map', object: { kind: 'sector', index: 54 } };
    const cases = [
        [{ picked: false, located: -1 }, 'waiting', 'This link shows dm/dm4.map, sector 54: pick the folder it came from.'],
        [{ picked: true, located: -1 }, 'missing', 'The maps picked hold no dm/dm4.map, which this link shows (sector 54): pick the folder it came from. No sector is picked in another map.'],
        [{ picked: true, located: 3, shownIsAsked: true, listed: false }, 'unlisted', 'This link shows sector 54 of dm/dm4.map, which this search does not list there.'],
        [{ picked: true, located: 3, shownIsAsked: true, listed: true }, 'shown', ''],
        // Read, not yet shown: nothing to say but what it will show.
        [{ picked: true, located: 3, shownIsAsked: false, listed: false }, 'shown', ''],
    ];
    for (const [situation, how, words] of cases) {
        assert.equal(standing(asked, situation), how, JSON.stringify(situation));
        assert.equal(askedWords(asked, how), words);
    }
    // A link to a map alone.
    assert.equal(askedWords({ map: 'e1.map' }, 'waiting'), 'This link shows e1.map: pick the folder it came from.');
    assert.equal(standing({ map: 'e1.map' }, { picked: true, located: 0, shownIsAsked: true, listed: false }), 'shown');
});
