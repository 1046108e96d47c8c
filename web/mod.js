// Every map picked, derived from the state: the values the searches
// compare, each map's row in the list of maps (what its summary of every
// kind's tags answers for those values, or why it was refused), the list
// in the order chosen, its total, the sum of every map's tags of every
// kind, the values one object of a map carries, and every map for the
// mod's export. Each is kept while what it comes from
// is the same: a map's row is made once, as the map is read, and again
// only when the values change.

import { memo } from './memo.js';
import * as columns from './columns.js';
import * as objects from './objects.js';
import * as filter from './filter.js';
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

// A map's row in the list: what its summary answers for the values
// compared, or why it was refused: per search the sectors it lists (the
// console's lines), the lines in all, and the sectors, walls and sprites
// found, each once (null where no search read a number).
function mapRow(entry, index, values) {
    const summary = entry.read && entry.read.summary;
    const refused = entry.read && !summary;
    const row = { index, name: entry.name, matches: 0, sectors: null, walls: null, sprites: null, outcome: refused ? entry.read.load.outcome : null, refusal: null };
    if (refused) {
        row.refusal = wording.refusal(entry.read.load, 'short');
    } else if (!entry.read) {
        row.refusal = wording.NOT_READ;
    }
    const sectors = summary ? summary.found('sector', values) : { lotag: null, hitag: null, objects: null };
    for (const field of objects.FIELDS) {
        row[field] = sectors[field];
        row.matches += sectors[field] || 0;
    }
    row.sectors = sectors.objects;
    for (const [kind, name] of [['wall', 'walls'], ['sprite', 'sprites']]) {
        row[name] = summary ? summary.found(kind, values).objects : null;
    }
    // A sprite table read in part, in words.
    const sprites = entry.read && entry.read.sprites;
    row.note = sprites ? wording.spriteTable(sprites.table, sprites.count, sprites.records, 'short') : null;
    row.spriteTable = row.note ? sprites.table : null;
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

// Which of the list's columns of other kinds any map has: the walls and
// sprites found, and the notes of sprite tables read in part.
const kindsShown = memo((rows) => ({
    walls: rows.some((row) => row.walls),
    sprites: rows.some((row) => row.sprites),
    notes: rows.some((row) => row.note),
}));

// The list's columns for the state.
const columnsFor = memo((mode, shown) => columns.kindMapColumns(mode, shown));

function mapColumns(state) {
    return columnsFor(state.mode, kindsShown(mapRows(state)));
}

// The list as shown: in the order chosen, only the maps with an object
// found where asked (a sector, a wall or a sprite).
const ordered = memo((rows, mapColumns, sort, onlyFound) =>
    columns.sortRows(onlyFound ? rows.filter((row) => row.sectors || row.walls || row.sprites) : rows.slice(), mapColumns, sort),
);

// And only those whose path holds the filter's text.
const narrowed = memo((rows, typed) => filter.filtered(rows, typed, (row) => row.name));

function listRows(state) {
    return narrowed(ordered(mapRows(state), mapColumns(state), state.mapsSort, state.mapsOnlyFound), state.mapsFilter);
}

// How many maps the list would show but for the filter.
function unfilteredCount(state) {
    return ordered(mapRows(state), mapColumns(state), state.mapsSort, state.mapsOnlyFound).length;
}

// The list's total: the maps searched, those with a sector found, and
// the sectors found in all; the walls and sprites found in all beside them.
const totalOf = memo((rows, values) => {
    const searched = rows.filter((row) => !row.refusal);
    const withSectors = searched.filter((row) => row.sectors);
    return {
        maps: searched.length,
        found: withSectors.length,
        sectors: withSectors.reduce((sum, row) => sum + row.sectors, 0),
        walls: searched.reduce((sum, row) => sum + (row.walls || 0), 0),
        sprites: searched.reduce((sum, row) => sum + (row.sprites || 0), 0),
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
        if (entry.read && entry.read.summary) {
            reads.add(entry.read);
        }
    }
    if (!held) {
        held = { inventory: new objects.Inventory(), added: new Set() };
    }
    // A map read before that is no longer among them is taken out of the sum.
    for (const read of held.added) {
        if (!reads.has(read)) {
            held.added.delete(read);
            held.inventory.remove(read.summary);
        }
    }
    for (const read of reads) {
        if (!held.added.has(read)) {
            held.added.add(read);
            held.inventory.add(read.summary);
        }
    }
    return { inventory: held.inventory, maps };
});

// The values one object of a map carries, per map listed and field: a
// link with one end. Links never cross maps, so a value lone in one map is
// listed for it whatever the others carry.
// A memo per field, so that neither makes the other's anew.
const loneFor = Object.fromEntries(
    objects.FIELDS.map((field) => [
        field,
        memo((maps) =>
            objects.loneInEvery(
                maps.filter((entry) => entry.read && entry.read.summary).map((entry) => ({ map: entry.name, summary: entry.read.summary })),
                field,
            ),
        ),
    ]),
);

function loneOf(state, field) {
    return loneFor[field](state.listed);
}

// Every map read, for the mod's export (matches.everyMapRows): its path
// inside the folder, its summary, and the entry its file is read again
// through, with what was read of it.
function exportMaps(state) {
    return state.maps.filter((entry) => entry.read && entry.read.summary).map((entry) => ({ path: entry.path, summary: entry.read.summary, entry }));
}

// The sectors a reading of a map finds for the values: null where it was refused or not there.
function foundIn(read, values) {
    return !read || !read.summary ? null : read.summary.found('sector', values).objects;
}

export { valuesOf, mapRows, mapColumns, listRows, unfilteredCount, totals, readCount, inventoryFor, loneOf, exportMaps, foundIn };
