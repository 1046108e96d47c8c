// The names that a screen reader reads for the rows of the long tables,
// each row one line of words, as the table's cells say it: "e1m3.map, 4
// sectors", "hitag 18, 27 sectors and 2 walls, in 27 maps", "sector 3,
// listed by the lotag search: 4 walls, the first at 0, 64; lotag 5, hitag
// 2", "wall 12 of sector 3, found by the hitag search: at 0, 64; lotag 0,
// hitag 7". Nothing here reads or writes the page.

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
    const others = row.walls || row.sprites ? ' (and ' + wording.kindsCounted({ wall: row.walls, sprite: row.sprites }) + ')' : '';
    const words = row.name + ', ' + wording.countOf(row.sectors, 'sector') + others;
    if (mode !== 'both') {
        return words;
    }
    const each = ['lotag', 'hitag'].map((field) => field + ' ' + (row[field] === null ? 'no number' : wording.grouped(row[field])));
    return words + ' (' + each.join(', ') + ')';
}

// A value in use: { field, value, count (sectors), walls, sprites,
// maps }, maps where every map is counted; or a value one object of a map
// carries: { field, value, kind, index, map (in every map) }.
function tagRow(row, allMaps) {
    const value = row.field + ' ' + wording.tagText(row.value);
    if (row.kind !== undefined) {
        return value + ', carried by ' + wording.objectName(row.kind, row.index) + ' alone' + (allMaps && row.map !== undefined ? ' in ' + row.map : '');
    }
    const carried = row.walls || row.sprites ? wording.kindsCounted({ sector: row.count, wall: row.walls, sprite: row.sprites }) : wording.countOf(row.count, 'sector');
    const words = value + ', ' + carried;
    return allMaps ? words + ', in ' + wording.countOf(row.maps, 'map') : words;
}

// A row of the table of matches: a sector's report line, or a wall or a
// sprite that carries the value searched.
function resultRow(row) {
    if (row.kind !== undefined && row.kind !== 'sector') {
        const of = row.sector < 0 ? ' in no sector' : (row.kind === 'wall' ? ' of sector ' : ' in sector ') + row.sector;
        return wording.objectName(row.kind, row.index) + of + ', found by the ' + row.search + ' search: at ' + row.x + ', ' + row.y + '; lotag ' + row.lotag + ', hitag ' + row.hitag;
    }
    const where = row.hasCoOrds ? 'the first at ' + row.x + ', ' + row.y : 'no co-ords';
    return 'sector ' + row.sector + ', listed by the ' + row.search + ' search: ' + wording.countOf(row.wallCount, 'wall') + ', ' + where + '; lotag ' + row.lotag + ', hitag ' + row.hitag;
}

export { mapRow, tagRow, resultRow };
