// The page's update on the messages of a pick, a pick of the same folder
// again, a shared link and a change chosen: what it keeps, what it lists
// and what it asks to be done, with no core, no files and no page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { update } from '../../../web/update.js';
import { initial } from '../../../web/state.js';
import { sectorTags } from '../../../web/changes.js';

// A sector table as the core lays it out, and its tags as a map's reading keeps them.
const LAYOUT = { stride: 8, firstWall: 0, wallCount: 1, hasCoOrds: 2, x: 3, y: 4, lotag: 5, hitag: 6 };
function index(tags) {
    const table = new Int32Array(tags.length * LAYOUT.stride);
    tags.forEach(([lotag, hitag], at) => {
        table[at * LAYOUT.stride + LAYOUT.lotag] = lotag;
        table[at * LAYOUT.stride + LAYOUT.hitag] = hitag;
    });
    return sectorTags({ table, stride: LAYOUT.stride, count: tags.length, lotag: LAYOUT.lotag, hitag: LAYOUT.hitag });
}
const sector = (at) => ({ kind: 'sector', index: at });
const read = (fingerprint, tags) => ({ load: { outcome: 'loaded' }, index: index(tags), fingerprint });

// Runs `messages` from `state`, each with the state so far: the last state and every effect asked for.
function run(state, ...messages) {
    const effects = [];
    for (const message of messages) {
        const next = update(state, typeof message === 'function' ? message(state) : message);
        state = next.state;
        effects.push(...next.effects);
    }
    return { state, effects };
}

// A folder's pick and its maps all read, { path: [fingerprint, tags] }.
function pickFolder(folder, maps) {
    const paths = Object.keys(maps);
    const entries = paths.map((path) => ({ name: folder + '/' + path, path, file: null, handle: null }));
    return [
        { type: 'picked', picked: { entries, skipped: 0, folder: { name: folder, handle: null } } },
        (state) => ({ type: 'read', pick: state.picks, at: new Date(0), batch: paths.map((path, at) => ({ at, bytes: [], read: read(...maps[path]) })) }),
    ];
}

const first = { 'e1m1.map': ['a', [[0, 0]]], 'e1m2.map': ['b', [[0, 3], [5, 0]]] };
const second = { 'e1m1.map': ['a', [[0, 0]]], 'e1m2.map': ['b2', [[12, 3], [5, 0], [3, 0]]], 'e1m3.map': ['c', [[1, 1]]] };

test('the same folder picked again lists what changed, down to the sector, and keeps the map shown', () => {
    let { state } = run(initial(), ...pickFolder('mod', first));
    assert.deepEqual(state.changes, []);
    assert.equal(state.shown, 0);
    // The second map shown, its sector 1 chosen.
    state = run(state, { type: 'chose-map', index: 1 }, (now) => ({ type: 'show-read', show: now.shows, name: 'mod/e1m2.map', bytes: [] })).state;
    state = Object.assign({}, state, { chosen: sector(1), line: 0 });
    state = run(state, ...pickFolder('mod', second)).state;
    assert.deepEqual(state.changes.map((one) => [one.path, one.change, one.sectors]), [
        ['e1m2.map', 'changed', [{ sector: 0, change: 'changed', lotag: [0, 12], hitag: null }, { sector: 2, change: 'added', lotag: 3, hitag: 0 }]],
        ['e1m3.map', 'added', []],
    ]);
    assert.equal(state.maps[state.shown].path, 'e1m2.map', 'the map shown before is not shown');
    assert.deepEqual(state.chosen, sector(1), 'the sector chosen before is not kept');
    // Another folder is no reading again.
    state = run(state, ...pickFolder('other', second)).state;
    assert.deepEqual(state.changes, []);
    assert.equal(state.shown, 0);
    assert.equal(state.chosen, null);
});

test('a link waits for a pick that holds its path, picks nothing in another map, and picks its sector in its own', () => {
    let { state, effects } = run(initial(), { type: 'opened', asked: { mode: 'lotag', lotag: '5', map: 'dm/dm4.map', object: sector(54) } });
    assert.deepEqual(state.asked, { map: 'dm/dm4.map', object: sector(54), shown: false });
    assert.ok(effects.some((effect) => effect.type === 'start'));
    state = run(state, ...pickFolder('elsewhere', { 'dm4.map': ['d', [[5, 9]]], 'e1m1.map': ['a', [[0, 0]]] })).state;
    assert.equal(state.shown, 0);
    assert.equal(state.chosen, null, 'the link\'s sector is chosen in another map');
    assert.deepEqual(state.asked, { map: 'dm/dm4.map', object: sector(54), shown: false });
    state = run(state, ...pickFolder('desk', { 'dm/dm4.map': ['d', [[5, 9]]], 'e3.map': ['e', [[5, 0]]] })).state;
    assert.equal(state.maps[state.shown].path, 'dm/dm4.map');
    assert.deepEqual(state.chosen, sector(54));
    assert.equal(state.asked.shown, true);
    // Done with: the next pick asks nothing.
    state = run(state, ...pickFolder('desk', { 'dm/dm4.map': ['d', [[5, 9]]] })).state;
    assert.equal(state.asked, null);
});

test('a link in the address shows its map at once where the maps picked hold it, or else waits', () => {
    let { state } = run(initial(), ...pickFolder('desk', { 'e3.map': ['e', [[5, 0]]], 'dm/dm4.map': ['d', [[5, 9]]] }));
    assert.equal(state.maps[state.shown].path, 'e3.map');
    let effects;
    ({ state, effects } = run(state, { type: 'address', asked: { mode: 'hitag', hitag: '9', map: 'dm/dm4.map', object: sector(0) } }));
    const show = effects.find((effect) => effect.type === 'show');
    assert.ok(show, 'the link\'s map is not asked to be shown');
    assert.deepEqual([show.entry.path, show.then], ['dm/dm4.map', { object: sector(0), link: true }]);
    assert.equal(state.mode, 'hitag');
    ({ state } = run(state, { type: 'show-read', show: state.shows, name: 'desk/dm/dm4.map', bytes: [], then: show.then }));
    assert.deepEqual([state.maps[state.shown].path, state.chosen], ['dm/dm4.map', sector(0)]);
    ({ state, effects } = run(state, { type: 'address', asked: { mode: 'lotag', lotag: '1', map: 'gone.map', object: sector(3) } }));
    assert.deepEqual(state.asked, { map: 'gone.map', object: sector(3), shown: false });
    assert.ok(!effects.some((effect) => effect.type === 'show'));
});

test('a changed sector chosen shows its map, to pick it by its new tag', () => {
    let { state } = run(initial(), ...pickFolder('mod', first), ...pickFolder('mod', second));
    assert.equal(state.maps[state.shown].path, 'e1m1.map');
    const { effects } = run(state, { type: 'chose-change', path: 'e1m2.map', sector: 0 });
    const show = effects.find((effect) => effect.type === 'show');
    assert.deepEqual([show.entry.path, show.then], ['e1m2.map', { sector: 0, field: 'lotag', value: 12 }]);
    // An added sector in a search of hitags: by its hitag.
    state = Object.assign({}, state, { mode: 'hitag' });
    assert.deepEqual(run(state, { type: 'chose-change', path: 'e1m2.map', sector: 2 }).effects.find((effect) => effect.type === 'show').then, { sector: 2, field: 'hitag', value: 0 });
    // A sector the changes do not list chooses nothing.
    assert.deepEqual(run(state, { type: 'chose-change', path: 'e1m2.map', sector: 1 }).effects, []);
});

test('the filter\'s text is the state\'s', () => {
    const { state } = run(initial(), { type: 'maps-filter', text: 'EP2/' });
    assert.equal(state.mapsFilter, 'EP2/');
    assert.equal(run(state, { type: 'maps-filter', text: 'EP2/' }).state, state);
});
