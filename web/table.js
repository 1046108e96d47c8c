// A table in a scrolling box that makes rows only for those in view (and a
// few beyond): the full map's 2,048 matches cost the nodes of a screenful.
// Every row has the header row's height, set in the style sheet, so the rows in view
// follow from the scroll position alone; two spacer rows keep the scroll
// bar's length. The rows made carry aria-rowindex, the table aria-rowcount.
'use strict';

var tagfindPage = self.tagfindPage || (self.tagfindPage = {});

(function (page) {
    const SPARE_ROWS = 4;

    function setHeight(element, height) {
        if (element.heightShown !== height) {
            element.heightShown = height;
            element.style.height = height;
        }
    }

    // `fill(row, index, cells)` makes a <tr> of `columns` cells row `index`,
    // setting the cells' text nodes (`cells`) and the row's attributes. The
    // rows are kept and filled again as the view moves: only text changes.
    function VirtualTable(box, table, columns, fill) {
        this.box = box;
        this.table = table;
        this.body = table.tBodies[0];
        this.columns = columns;
        this.fill = fill;
        this.pool = [];
        this.count = 0;
        this.rowHeight = 0;
        this.headerHeight = 0;
        this.window = [0, 0];
        this.scrollTop = 0;
        this.height = 0;
        this.pending = 0;
        this.top = document.createElement('tr');
        this.bottom = document.createElement('tr');
        for (const spacer of [this.top, this.bottom]) {
            spacer.className = 'spacer';
            spacer.setAttribute('aria-hidden', 'true');
            const cell = document.createElement('td');
            cell.colSpan = 99;
            spacer.append(cell);
        }
        box.addEventListener('scroll', () => {
            this.scrollTop = box.scrollTop;
            if (!this.pending) {
                this.pending = requestAnimationFrame(() => {
                    this.pending = 0;
                    this.render(false);
                });
            }
        });
    }

    // Read before the page changes anything, so that it forces no layout of its own.
    // `unlaid`: the box was hidden or is new, so its top is in view, and it
    // is read from the style sheet alone.
    VirtualTable.prototype.measure = function (unlaid) {
        if (!this.headerHeight) {
            // The style sheet gives the header's cells and the body's one height.
            const cell = this.table.tHead.rows[0].cells[0];
            this.headerHeight = parseFloat(getComputedStyle(cell).height) || 28;
            this.rowHeight = this.headerHeight;
            this.maxHeight = parseFloat(getComputedStyle(this.box).maxHeight) || 16 * this.rowHeight;
        }
        if (unlaid) {
            this.scrollTop = 0;
            this.height = this.maxHeight;
            return;
        }
        this.scrollTop = this.box.scrollTop;
        this.height = this.box.clientHeight || this.maxHeight;
    };

    VirtualTable.prototype.show = function (count) {
        this.count = count;
        if (this.table.getAttribute('aria-rowcount') !== String(count + 1)) {
            this.table.setAttribute('aria-rowcount', String(count + 1));
        }
        this.render(true);
    };

    VirtualTable.prototype.render = function (always) {
        const top = Math.max(Math.floor((this.scrollTop - this.headerHeight) / this.rowHeight), 0);
        const bottom = Math.ceil((this.scrollTop + this.height) / this.rowHeight);
        const first = Math.max(top - SPARE_ROWS, 0);
        const last = Math.min(bottom + SPARE_ROWS, this.count);
        if (!always && first >= this.window[0] && last <= this.window[1]) {
            return;
        }
        const rows = [];
        for (let i = first; i < last; ++i) {
            const row = this.rowAt(i - first);
            this.fill(row, i, row.texts);
            // The header row is row 1.
            const index = String(i + 2);
            if (row.rowIndexShown !== index) {
                row.rowIndexShown = index;
                row.setAttribute('aria-rowindex', index);
            }
            rows.push(row);
        }
        // A style set to what it was would still be styled again.
        setHeight(this.top, first * this.rowHeight + 'px');
        setHeight(this.bottom, (this.count - last) * this.rowHeight + 'px');
        const parts = [];
        if (first > 0) {
            parts.push(this.top);
        }
        parts.push(...rows);
        if (last < this.count) {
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
    };

    VirtualTable.prototype.rowAt = function (slot) {
        while (this.pool.length <= slot) {
            const row = document.createElement('tr');
            row.texts = [];
            for (let k = 0; k < this.columns; ++k) {
                const cell = document.createElement('td');
                const text = document.createTextNode('');
                cell.append(text);
                row.append(cell);
                row.texts.push(text);
            }
            this.pool.push(row);
        }
        return this.pool[slot];
    };

    // Sets a text node's text where it differs.
    VirtualTable.setText = function (node, value) {
        const text = String(value);
        if (node.data !== text) {
            node.data = text;
        }
    };

    // Scrolls row `index` into the box's view.
    VirtualTable.prototype.reveal = function (index) {
        const top = this.headerHeight + index * this.rowHeight;
        let scrollTop = this.scrollTop;
        if (top < scrollTop + this.headerHeight) {
            scrollTop = top - this.headerHeight;
        } else if (top + this.rowHeight > scrollTop + this.height) {
            scrollTop = top + this.rowHeight - this.height;
        }
        if (scrollTop !== this.scrollTop) {
            this.scrollTop = Math.max(scrollTop, 0);
            this.box.scrollTop = this.scrollTop;
            this.render(false);
        }
    };

    page.VirtualTable = VirtualTable;
})(tagfindPage);
