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
    const words = row.name + ', ' + wording.countOf(row.sectors, 'sector');
    if (mode !== 'both') {
        return words;
    }
    const each = ['lotag', 'hitag'].map((field) => field + ' ' + (row[field] === null ? 'no number' : wording.grouped(row[field])));
    return words + ' (' + each.join(', ') + ')';
}

// A value in use: { field, value, count, maps }, maps where every map is counted.
function tagRow(row, allMaps) {
    const words = row.field + ' ' + wording.tagText(row.value) + ', ' + wording.countOf(row.count, 'sector');
    return allMaps ? words + ', in ' + wording.countOf(row.maps, 'map') : words;
}

// A report line of the table of matches.
function resultRow(row) {
    const where = row.hasCoOrds ? 'the first at ' + row.x + ', ' + row.y : 'no co-ords';
    return 'sector ' + row.sector + ', listed by the ' + row.search + ' search: ' + wording.countOf(row.wallCount, 'wall') + ', ' + where + '; lotag ' + row.lotag + ', hitag ' + row.hitag;
}

export { mapRow, tagRow, resultRow };
