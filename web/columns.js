// The columns of the page's tables, each said once: its name (the header
// of copied text and CSV), its title on the page, its width, how a row
// gives its cell and how it sorts. The tables' headers, their cells, their
// sorting, the copied text and the CSV all come from these.

import * as wording from './wording.js';
import * as names from './names.js';

// `value(row)`: the cell's value, a number, a text or null (an empty cell,
// sorted after every other either way); `text(row)` what the page shows
// and `key(row)` what it sorts by, where they differ from the value;
// `width` in ch, room for the widest value and for the title with its
// sort mark, or a function of the rows shown that gives it.
function column(name, title, width, value, more) {
    return Object.freeze(Object.assign({ name, title, width, value, text: null, key: value, sorts: true, align: 'end' }, more));
}

// A row of the table of matches of every kind (matches.js): a sector's
// report line, a wall or a sprite that carries the value searched, with
// its kind and its index, and the map it is in for the mod's export. x
// and y are a sector's first wall's point, a wall's or a sprite's own;
// walls, a sector's count of them. The searches and the kinds sort in
// the order they are listed.
// A point's column: as wide as the longest number of the map's extent
// that its rows carry (`rows.extent`), or as an int32's.
function pointWidth(axis) {
    return (rows) => {
        const range = rows.extent ? rows.extent[axis] : [-2147483648, 0];
        return Math.max(String(range[0]).length, String(range[1]).length, 3) + 1;
    };
}

const RESULTS = Object.freeze([
    column('search', 'search', 7, (row) => row.search, { key: (row) => row.searchIndex, align: 'start' }),
    column('kind', 'kind', 6, (row) => row.kind, { key: (row) => row.kindIndex, align: 'start' }),
    column('index', 'index', 6, (row) => row.index),
    column('sector', 'sector', 7, (row) => row.sector),
    column('walls', 'walls', 6, (row) => row.wallCount),
    column('x', 'x', pointWidth('x'), (row) => (row.hasCoOrds ? row.x : null)),
    column('y', 'y', pointWidth('y'), (row) => (row.hasCoOrds ? row.y : null)),
    column('lotag', 'lotag', 7, (row) => row.lotag),
    column('hitag', 'hitag', 7, (row) => row.hitag),
]);
const MAP = column('map', 'map', 24, (row) => row.map, { align: 'start' });
const EXPORT_ALL = Object.freeze([MAP, ...RESULTS]);

// The widest text a column's rows give, in characters: for a column of names.
function widest(text, least) {
    return (rows) => rows.reduce((most, row) => Math.max(most, text(row).length), least);
}

// The same for a column of counts, grouped as the page writes them: the
// largest count's text, found without writing every row's (a mod's list
// shows 2,000 rows four times a second while it is read).
function widestCount(count, least) {
    return (rows) => {
        let most = 0;
        for (const row of rows) {
            const value = count(row);
            if (value !== null && value > most) {
                most = value;
            }
        }
        return Math.max(wording.grouped(most).length, least);
    };
}

// A row of the list of maps: { index, name, lotag, hitag, sectors,
// refusal }: the sectors each search found (null where it read no
// number), the sectors found in all (null where no search read one),
// or the words for a map refused. A map's name is shown whole, and with
// what would hide in it shown (names.js): its column is as wide as the
// longest. The searches' columns are those of the searches that run.
const shownName = (row) => names.shown(row.name);
const MAP_NAME = column('map', 'map', widest(shownName, 8), (row) => row.name, { text: shownName, align: 'start' });
const NO_NUMBER = '—';

function found(search) {
    return column(search, search, 7, (row) => (row.refusal ? null : row[search]), {
        text: (row) => (row.refusal ? '' : row[search] === null ? NO_NUMBER : wording.grouped(row[search])),
    });
}

const MAP_SECTORS = column('sectors', 'sectors', widest((row) => sectorsText(row), 7), (row) => (row.refusal ? null : row.sectors), {
    text: (row) => sectorsText(row),
});

function sectorsText(row) {
    return row.refusal || (row.sectors === null ? NO_NUMBER : wording.grouped(row.sectors));
}

function mapColumns(mode) {
    return Object.freeze([MAP_NAME, ...(mode === 'hitag' ? [] : [found('lotag')]), ...(mode === 'lotag' ? [] : [found('hitag')]), MAP_SECTORS]);
}

// The list of maps with the walls and the sprites each search found in
// all (`row.walls`, `row.sprites`: null where no search read a number), a
// column each where `shown` ({ walls, sprites, notes }) says some map has
// one, and the words for a sprite table read in part (`row.note`) where
// some map has them.
function kindMapColumns(mode, shown) {
    const more = [];
    for (const kind of ['walls', 'sprites']) {
        if (shown[kind]) {
            const text = (row) => (row.refusal ? '' : row[kind] === null ? NO_NUMBER : wording.grouped(row[kind]));
            const count = (row) => (row.refusal ? null : row[kind]);
            more.push(column(kind, kind, widestCount(count, 7), count, { text }));
        }
    }
    if (shown.notes) {
        more.push(column('note', 'note', widest((row) => row.note || '', 6), (row) => row.note, { align: 'start' }));
    }
    return Object.freeze([...mapColumns(mode), ...more]);
}

// A value in use in a field, with the objects of each kind that carry
// it: { field, value, count (sectors), walls, sprites, maps }.
function tagColumns(field, allMaps) {
    const value = (row) => wording.tagText(row.value);
    // `least`: room for the title with its sort mark, in the header's
    // smaller type (`sectors ▲` takes 7.4 of the rows' ch).
    const counted = (name, title, least) => {
        const text = (row) => wording.grouped(row[name]);
        return column(title, title, widestCount((row) => row[name], least), (row) => row[name], { text });
    };
    const columns = [column('value', field, widest(value, 7), (row) => row.value, { text: value, align: 'start' }), counted('count', 'sectors', 8), counted('walls', 'walls', 6), counted('sprites', 'sprites', 8)];
    if (allMaps) {
        columns.push(counted('maps', 'maps', 6));
    }
    return Object.freeze(columns);
}

// A value one object of a map carries: { field, value, kind, index,
// map (its name, in the all-maps scope) }.
function loneColumns(field, allMaps) {
    const value = (row) => wording.tagText(row.value);
    const object = (row) => wording.objectName(row.kind, row.index);
    const columns = [
        column('value', field, widest(value, 7), (row) => row.value, { text: value, align: 'start' }),
        column('object', 'object', widest(object, 8), object, { key: (row) => ['sector', 'wall', 'sprite'].indexOf(row.kind) * 65536 + row.index, align: 'start' }),
    ];
    if (allMaps) {
        const mapName = (row) => names.shown(row.map);
        columns.unshift(column('map', 'map', widest(mapName, 5), (row) => row.map, { text: mapName, align: 'start' }));
    }
    return Object.freeze(columns);
}

// Sorts `rows` by `sort` ({ column: name or null, descending }) over
// `columns`, in place; ties, and no column, keep the order they had.
function sortRows(rows, columns, sort) {
    const by = sort && sort.column !== null ? columns.find((one) => one.name === sort.column) : null;
    if (!by || !by.sorts) {
        return rows;
    }
    const sign = sort.descending ? -1 : 1;
    const keyed = rows.map((row, at) => ({ row, at, key: by.key(row) }));
    keyed.sort((a, b) => {
        if (a.key !== b.key) {
            if (a.key === null) {
                return 1;
            }
            if (b.key === null) {
                return -1;
            }
            return sign * (a.key < b.key ? -1 : 1);
        }
        return a.at - b.at;
    });
    for (let i = 0; i < rows.length; ++i) {
        rows[i] = keyed[i].row;
    }
    return rows;
}

function cellText(column, row) {
    if (column.text) {
        return column.text(row);
    }
    const value = column.value(row);
    return value === null ? '' : String(value);
}

// A field as text and as CSV take it: quoted where it holds the
// separator, a quote or a line end (a map's name may). A spreadsheet runs
// a cell that begins with =, +, -, @, a tab or a carriage return as a
// formula: such a text (a map named `=HYPERLINK(...).map`) begins with a
// quote mark inside its quotes, which the spreadsheet takes as "text",
// not as part of it. A number is written as it is: -5 stays a number.
const FORMULA = /^[=+\-@\t\r]/;

function field(value, separator) {
    if (value === null) {
        return '';
    }
    if (typeof value === 'number') {
        return String(value);
    }
    const text = String(value);
    if (FORMULA.test(text)) {
        return '"\'' + text.replace(/"/g, '""') + '"';
    }
    return text.includes(separator) || /["\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
}

function delimited(columns, rows, separator, end) {
    const lines = [columns.map((one) => one.name).join(separator)];
    for (const row of rows) {
        lines.push(columns.map((one) => field(one.value(row), separator)).join(separator));
    }
    return lines.join(end) + end;
}

// Tab-separated lines, as a spreadsheet takes them from the clipboard.
function asText(columns, rows) {
    return delimited(columns, rows, '\t', '\n');
}

// CSV with CR LF line ends.
function asCsv(columns, rows) {
    return delimited(columns, rows, ',', '\r\n');
}

export { RESULTS, EXPORT_ALL, mapColumns, kindMapColumns, tagColumns, loneColumns, sortRows, cellText, asText, asCsv };
