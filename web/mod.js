// Every map picked, derived from the state: the values the searches
// compare, each map's row in the list of maps (what its index answers for
// those values, or why it was refused), the list in the order chosen, its
// total, the sum of every map's tags, and every map's report lines for the
// mod's export. Each is kept while what it comes from is the same: a map's
// row is made once, as the map is read, and again only when the values change.

import { memo } from './memo.js';
import * as columns from './columns.js';
import * as results from './results.js';
import * as tags from './tags.js';
import * as wording from './wording.js';
import { shownOf, shownLoaded, inputOf } from './shown.js';

// The values that the core compares for the answers, by field: those of
// the shown map's run where it loaded (the same for every map that
// loads), or else of a run on a map of no sectors.
const valuesFor = memo((core, mode, input, shown) => {
    const values = {};
    for (const search of shownLoaded(shown) ? shown.run.searches : core ? core.values(mode, input) : []) {
        if (search) {
            values[search.field] = search;
        }
    }
    return values;
});

function valuesOf(state) {
    return valuesFor(state.core, state.mode, inputOf(state.mode, state.answers), shownOf(state));
}

// A map's row in the list: what its index answers for the values
// compared, or why it was refused.
function mapRow(entry, index, values) {
    const refused = entry.read && !entry.read.index;
    const answer = entry.read && entry.read.index ? entry.read.index.answer(values) : null;
    const row = { index, name: entry.name, matches: answer ? answer.lines : 0, sectors: null, outcome: refused ? entry.read.load.outcome : null, refusal: null };
    if (refused) {
        row.refusal = wording.refusal(entry.read.load, 'short');
    } else if (!entry.read) {
        row.refusal = wording.NOT_READ;
    }
    for (const field of results.FIELDS) {
        row[field] = answer && answer.found[field] ? answer.found[field].length : null;
    }
    if (answer && (answer.found.lotag || answer.found.hitag)) {
        row.sectors = answer.sectors;
    }
    return row;
}

// Every listed map's row for the values compared: each made once per
// map read and values.
let made = { values: null, rows: new WeakMap() };
const rowsFor = memo((maps, values) => {
    if (made.values !== values) {
        made = { values, rows: new WeakMap() };
    }
    return maps.map((entry, index) => {
        let row = made.rows.get(entry);
        if (!row) {
            row = mapRow(entry, index, values);
            made.rows.set(entry, row);
        }
        return row;
    });
});

function mapRows(state) {
    return rowsFor(state.listed, valuesOf(state));
}

// The list as shown: in the order chosen, only the maps with a sector found where asked.
const ordered = memo((rows, mode, sort, onlyFound) => columns.sortRows(onlyFound ? rows.filter((row) => row.sectors) : rows.slice(), columns.mapColumns(mode), sort));

function listRows(state) {
    return ordered(mapRows(state), state.mode, state.mapsSort, state.mapsOnlyFound);
}

// The list's total: the maps searched, those with a sector found, and the sectors found in all.
const totalOf = memo((rows, values) => {
    const searched = rows.filter((row) => !row.refusal);
    const withSectors = searched.filter((row) => row.sectors);
    return {
        maps: searched.length,
        found: withSectors.length,
        sectors: withSectors.reduce((sum, row) => sum + row.sectors, 0),
        anyNumber: Object.values(values).some((search) => search.hasValue),
    };
});

function totals(state) {
    return totalOf(mapRows(state), valuesOf(state));
}

// How many of the maps listed are read.
const readIn = memo((maps) => maps.filter((entry) => entry.read).length);

function readCount(state) {
    return readIn(state.listed);
}

// The tags in use across every map listed, added to as the maps are
// read, and made anew when a map read before is no longer among them (a
// new pick, or a folder read again). A new object for each list, so that
// what is derived from it follows.
let held = null;
const inventoryFor = memo((maps) => {
    const reads = new Set();
    for (const entry of maps) {
        if (entry.read && entry.read.index) {
            reads.add(entry.read);
        }
    }
    if (!held || [...held.added].some((read) => !reads.has(read))) {
        held = { inventory: new tags.Inventory(), added: new Set() };
    }
    for (const read of reads) {
        if (!held.added.has(read)) {
            held.added.add(read);
            held.inventory.add(read.index);
        }
    }
    return { inventory: held.inventory, maps };
});

// Every report line of every map read, for the answers: the lines each
// map's index gives for the values the core compares, each with its map.
function everyRow(state) {
    const values = valuesOf(state);
    const rows = [];
    for (const entry of state.maps) {
        const index = entry.read && entry.read.index;
        if (index) {
            const { found } = index.answer(values);
            for (const field of results.FIELDS) {
                for (const sector of found[field] || []) {
                    rows.push(Object.assign(index.line(field, sector), { map: entry.path }));
                }
            }
        }
    }
    return rows;
}

// The sectors a reading of a map finds for the values: null where it was refused or not there.
function foundIn(read, values) {
    return !read || !read.index ? null : read.index.answer(values).sectors;
}

export { valuesOf, listRows, totals, readCount, inventoryFor, everyRow, foundIn };
