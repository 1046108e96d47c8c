// The tags in use, derived from the state: of the shown map or of every
// map listed (the scope), each field's values with the objects of each
// kind (and the maps) that carry them, in the order chosen, or only the
// values one object of a map carries; and the lowest value free among
// every kind, per field and in both.

import { memo } from './memo.js';
import * as columns from './columns.js';
import * as objects from './objects.js';
import { shownOf, shownLoaded } from './shown.js';
import { inventoryFor, loneOf } from './mod.js';

// The scope of the tags in use: every map only where there are several.
function scopeOf(state) {
    return state.maps.length > 1 ? state.scope : 'map';
}

// Where the scope's tags come from: the shown map's summary of every
// kind, or the sum of every map's (an object of its own per list of
// maps); null for none.
function sourceOf(state) {
    if (scopeOf(state) === 'all') {
        return inventoryFor(state.listed);
    }
    const shown = shownOf(state);
    return shownLoaded(shown) ? shown.objects.summary : null;
}

// A field's table's columns: the values with each kind's count, or the
// lone values with the object that carries each.
const columnsIn = Object.fromEntries(
    objects.FIELDS.map((field) => [field, memo((all, single) => (single ? columns.loneColumns(field, all) : columns.tagColumns(field, all)))]),
);

function columnsOf(state, field) {
    return columnsIn[field](scopeOf(state) === 'all', state.tagsSingle);
}

// A lone value's row, with the counts the tags' hooks carry: one object of its kind.
function loneRow(row) {
    return Object.assign(row, { count: row.kind === 'sector' ? 1 : 0, walls: row.kind === 'wall' ? 1 : 0, sprites: row.kind === 'sprite' ? 1 : 0 });
}

function rowsIn(field) {
    return memo((source, all, sort, single, lone, tableColumns) => {
        let list = [];
        if (single) {
            list = (all ? lone : source ? source.lone(field) : []).map((row) => loneRow(Object.assign({}, row)));
        } else if (all) {
            list = source.inventory.inUse(field);
        } else if (source) {
            list = source.inUse(field);
        }
        return columns.sortRows(list, tableColumns, sort);
    });
}
const rowsOf = Object.fromEntries(objects.FIELDS.map((field) => [field, rowsIn(field)]));

// A field's values in use, as the table shows them: { field, value,
// count (sectors), walls, sprites, maps }, or the lone ones: { field,
// value, kind, index, map }.
function tagRows(state, field) {
    const all = scopeOf(state) === 'all';
    const lone = all && state.tagsSingle ? loneOf(state, field) : null;
    return rowsOf[field](sourceOf(state), all, state.tagSort, state.tagsSingle, lone, columnsOf(state, field));
}

// The lowest value from 1 up that no object in the scope carries in
// `field` ('lotag', 'hitag', or 'any' for both): a number, null where
// every one is taken, undefined where nothing is in scope.
const freeIn = Object.fromEntries(
    ['lotag', 'hitag', 'any'].map((name) => {
        const fields = name === 'any' ? objects.FIELDS : [name];
        return [name, memo((source, all) => (!source ? undefined : all ? source.inventory.free(fields) : source.free(fields)))];
    }),
);

function freeValue(state, field) {
    return freeIn[field](sourceOf(state), scopeOf(state) === 'all');
}

export { scopeOf, columnsOf, tagRows, freeValue };
