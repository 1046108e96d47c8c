// The names that a screen reader reads for the rows of the long tables,
// each row one line of words, as the table's cells say it: "e1m3.map, 4
// sectors", "hitag 18, 27 sectors, in 27 maps", "sector 3, listed by the
// lotag search: 4 walls, the first at 0, 64; lotag 5, hitag 2". Nothing
// here reads or writes the page.

import * as wording from './wording.js';

// A row of the list of maps (columns.js): its name, and the sectors the
// searches found in it, each search's count where both ran.
function mapRow(row, mode) {
    if (row.refusal) {
        return row.name + ', ' + (row.refusal === '…' ? 'not read yet' : row.refusal);
    }
    if (row.sectors === null) {
        return row.name + ', no number read';
    }
    const words = row.name + ', ' + wording.countOf(row.sectors, 'sector') + others(row);
    if (mode !== 'both') {
        return words;
    }
    const each = ['lotag', 'hitag'].map((field) => field + ' ' + (row[field] === null ? 'no number' : wording.grouped(row[field])));
    return words + ' (' + each.join(', ') + ')';
}

// The walls and sprites a row counts besides its sectors, where it counts any.
function others(row) {
    return [['walls', 'wall'], ['sprites', 'sprite']]
        .filter(([name]) => row[name])
        .map(([name, noun]) => ', ' + wording.countOf(row[name], noun))
        .join('');
}

// A value in use: { field, value, count, walls, sprites, maps }, maps
// where every map is counted; or a lone value, { field, value, kind,
// index, map }, with the one object that carries it.
function tagRow(row, allMaps) {
    const value = row.field + ' ' + wording.tagText(row.value);
    if (row.kind) {
        return value + ', carried by ' + wording.objectName(row.kind, row.index) + ' alone' + (allMaps && row.map ? ', in ' + row.map : '');
    }
    const words = value + ', ' + wording.countOf(row.count, 'sector') + others(row);
    return allMaps ? words + ', in ' + wording.countOf(row.maps, 'map') : words;
}

// A row of the table of matches: a sector's report line, or a wall or a
// sprite that carries the value searched, with its own point.
function resultRow(row) {
    if (row.kind && row.kind !== 'sector') {
        const at = row.hasCoOrds ? 'at ' + row.x + ', ' + row.y : 'no co-ords';
        return wording.objectName(row.kind, row.index) + ', in sector ' + row.sector + ', found by the ' + row.search + ' search: ' + at + '; lotag ' + row.lotag + ', hitag ' + row.hitag;
    }
    const where = row.hasCoOrds ? 'the first at ' + row.x + ', ' + row.y : 'no co-ords';
    return 'sector ' + row.sector + ', listed by the ' + row.search + ' search: ' + wording.countOf(row.wallCount, 'wall') + ', ' + where + '; lotag ' + row.lotag + ', hitag ' + row.hitag;
}

export { mapRow, tagRow, resultRow };
