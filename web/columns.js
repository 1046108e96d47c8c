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

// A report line of the table of matches: { search, searchIndex, sector,
// wallCount, hasCoOrds, x, y, lotag, hitag }, and the map it is in for
// the mod's export. The searches sort in the order they run.
const RESULTS = Object.freeze([
    column('search', 'search', 7, (row) => row.search, { key: (row) => row.searchIndex, align: 'start' }),
    column('sector', 'sector', 7, (row) => row.sector),
    column('walls', 'walls', 7, (row) => row.wallCount),
    column('x', 'first wall x', 12, (row) => (row.hasCoOrds ? row.x : null)),
    column('y', 'first wall y', 12, (row) => (row.hasCoOrds ? row.y : null)),
    column('lotag', 'lotag', 7, (row) => row.lotag),
    column('hitag', 'hitag', 7, (row) => row.hitag),
]);

const MAP = column('map', 'map', 24, (row) => row.map, { align: 'start' });
const EXPORT_ALL = Object.freeze([MAP, ...RESULTS]);

// The widest text a column's rows give, in characters: for a column of names.
function widest(text, least) {
    return (rows) => rows.reduce((most, row) => Math.max(most, text(row).length), least);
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

// A value in use in a field: { field, value, count, maps }.
function tagColumns(field, allMaps) {
    const value = (row) => wording.tagText(row.value);
    const count = (row) => wording.grouped(row.count);
    const columns = [
        column('value', field, widest(value, 7), (row) => row.value, { text: value, align: 'start' }),
        column('sectors', 'sectors', widest(count, 9), (row) => row.count, { text: count }),
    ];
    if (allMaps) {
        const maps = (row) => wording.grouped(row.maps);
        columns.push(column('maps', 'maps', widest(maps, 6), (row) => row.maps, { text: maps }));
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

export { RESULTS, EXPORT_ALL, mapColumns, tagColumns, sortRows, cellText, asText, asCsv };
