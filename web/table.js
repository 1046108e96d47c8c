// A table in a scrolling box that makes rows only for those in view (and a
// few beyond): the full map's 2,048 matches cost the nodes of a screenful.
// Its header, its columns' widths, its cells and its sorting come from a
// column list (columns.js). Every row has the height of the header's first
// cell, set in the style sheet (the header may be taller, its row's own
// height), so the rows in view follow from the scroll position alone; two
// spacer rows, each one cell across every column, keep the scroll bar's
// length. The rows made carry aria-rowindex, the table aria-rowcount.
//
// The keyboard: the table is a grid and one stop of Tab. It keeps the
// focus itself and names the active row, or column head, with
// aria-activedescendant (navigation.js moves it), so that the rows made
// and dropped as the box scrolls never take the focus with them; the
// active row is scrolled into view as it moves, and Enter or Space
// chooses it (a head sorts by its column). Like the box's scroll, the
// active place is the table's own: where the keyboard is inside it, not
// what the page shows.

import * as dom from './dom.js';
import * as columnsOf from './columns.js';
import * as wording from './wording.js';
import * as navigation from './navigation.js';

const SPARE_ROWS = 4;

// Printed, a table shows every row, not only those its box would: while
// the page prints, each table makes them all, and its window of rows
// again after.
const tables = new Set();
let printing = false;

function setPrinting(on) {
    if (on !== printing) {
        printing = on;
        // Back on screen each box's height is read again: a browser need
        // not tell the size observer of a box it skips laying out (Firefox
        // does not, for one in a section off screen), which would keep the
        // printed height and every row.
        if (!on) {
            for (const table of tables) {
                table.measure(false);
            }
        }
        for (const table of tables) {
            table.renderRows(true);
        }
    }
}
addEventListener('beforeprint', () => setPrinting(true));
addEventListener('afterprint', () => setPrinting(false));
matchMedia('print').addEventListener('change', (event) => setPrinting(event.matches));

// `decorate(element, row, index)` sets a row's own attributes; `sorted(name)`
// is told when a column's title is chosen, `chose(row)` when a row is
// (clicked, or Enter or Space on it), `pointed(row)` when the pointer comes
// onto a row (null: off the table), each with the row as it was given to
// show(); `scrolled()` when the box is scrolled, or the active place
// moved, so that the next frame shows the rows then in view. `key(row)`
// names a row through new rows (the active row follows it), `label(row)`
// gives the name a screen reader reads for it, and `selected(row)`
// whether it is the one chosen (aria-selected). The table changes the
// page only when the frame's render calls it.
function VirtualTable(box, table, { decorate, sorted, chose, pointed, scrolled, key, label, selected }) {
    this.box = box;
    this.table = table;
    this.keyOf = key || null;
    this.label = label || null;
    this.selected = selected || null;
    this.scrolled = scrolled;
    // The active place ({ row, column }, navigation.js), null until the
    // table is entered; the key of its row; whether the next frame
    // scrolls it into view.
    this.active = null;
    this.activeKey = undefined;
    this.toActive = false;
    this.ids = (table.id || 'table') + '-';
    table.setAttribute('role', 'grid');
    table.tabIndex = 0;
    this.head = table.tHead || table.createTHead();
    this.body = table.tBodies[0] || table.createTBody();
    this.colgroup = dom.make('colgroup');
    table.prepend(this.colgroup);
    this.decorate = decorate;
    this.columns = [];
    this.columnsKey = null;
    this.cols = [];
    this.headers = [];
    this.rows = [];
    this.pool = [];
    this.rowHeight = 0;
    this.headerHeight = 0;
    this.window = [0, 0];
    this.scrollTop = 0;
    this.height = 0;
    this.top = this.spacer();
    this.bottom = this.spacer();
    // What each sort button and each row made stands for.
    this.sortOf = new WeakMap();
    this.rowOf = new WeakMap();
    box.addEventListener('scroll', () => {
        this.scrollTop = box.scrollTop;
        scrolled();
    });
    // The box's height follows the window's, and its rows' height the
    // style sheet's for the window's width: both taken again as they change.
    new ResizeObserver((entries) => this.resized(entries[entries.length - 1].contentRect.height)).observe(box);
    tables.add(this);
    this.sorted = sorted || null;
    this.chose = chose || null;
    if (sorted) {
        this.head.addEventListener('click', (event) => {
            const button = dom.closest(event, 'button.sort', this.head);
            if (button && this.sortOf.has(button)) {
                sorted(this.sortOf.get(button));
                // The keyboard goes on from the table, not from a button it may make anew.
                table.focus({ preventScroll: true });
            }
        });
    }
    const rowAt = (event) => {
        const element = dom.closest(event, 'tr', this.body);
        return element && this.rowOf.has(element) ? this.rowOf.get(element) : null;
    };
    // A row clicked is the active one, and chosen.
    this.body.addEventListener('click', (event) => {
        const element = dom.closest(event, 'tr[aria-rowindex]', this.body);
        if (element && this.rowOf.has(element)) {
            this.moveTo({ row: Number(element.getAttribute('aria-rowindex')) - 2, column: this.active ? this.active.column : 0 }, false);
            if (chose) {
                chose(this.rowOf.get(element));
                event.preventDefault();
            }
        }
    });
    table.addEventListener('keydown', (event) => this.keydown(event));
    // Entered: the active place where it is in view, or else the first row in view.
    table.addEventListener('focus', () => {
        this.measure(false);
        const view = this.view();
        if (!this.active || !navigation.inView(this.active.row, view)) {
            this.moveTo({ row: navigation.firstInView(view, this.rows.length), column: this.active ? this.active.column : 0 }, false);
        }
    });
    if (pointed) {
        table.addEventListener('mouseover', (event) => pointed(rowAt(event)));
        table.addEventListener('mouseleave', () => pointed(null));
    }
}

// The box's geometry as the keyboard's moves need it.
VirtualTable.prototype.view = function () {
    return { scrollTop: this.scrollTop, height: this.height, rowHeight: this.rowHeight, headerHeight: this.headerHeight };
};

VirtualTable.prototype.keydown = function (event) {
    // Keys of the table itself, not of a control inside it.
    if (event.target !== this.table || event.altKey || event.ctrlKey || event.metaKey) {
        return;
    }
    // The box as it is laid out now: the window may have been resized since the last frame.
    this.measure(false);
    const at = this.active || { row: navigation.firstInView(this.view(), this.rows.length), column: 0 };
    if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        if (at.row === navigation.HEADS) {
            const column = this.columns[at.column];
            if (this.sorted && column && column.sorts) {
                this.sorted(column.name);
            }
        } else if (this.chose && at.row < this.rows.length) {
            this.moveTo(at, false);
            this.chose(this.rows.at(at.row));
        }
        return;
    }
    const next = navigation.move(event.key, at, { count: this.rows.length, columns: this.headers.length, page: navigation.rowsInView(this.view()) });
    if (next) {
        event.preventDefault();
        this.moveTo(next, true);
    }
};

// Makes `at` the active place, shown in the next frame; `reveal` scrolls
// its row into view there.
VirtualTable.prototype.moveTo = function (at, reveal) {
    this.active = at;
    this.activeKey = at.row >= 0 && this.keyOf && at.row < this.rows.length ? this.keyOf(this.rows.at(at.row)) : undefined;
    this.toActive = this.toActive || reveal;
    if (this.scrolled) {
        this.scrolled();
    }
};

// The element of the active place where it is made: a row in the
// window, or a column head.
VirtualTable.prototype.activeElement = function () {
    if (!this.active) {
        return null;
    }
    if (this.active.row === navigation.HEADS) {
        return this.headers[this.active.column] || null;
    }
    const slot = this.active.row - this.window[0];
    return this.active.row < this.window[1] && slot >= 0 ? this.pool[slot].element : null;
};

// The active place marked on the rows made and named to assistive
// technology; a row scrolled out of the window is named by none.
VirtualTable.prototype.markActive = function () {
    const row = this.active ? this.active.row : null;
    for (let i = this.window[0]; i < this.window[1]; ++i) {
        dom.setClass(this.pool[i - this.window[0]].element, 'active', i === row);
    }
    this.headers.forEach((cell, k) => dom.setClass(cell, 'active', row === navigation.HEADS && k === this.active.column));
    const element = this.activeElement();
    dom.setAttr(this.table, 'aria-activedescendant', element ? element.id : null);
};

VirtualTable.prototype.spacer = function () {
    const row = dom.make('tr', { class: 'spacer', 'aria-hidden': 'true' });
    row.append(dom.make('td'));
    return row;
};

// The columns, their header and their widths: made anew only when they
// change. Each cell is of its column's class, `col-NAME`, for the style
// sheet to lay a row out by its columns' names.
VirtualTable.prototype.setColumns = function (columns) {
    const key = columns.map((column) => column.name + ':' + column.title).join(' ');
    if (key === this.columnsKey) {
        return;
    }
    this.columnsKey = key;
    this.columns = columns;
    // Rows of other columns are not these columns' (a list of lone values
    // in place of the values in use): the rows shown next set the widths.
    this.rows = [];
    this.cols = columns.map(() => dom.make('col'));
    this.colgroup.replaceChildren(...this.cols);
    this.setWidths();
    // The heads' buttons are reached through the table, not by Tab of their own.
    const cells = columns.map((column, k) => {
        const cell = dom.make('th', { scope: 'col', class: 'align-' + column.align + ' col-' + column.name, id: this.ids + 'head-' + k });
        if (column.sorts) {
            const button = dom.make('button', { type: 'button', class: 'sort', 'data-sort': column.name, title: wording.sortTitle(column.title), tabindex: -1 }, [column.title]);
            this.sortOf.set(button, column.name);
            cell.append(button);
        } else {
            cell.append(column.title);
        }
        return cell;
    });
    this.head.replaceChildren(dom.make('tr', {}, cells));
    this.headers = cells;
    // A spacer spans exactly the columns: a span past them would be
    // columns of their own, which a fixed layout shares the width with.
    for (const spacer of [this.top, this.bottom]) {
        spacer.firstChild.colSpan = columns.length;
    }
    for (const slot of this.pool) {
        slot.element.remove();
    }
    this.pool = [];
    this.window = [0, 0];
    this.columnsNew = true;
    if (this.active) {
        this.active = { row: this.active.row, column: Math.min(this.active.column, columns.length - 1) };
    }
};

// Each column room for its widest text and its cell's padding.
VirtualTable.prototype.setWidths = function () {
    this.columns.forEach((column, k) => {
        const width = typeof column.width === 'function' ? column.width(this.rows) : column.width;
        dom.setStyle(this.cols[k], 'width', 'calc(' + width + 'ch + var(--cell-room, 1.2rem))');
    });
};

// Read before the page changes anything, so that it forces no layout of its own.
// `unlaid`: the box was hidden or is new, so its top is in view, and it
// is read from the style sheet alone.
VirtualTable.prototype.measure = function (unlaid) {
    if (!this.headerHeight && this.head.rows.length) {
        // The style sheet gives the header's cells and the body's one height.
        this.readHeights();
        this.maxHeight = parseFloat(getComputedStyle(this.box).maxHeight) || 16 * this.rowHeight;
    }
    if (unlaid) {
        this.scrollTop = 0;
        this.height = this.maxHeight;
        // The box may still hold the scroll of what it showed before it
        // was hidden: the next rows shown put it at the top, as they are made.
        this.toTop = true;
        return;
    }
    this.scrollTop = this.box.scrollTop;
    this.height = this.box.clientHeight || this.maxHeight;
};

// A row's height, the header's first cell's; the header's own, where the
// style sheet gives its row more (a header of two lines over rows of one).
VirtualTable.prototype.readHeights = function () {
    const row = this.head.rows[0];
    this.rowHeight = parseFloat(getComputedStyle(row.cells[0]).height) || 28;
    this.headerHeight = Math.max(this.rowHeight, parseFloat(getComputedStyle(row).height) || 0);
};

VirtualTable.prototype.resized = function (height) {
    if (!height || !this.rowHeight || !this.head.rows.length) {
        return;
    }
    this.height = height;
    this.readHeights();
    // Told after the frame's layout and before its paint, as the page's
    // own size observer is: the rows follow in the same frame, with no
    // frame of too few rows between.
    this.renderRows(true);
};

// Shows `rows` in that order (an array, or a list that makes a row when
// asked, with `length` and `at(i)`), the ones in view made; `sort` ({ column,
// descending }) marks the sorted column's header. The same rows again
// make only those that came into view since, or, `redecorate`, decorate
// the rows made anew.
VirtualTable.prototype.show = function (rows, sort, redecorate) {
    if (rows === this.rows && sort === this.sort && !this.columnsNew) {
        this.renderRows(false);
        if (redecorate) {
            this.redecorate();
        }
        return;
    }
    this.rows = rows;
    this.sort = sort;
    this.columnsNew = false;
    if (this.active) {
        this.active = navigation.followed(this.active, rows, this.keyOf || ((row) => row), this.activeKey);
    }
    this.setWidths();
    dom.setAttr(this.table, 'aria-rowcount', rows.length + 1);
    this.headers.forEach((cell, k) => {
        const column = this.columns[k];
        dom.setAttr(cell, 'aria-sort', sort && column.sorts && column.name === sort.column ? (sort.descending ? 'descending' : 'ascending') : null);
    });
    this.renderRows(true);
    if (this.toTop) {
        this.toTop = false;
        this.box.scrollTop = 0;
    }
};

VirtualTable.prototype.renderRows = function (always) {
    if (!this.rowHeight) {
        this.measure(true);
    }
    // The active row moved by a key: the box scrolled to it, in this frame.
    if (this.toActive) {
        this.toActive = false;
        const scrollTop = this.active ? navigation.revealed(this.active.row, this.view()) : this.scrollTop;
        if (scrollTop !== this.scrollTop) {
            this.scrollTop = scrollTop;
            this.box.scrollTop = scrollTop;
        }
    }
    const count = this.rows.length;
    const top = Math.max(Math.floor((this.scrollTop - this.headerHeight) / this.rowHeight), 0);
    const bottom = Math.ceil((this.scrollTop + this.height) / this.rowHeight);
    const first = printing ? 0 : Math.min(Math.max(top - SPARE_ROWS, 0), count);
    const last = printing ? count : Math.min(bottom + SPARE_ROWS, count);
    if (!always && first >= this.window[0] && last <= this.window[1]) {
        this.markActive();
        return;
    }
    const made = [];
    for (let i = first; i < last; ++i) {
        const { element, texts } = this.rowAt(i - first);
        const row = this.rows.at(i);
        for (let k = 0; k < this.columns.length; ++k) {
            dom.setData(texts[k], columnsOf.cellText(this.columns[k], row));
        }
        // Striped by the row's place in the table, not among the rows made.
        dom.setClass(element, 'odd', i % 2 === 1);
        // The header row is row 1.
        dom.setAttr(element, 'aria-rowindex', i + 2);
        this.rowOf.set(element, row);
        this.dress(element, row, i);
        made.push(element);
    }
    // A style set to what it was would still be styled again.
    dom.setStyle(this.top, 'height', first * this.rowHeight + 'px');
    dom.setStyle(this.bottom, 'height', (count - last) * this.rowHeight + 'px');
    const parts = [];
    if (first > 0) {
        parts.push(this.top);
    }
    parts.push(...made);
    if (last < count) {
        parts.push(this.bottom);
    }
    // Only what changed is moved: rows kept in place keep their layout.
    const current = this.body.children;
    let same = current.length === parts.length;
    for (let k = 0; same && k < parts.length; ++k) {
        same = current[k] === parts[k];
    }
    if (!same) {
        this.body.replaceChildren(...parts);
    }
    this.window = [first, last];
    this.markActive();
};

// A row's attributes: its own (decorate), then the grid's.
VirtualTable.prototype.dress = function (element, row, index) {
    this.decorate(element, row, index);
    dom.setAttr(element, 'id', this.ids + 'row-' + index);
    if (this.label) {
        dom.setAttr(element, 'aria-label', this.label(row));
    }
    if (this.selected) {
        dom.setAttr(element, 'aria-selected', Boolean(this.selected(row)));
    }
};

// The row element made for a slot of the window, and its cells' text nodes.
VirtualTable.prototype.rowAt = function (slot) {
    while (this.pool.length <= slot) {
        const element = document.createElement('tr');
        const texts = [];
        for (const column of this.columns) {
            const cell = dom.make('td', { class: 'align-' + column.align + ' col-' + column.name });
            const text = document.createTextNode('');
            cell.append(text);
            element.append(cell);
            texts.push(text);
        }
        this.pool.push({ element, texts });
    }
    return this.pool[slot];
};

// Re-decorates the rows made (a new picked row), without filling their cells again.
VirtualTable.prototype.redecorate = function () {
    for (let i = this.window[0]; i < this.window[1]; ++i) {
        this.dress(this.pool[i - this.window[0]].element, this.rows.at(i), i);
    }
    this.markActive();
};

export { VirtualTable };
