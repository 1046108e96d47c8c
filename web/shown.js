// The shown map, derived from the state: the core's run of its bytes for
// the answers, its report lines as rows, the sectors they list, the plan's
// marks and extent, its objects of every kind (sectors, walls, sprites)
// with their tags' summary; the object picked out, its report line and its links;
// the walls and sprites the searches find; the table of matches' rows. The
// view shows these and
// update.js acts on them; each is kept while what it comes from is the same,
// so that a frame in which only the pointer moved runs nothing again.

import { memo } from './memo.js';
import { loaded } from './core.js';
import * as columns from './columns.js';
import * as results from './results.js';
import * as objects from './objects.js';
import { MatchRows, ordered } from './matches.js';
import { marking, boundsOf, shapeOf } from './plan.js';

// One line of standard input per search that runs, as `printf 'LOTAG\nHITAG\n' | tagfind ...` gives them.
function answersOf(mode, answers) {
    const typed = [];
    if (mode !== 'hitag') {
        typed.push(answers.lotag);
    }
    if (mode !== 'lotag') {
        typed.push(answers.hitag);
    }
    return typed;
}

function inputOf(mode, answers) {
    return answersOf(mode, answers).map((answer) => answer + '\n').join('');
}

// The last run shown, and how many there have been (#report's data-runs).
let last = null;
let runs = 0;

// The run of a map's bytes for the answers, with what is derived from it.
// The same bytes load the same way whatever the answers: a map run before
// keeps its tables, and only the lines are copied out again.
function derive(core, name, bytes, mode, input) {
    const sameMap = last !== null && last.core === core && last.bytes === bytes && last.name === name;
    if (sameMap && last.mode === mode && last.input === input) {
        return last;
    }
    const reuse = sameMap && loaded(last.run);
    const run = core.run(name, bytes, mode, input, reuse ? 'lines' : 'all');
    // The objects of every kind first, from the tables where the run left
    // them in the module's memory; they are not the run's past this.
    const kinds = reuse ? last.objects : loaded(run) ? new objects.Objects(run.kinds) : null;
    run.kinds = null;
    let bounds = null;
    // The walls' points as the plan reads them from the wall table, so
    // that the update's zoom and the plan share one extent.
    let shape = null;
    if (reuse) {
        Object.assign(run, { sectorCount: last.run.sectorCount, sectors: last.run.sectors, wallCount: last.run.wallCount, walls: last.run.walls, spriteCount: last.run.spriteCount, sprites: last.run.sprites });
        shape = last.shape;
        bounds = last.bounds;
    } else if (loaded(run)) {
        shape = shapeOf(run, core.layout);
        bounds = boundsOf(shape.x, shape.y, shape.count);
    }
    const lines = results.linesOf(run, core);
    const found = new results.Found(run.sectorCount || 0, lines);
    const marked = loaded(run) ? marking(found, run.sectors, core.layout.sector, run.wallCount) : null;
    runs += 1;
    last = { core, name, bytes, mode, input, run, objects: kinds, lines, found, marked, shape, bounds, serial: runs };
    return last;
}

// The shown map's run and what follows from it, or null where no map is shown.
function shownOf(state) {
    const entry = state.maps[state.shown];
    if (!state.core || !entry || !state.shownBytes) {
        return null;
    }
    return derive(state.core, entry.name, state.shownBytes.bytes, state.mode, inputOf(state.mode, state.answers));
}

// Whether a map is shown and loaded.
function shownLoaded(shown) {
    return shown !== null && loaded(shown.run);
}

// An object of the map, { kind, index }, as the state holds one picked
// out; a sector by its number, as the report's lines and the rings give it.
function sectorObject(sector) {
    return sector === null || sector === undefined ? null : { kind: 'sector', index: sector };
}

function sameObject(a, b) {
    return a === null || b === null ? a === b : a.kind === b.kind && a.index === b.index;
}

// The object where the shown map holds it, or null.
function present(shown, object) {
    return shownLoaded(shown) && object && objects.KINDS.includes(object.kind) && object.index >= 0 && object.index < shown.objects.kinds[object.kind].count ? object : null;
}

// The chosen object where the shown map holds it, or null.
function chosenOf(state, shown) {
    return present(shown, state.chosen);
}

// The object picked out everywhere it is shown: the one pointed at, or else the chosen one.
function pickedOf(state, shown) {
    if (!shown) {
        return null;
    }
    return present(shown, state.pointed) || chosenOf(state, shown);
}

// A picked object's sector number where it is a sector, else null: what
// the report's lines and the rings pick out.
function sectorPicked(object) {
    return object && object.kind === 'sector' ? object.index : null;
}

// The chosen report line: the one chosen where it lists the chosen
// sector, or else the sector's first; -1 for none.
function lineOf(state, shown) {
    const chosen = sectorPicked(chosenOf(state, shown));
    if (chosen === null) {
        return -1;
    }
    const line = shown.lines[state.line];
    return line && line.sector === chosen ? state.line : results.firstLineOf(shown.lines, chosen);
}

// The most objects listed per value among a picked object's links, and
// the most values: a value that every object of a full map carries links
// each to thirteen thousand others, more than anyone reads or can tell
// apart on the plan. A value fewer objects carry is never left out for
// one that more carry.
const LINKS_PER_VALUE = 8;
const LINK_VALUES = 24;

// The picked object's links, by value (objects.js).
const linksOf = memo((kinds, object) => (kinds && object ? kinds.links(object.kind, object.index, LINKS_PER_VALUE, LINK_VALUES) : { groups: [], more: 0 }));

// The sectors a line is drawn to on the plan from the picked one: those
// its links list.
const linkedSectors = memo((links) => {
    const sectors = new Set();
    for (const group of links.groups) {
        for (const one of group.objects) {
            if (one.kind === 'sector') {
                sectors.add(one.index);
            }
        }
    }
    return [...sectors];
});

// The first wall's point of a sector's ring, or null where it has none in the plan.
function anchorPoint(shown, sector) {
    if (!shownLoaded(shown) || sector === null || sector < 0 || sector >= shown.marked.anchorOf.length) {
        return null;
    }
    const anchor = shown.marked.anchorOf[sector];
    return anchor < 0 ? null : [shown.shape.x[anchor], shown.shape.y[anchor]];
}

// Where an object lies on the plan: a sector at its ring's wall, a wall
// or a sprite at its own point; null where it has none.
function pointOf(shown, object) {
    if (!present(shown, object)) {
        return null;
    }
    if (object.kind === 'sector') {
        return anchorPoint(shown, object.index);
    }
    const own = shown.objects.kinds[object.kind];
    return [own.x[object.index], own.y[object.index]];
}

// The points of the rings of the sectors found.
function matchPoints(shown) {
    const placed = shown.marked.placed;
    const points = new Int32Array(2 * placed.length);
    placed.forEach((sector, k) => {
        const [x, y] = anchorPoint(shown, sector);
        points[2 * k] = x;
        points[2 * k + 1] = y;
    });
    return points;
}

// The values the searches compared, by field, as the shown map's run read them.
const valuesOfRun = memo((run) => {
    const values = {};
    for (const search of run.searches) {
        if (search) {
            values[search.field] = search;
        }
    }
    return values;
});

// The walls and sprites (and sectors) that carry each searched value.
const matchesOf = memo((kinds, run) => (kinds ? kinds.matches(valuesOfRun(run)) : null));

function matches(shown) {
    return shownLoaded(shown) ? matchesOf(shown.objects, shown.run) : null;
}

// The searches' bits per wall and per sprite, for the plan: a memo each,
// so that neither makes the other's anew.
const marksOf = (kind) => memo((kinds, found) => (found ? kinds.marks(kind, found) : null));
const wallMarksOf = marksOf('wall');
const spriteMarksOf = marksOf('sprite');

function wallMarks(shown) {
    return shownLoaded(shown) ? wallMarksOf(shown.objects, matches(shown)) : null;
}

function spriteMarks(shown) {
    return shownLoaded(shown) ? spriteMarksOf(shown.objects, matches(shown)) : null;
}

// The table of matches: per search its report lines, then the walls and
// the sprites that carry its value; in the order chosen.
const rowsOf = memo((lines, kinds, found) => new MatchRows(lines, kinds, found));
const sortedRows = memo((rows, sort) => ordered(rows, columns.RESULTS, sort, columns.sortRows));

function matchRows(shown) {
    return shownLoaded(shown) ? rowsOf(shown.lines, shown.objects, matches(shown)) : new MatchRows([], null, null);
}

function resultRows(state, shown) {
    return shownLoaded(shown) ? sortedRows(matchRows(shown), state.sort) : [];
}

export {
    answersOf,
    inputOf,
    shownOf,
    shownLoaded,
    sectorObject,
    sameObject,
    chosenOf,
    pickedOf,
    sectorPicked,
    lineOf,
    linksOf,
    linkedSectors,
    anchorPoint,
    pointOf,
    matchPoints,
    matches,
    wallMarks,
    spriteMarks,
    matchRows,
    resultRows,
};
