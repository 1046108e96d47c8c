// The table of matches of every kind: per search, the sectors its report
// lines list (the console's lines, in its order), then the walls and the
// sprites that carry its value, ascending. A full map has 26,624 such rows
// when both searches find everything: they are a list that makes a row
// only when one is asked for (the rows in view, a sort, an export), never
// all of them on a keystroke.

import { FIELDS } from './objects.js';


// `lines`: the report lines as rows (results.linesOf, or a map's index's
// lines for the mod's export), in the console's order, each with its
// `search`, `sector`, `wallCount`, `firstWall`, `hasCoOrds`, `x`, `y`,
// `lotag`, `hitag`; `objects` the map's Objects (null for none) and
// `found` what Objects.matches gave for the values searched.
function MatchRows(lines, objects, found) {
    this.lines = lines;
    this.objects = objects;
    this.segments = [];
    let at = 0;
    let line = 0;
    for (const field of FIELDS) {
        const first = line;
        while (line < lines.length && lines[line].search === field) {
            ++line;
        }
        const add = (kind, list) => {
            if (list.length) {
                this.segments.push({ search: field, kind, list, start: at });
                at += list.length;
            }
        };
        add('sector', { length: line - first, first });
        if (objects && found && found[field]) {
            add('wall', found[field].wall);
            add('sprite', found[field].sprite);
        }
    }
    this.length = at;
    // Every point a row gives lies in the map's extent (a sector's, at its first wall).
    this.extent = objects ? objects.extent : null;
}

// The segment row `i` lies in.
MatchRows.prototype.segmentOf = function (i) {
    let k = this.segments.length - 1;
    while (k > 0 && this.segments[k].start > i) {
        --k;
    }
    return this.segments[k];
};

// Row `i` as the table's columns read it: { search, searchIndex, kind,
// kindIndex, index (the object's), sector, wallCount (a sector's alone), hasCoOrds,
// x, y, lotag, hitag, line (a sector's report line, else -1) }.
MatchRows.prototype.at = function (i) {
    if (!(i >= 0 && i < this.length)) {
        return undefined;
    }
    const segment = this.segmentOf(i);
    const offset = i - segment.start;
    if (segment.kind === 'sector') {
        const line = this.lines[segment.list.first + offset];
        return {
            search: line.search,
            searchIndex: FIELDS.indexOf(line.search),
            kind: 'sector',
            kindIndex: 0,
            index: line.sector,
            sector: line.sector,
            wallCount: line.wallCount,
            hasCoOrds: line.hasCoOrds,
            x: line.x,
            y: line.y,
            lotag: line.lotag,
            hitag: line.hitag,
            line: line.index === undefined ? -1 : line.index,
        };
    }
    return Object.assign(this.objects.row(segment.search, segment.kind, segment.list[offset]), { line: -1 });
};

MatchRows.prototype[Symbol.iterator] = function* () {
    for (let i = 0; i < this.length; ++i) {
        yield this.at(i);
    }
};

// Every row, made: for a sort.
MatchRows.prototype.toArray = function () {
    return Array.from(this);
};

// How many rows of each kind a search has: { sector, wall, sprite }.
MatchRows.prototype.counts = function (search) {
    const counts = { sector: 0, wall: 0, sprite: 0 };
    for (const segment of this.segments) {
        if (segment.search === search) {
            counts[segment.kind] = segment.list.length;
        }
    }
    return counts;
};

// The first row of object `index` of `kind` (of `search`, where one is
// given), or -1: found by halving in its ascending segment, not by a
// pass over every row.
MatchRows.prototype.firstOf = function (kind, index, search) {
    for (const segment of this.segments) {
        if (segment.kind !== kind || (search && segment.search !== search)) {
            continue;
        }
        if (kind === 'sector') {
            for (let k = 0; k < segment.list.length; ++k) {
                if (this.lines[segment.list.first + k].sector === index) {
                    return segment.start + k;
                }
            }
            continue;
        }
        const list = segment.list;
        let low = 0;
        let high = list.length;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (list[middle] < index) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low < list.length && list[low] === index) {
            return segment.start + low;
        }
    }
    return -1;
};

// The rows in a table's order: the report's (the list itself) or sorted
// by a column (`sortRows` from columns.js, over every row made).
function ordered(rows, columns, sort, sortRows) {
    if (!sort || sort.column === null) {
        return rows;
    }
    const sorted = sortRows(rows.toArray(), columns, sort);
    sorted.extent = rows.extent;
    return sorted;
}

// Every row of every map for the mod's copy and CSV, each with its map's
// path, map after map in the order given: `maps` is [{ path, summary,
// entry }] and `read(entry)` resolves to a map's run again from its file
// ({ lines, objects }: its report lines as rows, its Objects), for a mod's
// maps keep only their summaries; null where the file is gone or no
// longer what was read. A map is read again only where its summary says
// that something carries a value searched, one map at a time. Resolves to
// { rows, stale: the paths of the maps that could not be read as they
// were, whose rows are left out }.
async function everyMapRows(maps, values, read) {
    const rows = [];
    const stale = [];
    for (const { path, summary, entry } of maps) {
        if (!summary || !['sector', 'wall', 'sprite'].some((kind) => summary.found(kind, values).objects > 0)) {
            continue;
        }
        const got = await read(entry);
        if (!got) {
            stale.push(path);
            continue;
        }
        for (const row of new MatchRows(got.lines, got.objects, got.objects.matches(values))) {
            row.map = path;
            rows.push(row);
        }
    }
    return { rows, stale };
}

export { MatchRows, ordered, everyMapRows };
