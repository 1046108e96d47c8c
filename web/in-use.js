// The tags in use, derived from the state: of the shown map or of every
// map listed (the scope), each field's values with the sectors (and maps)
// that carry them, in the order chosen, and the lowest value free.

import { memo } from './memo.js';
import * as columns from './columns.js';
import * as tags from './tags.js';
import { shownOf, loaded } from './shown.js';
import { inventoryFor } from './mod.js';

// The scope of the tags in use: every map only where there are several.
function scopeOf(state) {
    return state.maps.length > 1 ? state.scope : 'map';
}

// Where the scope's tags come from: the shown map's index, or the sum of
// every map's (an object of its own per list of maps); null for none.
function sourceOf(state) {
    if (scopeOf(state) === 'all') {
        return inventoryFor(state.listed);
    }
    const shown = shownOf(state);
    return loaded(shown) ? shown.index : null;
}

function rowsIn(field) {
    return memo((source, all, sort, single) => {
        let list = [];
        if (all) {
            list = source.inventory.inUse(field);
        } else if (source) {
            list = source.fields[field].inUse().map(([value, count]) => ({ field, value, count }));
        }
        if (single) {
            list = list.filter((row) => row.count === 1);
        }
        return columns.sortRows(list, columns.tagColumns(field, all), sort);
    });
}
const rowsOf = Object.fromEntries(tags.FIELDS.map((field) => [field, rowsIn(field)]));

// A field's values in use, as the table shows them: { field, value, count, maps }.
function tagRows(state, field) {
    return rowsOf[field](sourceOf(state), scopeOf(state) === 'all', state.tagSort, state.tagsSingle);
}

// The lowest value from 1 up that no sector in the scope carries: a
// number, null where every one is taken, undefined where nothing is in scope.
function freeValue(state, field) {
    const source = sourceOf(state);
    if (!source) {
        return undefined;
    }
    return scopeOf(state) === 'all' ? source.inventory.free(field) : source.fields[field].free();
}

export { scopeOf, tagRows, freeValue };
