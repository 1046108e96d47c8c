// The console pane, #report: its text is always the bytes the run printed,
// whole. Only the report lines near the view are spans of their own (class
// line, data-sector, data-search), which can be pointed at and walked with
// the keys; the rest stays plain text, a few text nodes however long the
// report, so that a run of 2,048 lines costs one text layout and no node per
// line. Every line is one row (the pane never wraps), so a line's row, found
// from the line ends before it, says where it lies without measuring it.
// Where each line and prompt lies in the bytes is the core's to say.
//
// The lines are one widget with one tab stop. It tells the page what the
// user does, each as the line's place among the report lines: a line
// focused (events.chose), a key that moves from it (events.walked), the
// pointer on a line's sector (events.pointed), a scroll (events.scrolled);
// the page's state says which line is chosen, and the transcript changes
// the page only when the frame's render calls it.

import * as dom from './dom.js';
import * as sorted from './sorted.js';

// Rows rendered as spans beyond each edge of the view, so that a scroll
// or an arrow key seldom needs a new window.
const SPARE_ROWS = 8;
const CHUNK_ROWS = 64;

function Transcript(pre, events) {
    this.pre = pre;
    this.events = events;
    this.decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    this.run = null;
    this.lines = [];
    this.text = '';
    // What each line's span shows, by span.
    this.spanLine = new WeakMap();
    // Per report line: its first and last character in the text, its row.
    this.starts = new Int32Array(0);
    this.ends = new Int32Array(0);
    this.rows = new Int32Array(0);
    // The blocks of rows: { element, text, key, near, start, end }.
    this.chunks = [];
    this.blocks = 0;
    this.window = [0, 0];
    this.spans = [];
    this.spanIndex = new Map();
    // The chosen line, as the last frame gave it.
    this.current = -1;
    this.spansHeld = false;
    this.picked = null;
    this.rowHeight = 0;
    this.padding = 0;
    this.scrollTop = 0;
    this.height = 0;
    pre.addEventListener('scroll', () => {
        this.scrollTop = pre.scrollTop;
        this.events.scrolled();
    });
    pre.addEventListener('keydown', (event) => this.onKey(event));
    pre.addEventListener('focusin', (event) => {
        const index = this.indexOf(event.target);
        if (index >= 0) {
            this.events.chose(index);
        }
    });
    pre.addEventListener('mouseover', (event) => {
        const index = this.indexOf(event.target);
        this.events.pointed(index >= 0 ? this.lines[index].sector : null);
    });
    pre.addEventListener('mouseleave', () => this.events.pointed(null));
    pre.addEventListener('click', (event) => {
        const index = this.indexOf(event.target);
        if (index >= 0) {
            event.target.focus();
        }
    });
}

// The pane's geometry, read once before the page changes anything, so
// that reading it forces no layout of its own.
// `unlaid`: the pane was hidden until now, so its top is in view and no
// more than the window's height of it.
Transcript.prototype.measure = function (unlaid) {
    if (!this.rowHeight) {
        const style = getComputedStyle(this.pre);
        this.rowHeight = parseFloat(style.lineHeight) || 20;
        this.padding = parseFloat(style.paddingTop) || 0;
    }
    if (unlaid) {
        this.scrollTop = 0;
        // The pane's most height, which the style sheet sets from the window's.
        if (this.heightFor !== window.innerHeight) {
            this.heightFor = window.innerHeight;
            this.maxHeight = parseFloat(getComputedStyle(this.pre).maxHeight) || window.innerHeight;
        }
        this.height = this.maxHeight;
        return;
    }
    this.scrollTop = this.pre.scrollTop;
    this.height = this.pre.clientHeight;
};

Transcript.prototype.lineCount = function () {
    return this.lines.length;
};

Transcript.prototype.indexOf = function (element) {
    const span = element instanceof Element ? element.closest('.line') : null;
    const line = span && this.pre.contains(span) ? this.spanLine.get(span) : undefined;
    return line === undefined ? -1 : line.index;
};

// Shows a run: its output, and its report lines (results.linesOf) with
// `current` the chosen one (-1 for none).
Transcript.prototype.show = function (run, lines, current) {
    this.run = run;
    this.lines = lines;
    const output = run.output;
    const text = this.decoder.decode(output);
    this.text = text;
    const count = lines.length;
    // Where each row begins: the text's start and every line end.
    const rowStarts = [0];
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) {
        rowStarts.push(at + 1);
    }
    // The row after a final line end holds nothing and is not drawn.
    if (rowStarts.length > 1 && rowStarts[rowStarts.length - 1] === text.length) {
        rowStarts.pop();
    }
    this.starts = new Int32Array(count);
    this.ends = new Int32Array(count);
    this.rows = new Int32Array(count);
    // A run with report lines printed prompts and lines only, all ASCII,
    // so a byte's place is its character's; a name in another script is
    // printed only by a refusal, which has no lines.
    const ascii = text.length === output.length;
    let row = 0;
    for (let i = 0; i < count; ++i) {
        const startByte = lines[i].start;
        const endByte = startByte + lines[i].length;
        const start = ascii ? startByte : this.decoder.decode(output.subarray(0, startByte)).length;
        const end = ascii ? endByte : this.decoder.decode(output.subarray(0, endByte)).length;
        while (row + 1 < rowStarts.length && rowStarts[row + 1] <= start) {
            ++row;
        }
        this.starts[i] = start;
        this.ends[i] = end;
        this.rows[i] = row;
    }
    // The rows in blocks of CHUNK_ROWS, each one text node but where it
    // holds spans; a block out of view is neither laid out nor painted,
    // and its size, known from its rows and its widest row, keeps the
    // scroll bars true.
    // The blocks are kept from run to run, and so is what they hold
    // where it is the same: a new block, or new text in one, would be
    // laid out again, in view or not.
    const blocks = Math.ceil(rowStarts.length / CHUNK_ROWS);
    while (this.chunks.length < blocks) {
        this.chunks.push({ element: dom.make('span', { class: 'rows' }), text: null, key: null, near: false, start: 0, end: 0 });
    }
    for (let k = 0; k < this.chunks.length; ++k) {
        const chunk = this.chunks[k];
        if (k >= blocks) {
            if (chunk.element.parentNode) {
                chunk.element.remove();
                chunk.text = null;
                chunk.key = null;
            }
            continue;
        }
        const first = k * CHUNK_ROWS;
        const last = Math.min(first + CHUNK_ROWS, rowStarts.length);
        // Each block as wide as its own widest row, so that a block whose
        // rows did not change keeps its box.
        let widest = 0;
        for (let r = first; r < last; ++r) {
            const rowEnd = r + 1 < rowStarts.length ? rowStarts[r + 1] - 1 : text.length;
            widest = Math.max(widest, rowEnd - rowStarts[r]);
        }
        dom.setStyle(chunk.element, 'height', (last - first) * this.rowHeight + 'px');
        dom.setStyle(chunk.element, 'minWidth', widest + 'ch');
        chunk.start = rowStarts[first];
        chunk.end = last < rowStarts.length ? rowStarts[last] : text.length;
        if (!chunk.element.parentNode) {
            // Blocks leave and come back at the end only.
            this.pre.append(chunk.element);
        }
    }
    if (this.pre.firstChild !== (this.chunks[0] ? this.chunks[0].element : null) || this.pre.childNodes.length !== blocks) {
        this.pre.replaceChildren(...this.chunks.slice(0, blocks).map((chunk) => chunk.element));
    }
    this.blocks = blocks;
    this.current = current >= 0 && current < count ? current : -1;
    this.render(true);
};

// The first line at or below a row.
Transcript.prototype.lineAtRow = function (row) {
    return sorted.lowerBound(this.rows, row);
};

Transcript.prototype.visibleRows = function () {
    const first = Math.floor((this.scrollTop - this.padding) / this.rowHeight);
    const last = Math.ceil((this.scrollTop + this.height - this.padding) / this.rowHeight);
    return [Math.max(first, 0), Math.max(last, 0)];
};

// Makes spans of the lines within the view and its spare rows, and of
// the current line wherever it is, so that it keeps the keyboard focus.
Transcript.prototype.render = function (always) {
    const count = this.lineCount();
    const [top, bottom] = this.visibleRows();
    const first = this.lineAtRow(top - SPARE_ROWS);
    const last = Math.min(this.lineAtRow(bottom + SPARE_ROWS + 1), count);
    const outside = this.current >= 0 && (this.current < first || this.current >= last);
    if (!always && first >= this.window[0] && last <= this.window[1] && (!outside || this.spanOf(this.current))) {
        return;
    }
    const indices = [];
    if ((outside || this.spansHeld) && this.current >= 0 && this.current < first) {
        indices.push(this.current);
    }
    for (let i = first; i < last && !this.spansHeld; ++i) {
        indices.push(i);
    }
    if ((outside || this.spansHeld) && this.current >= 0 && this.current >= first) {
        indices.push(this.current);
    }
    const hadFocus = this.pre.contains(document.activeElement) && document.activeElement !== this.pre;
    // The lines to render, by block.
    const byChunk = new Map();
    for (const i of indices) {
        const chunk = Math.floor(this.rows[i] / CHUNK_ROWS);
        if (!byChunk.has(chunk)) {
            byChunk.set(chunk, []);
        }
        byChunk.get(chunk).push(i);
    }
    this.spans = [];
    const keep = this.spanIndex;
    this.spanIndex = new Map();
    // The blocks in view and beside it are drawn whatever the browser
    // finds in view: a block left to find that for itself is laid out
    // twice when it first shows, once skipped and once drawn. The
    // others are left to it, which draws them as they scroll near.
    const nearFirst = Math.floor(Math.max(top - SPARE_ROWS, 0) / CHUNK_ROWS);
    const nearLast = Math.floor((bottom + SPARE_ROWS) / CHUNK_ROWS);
    for (let k = 0; k < this.blocks; ++k) {
        const chunk = this.chunks[k];
        const near = k >= nearFirst && k <= nearLast;
        if (chunk.near !== near) {
            chunk.near = near;
            chunk.element.classList.toggle('near', near);
        }
        const lines = byChunk.get(k) || [];
        // What the block shows: its text, and the lines in it that are spans.
        const text = this.text.slice(chunk.start, chunk.end);
        let key = '';
        for (const i of lines) {
            key += i + ':' + this.starts[i] + ':' + this.ends[i] + ':' + this.lines[i].sector + ':' + this.lines[i].search + ' ';
        }
        if (chunk.text === text && chunk.key === key) {
            for (const i of lines) {
                const span = keep.get(i);
                this.spans.push(span);
                this.spanIndex.set(i, span);
            }
            continue;
        }
        chunk.text = text;
        chunk.key = key;
        // The block's pieces: plain text, or a line's index for a span.
        const pieces = [];
        let at = chunk.start;
        for (const i of lines) {
            if (this.starts[i] > at) {
                pieces.push(this.text.slice(at, this.starts[i]));
            }
            pieces.push(i);
            at = this.ends[i];
        }
        if (at < chunk.end) {
            pieces.push(this.text.slice(at, chunk.end));
        }
        // The block's nodes are kept where the pieces are of the same
        // kinds, from its start and from its end, and written into: an
        // attribute that no rule reads changes nothing drawn, and a text
        // node kept keeps what the browser knows of its text. Only the
        // pieces between are made anew (a line more or less in view).
        const element = chunk.element;
        const nodes = Array.from(element.childNodes);
        const same = (piece, node) => (typeof piece === 'string' ? node.nodeType === Node.TEXT_NODE : this.spanLine.has(node));
        let head = 0;
        while (head < pieces.length && head < nodes.length && same(pieces[head], nodes[head])) {
            ++head;
        }
        let tail = 0;
        while (tail < pieces.length - head && tail < nodes.length - head && same(pieces[pieces.length - 1 - tail], nodes[nodes.length - 1 - tail])) {
            ++tail;
        }
        for (let n = head; n < nodes.length - tail; ++n) {
            nodes[n].remove();
        }
        const before = tail ? nodes[nodes.length - tail] : null;
        for (let n = 0; n < pieces.length; ++n) {
            const piece = pieces[n];
            let node = n < head ? nodes[n] : n >= pieces.length - tail ? nodes[nodes.length - (pieces.length - n)] : null;
            if (!node) {
                if (typeof piece === 'string') {
                    node = document.createTextNode(piece);
                } else {
                    node = dom.make('span', { class: 'line', tabindex: '-1' }, [this.text.slice(this.starts[piece], this.ends[piece])]);
                    this.spanLine.set(node, { index: -1 });
                }
                element.insertBefore(node, before);
            }
            if (typeof piece === 'string') {
                dom.setData(node, piece);
            } else {
                this.fillSpan(node, piece);
                this.spans.push(node);
                this.spanIndex.set(piece, node);
            }
        }
    }
    this.window = [first, last];
    dom.setAttr(this.pre, 'data-lines', count);
    this.updateTabStop();
    this.markPicked(this.picked, true);
    if (hadFocus && this.current >= 0) {
        const span = this.spanOf(this.current);
        if (span) {
            span.focus({ preventScroll: true });
        }
    }
};

// A report shown anew is drawn first as plain text, which looks the
// same; the spans that can be pointed at and walked follow when released.
Transcript.prototype.holdSpans = function (held) {
    if (this.spansHeld !== held) {
        this.spansHeld = held;
        if (!held && this.run) {
            this.render(true);
        }
    }
};

// A line's span: its text and hooks, each written where it differs.
Transcript.prototype.fillSpan = function (span, index) {
    const line = this.lines[index];
    this.spanLine.set(span, line);
    dom.setData(span.firstChild, this.text.slice(this.starts[index], this.ends[index]));
    dom.setAttr(span, 'data-sector', line.sector);
    dom.setAttr(span, 'data-search', line.search);
    dom.setAttr(span, 'data-index', index);
};

Transcript.prototype.spanOf = function (index) {
    return this.spanIndex.get(index) || null;
};

// One line is in the tab order: the current one, or else the first in view.
Transcript.prototype.updateTabStop = function () {
    let stop = this.current >= 0 ? this.spanOf(this.current) : null;
    if (!stop) {
        const [top] = this.visibleRows();
        stop = this.spanOf(Math.max(this.lineAtRow(top), this.window[0])) || this.spans[0] || null;
    }
    for (const span of this.spans) {
        dom.setProperty(span, 'tabIndex', span === stop ? 0 : -1);
    }
    // A pane with no line still scrolls where a long name does not fit; it is a tab stop then.
    dom.setProperty(this.pre, 'tabIndex', this.spans.length ? -1 : 0);
};

// The chosen line, as the page's state has it; `focus` moves the keyboard focus to it.
Transcript.prototype.choose = function (index, focus) {
    const current = index >= 0 && index < this.lineCount() ? index : -1;
    if (current !== this.current) {
        this.current = current;
        if (current >= 0) {
            this.reveal(current);
            if (!this.spanOf(current)) {
                this.render(true);
            }
        }
        this.updateTabStop();
    }
    if (focus && current >= 0) {
        this.focusLine(current);
    }
};

// Scrolls the line's row into the pane's view, by the numbers alone.
Transcript.prototype.reveal = function (index) {
    const top = this.padding + this.rows[index] * this.rowHeight;
    let scrollTop = this.scrollTop;
    if (top < scrollTop) {
        scrollTop = top - this.padding;
    } else if (top + this.rowHeight > scrollTop + this.height) {
        scrollTop = top + this.rowHeight + this.padding - this.height;
    }
    if (scrollTop !== this.scrollTop) {
        this.scrollTop = Math.max(scrollTop, 0);
        this.pre.scrollTop = this.scrollTop;
    }
};

// Moves the keyboard focus to a line, rendering it first where it is not yet a span.
Transcript.prototype.focusLine = function (index) {
    if (!this.run || index < 0 || index >= this.lineCount()) {
        return;
    }
    this.reveal(index);
    if (!this.spanOf(index)) {
        this.render(true);
    }
    this.updateTabStop();
    const span = this.spanOf(index);
    span.focus({ preventScroll: true });
    // The horizontal scroll, which the numbers do not track, is the browser's.
    if (span.offsetLeft < this.pre.scrollLeft) {
        this.pre.scrollLeft = 0;
    }
};

Transcript.prototype.onKey = function (event) {
    const index = this.indexOf(event.target);
    if (index < 0) {
        return;
    }
    const page = Math.max(Math.floor(this.height / this.rowHeight) - 1, 1);
    const moves = {
        ArrowDown: 1,
        ArrowUp: -1,
        PageDown: page,
        PageUp: -page,
        Home: -Infinity,
        End: Infinity,
    };
    if (event.key in moves) {
        this.events.walked(index, moves[event.key]);
        event.preventDefault();
    } else if (event.key === 'Escape') {
        event.target.blur();
        this.events.chose(-1);
    }
};

// What came into view since the last frame, as spans.
Transcript.prototype.frame = function () {
    if (this.run) {
        this.render(false);
    }
};

// Marks the spans of a sector as picked out, as the plan does its mark.
Transcript.prototype.markPicked = function (sector, always) {
    if (sector === this.picked && !always) {
        return;
    }
    this.picked = sector;
    for (const span of this.spans) {
        dom.setClass(span, 'picked', sector !== null && this.spanLine.get(span).sector === sector);
    }
};

export { Transcript };
