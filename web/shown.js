// The shown map, derived from the state: the core's run of its bytes for
// the answers, its report lines as rows, the sectors they list, the plan's
// marks and extent, its tags' index; the sector picked out, its report line
// and its links; the table of matches' rows. The view shows these and
// update.js acts on them; each is kept while what it comes from is the same,
// so that a frame in which only the pointer moved runs nothing again.

import { memo } from './memo.js';
import { loaded } from './core.js';
import * as columns from './columns.js';
import * as results from './results.js';
import * as tags from './tags.js';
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
    let index = null;
    let bounds = null;
    // The walls' points as the plan reads them from the wall table, so
    // that the update's zoom and the plan share one extent.
    let shape = null;
    if (reuse) {
        Object.assign(run, { sectorCount: last.run.sectorCount, sectors: last.run.sectors, wallCount: last.run.wallCount, walls: last.run.walls, spriteCount: last.run.spriteCount, sprites: last.run.sprites });
        index = last.index;
        shape = last.shape;
        bounds = last.bounds;
    } else if (loaded(run)) {
        // The shown map's tags, from the very run shown.
        index = new tags.MapIndex(run.sectors, run.sectorCount, core.layout.sector);
        shape = shapeOf(run, core.layout);
        bounds = boundsOf(shape.x, shape.y, shape.count);
    }
    const lines = results.linesOf(run, core);
    const found = new results.Found(run.sectorCount || 0, lines);
    const marked = loaded(run) ? marking(found, run.sectors, core.layout.sector, run.wallCount) : null;
    runs += 1;
    last = { core, name, bytes, mode, input, run, index, lines, found, marked, shape, bounds, serial: runs };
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

// The chosen sector where the run lists it, or null.
function chosenOf(state, shown) {
    return shown && shown.found.has(state.chosen) ? state.chosen : null;
}

// The sector picked out everywhere it is shown: the one pointed at, or else the chosen one.
function pickedOf(state, shown) {
    if (!shown) {
        return null;
    }
    return shown.found.has(state.pointed) ? state.pointed : chosenOf(state, shown);
}

// The chosen report line: the one chosen where it lists the chosen
// sector, or else the sector's first; -1 for none.
function lineOf(state, shown) {
    const chosen = chosenOf(state, shown);
    if (chosen === null) {
        return -1;
    }
    const line = shown.lines[state.line];
    return line && line.sector === chosen ? state.line : results.firstLineOf(shown.lines, chosen);
}

// The other sectors that carry the picked one's tags.
const linksOf = memo((index, sector) => (index && sector !== null ? index.links(sector) : []));

// The first wall's point of a sector's ring, or null where it has none in the plan.
function anchorPoint(shown, sector) {
    if (!shownLoaded(shown) || sector === null || sector < 0 || sector >= shown.marked.anchorOf.length) {
        return null;
    }
    const anchor = shown.marked.anchorOf[sector];
    return anchor < 0 ? null : [shown.shape.x[anchor], shown.shape.y[anchor]];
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

// The table of matches: the report lines in the order chosen.
const sortedLines = memo((lines, sort) => columns.sortRows(lines.slice(), columns.RESULTS, sort));

function resultRows(state, shown) {
    return shownLoaded(shown) ? sortedLines(shown.lines, state.sort) : [];
}

export { answersOf, inputOf, shownOf, shownLoaded, chosenOf, pickedOf, lineOf, linksOf, anchorPoint, matchPoints, resultRows };
