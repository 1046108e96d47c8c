// Moving through a long table from the keyboard. The table keeps the
// keyboard focus on itself and names its active row (or column head) with
// aria-activedescendant, so that rows made and dropped as the box scrolls
// never take the focus with them; these functions say which row is active
// after a key and where the box scrolls so that it is in view. Nothing
// here reads or writes the page.
//
// A place is { row, column }: `row` a row's index among the rows shown,
// or HEADS for the row of column heads, where `column` names the head
// active (a head sorts by its column when chosen).

const HEADS = -1;

// The rows that a move by a page skips: one fewer than the box shows,
// so that the row at the edge stays in view, as a page of text keeps a line.
function pageStep(page) {
    return Math.max(page - 1, 1);
}

function clamp(value, least, most) {
    return Math.min(Math.max(value, least), most);
}

// The place after `key` from `at` among `count` rows of `columns` heads,
// the box showing `page` rows; null where the key does not move (it is
// then left to the browser: a key that scrolls sideways, Tab).
function move(key, at, { count, columns, page }) {
    const column = clamp(at.column, 0, Math.max(columns - 1, 0));
    if (at.row === HEADS) {
        switch (key) {
            case 'ArrowLeft':
                return { row: HEADS, column: clamp(column - 1, 0, columns - 1) };
            case 'ArrowRight':
                return { row: HEADS, column: clamp(column + 1, 0, columns - 1) };
            case 'Home':
                return { row: HEADS, column: 0 };
            case 'End':
                return { row: HEADS, column: Math.max(columns - 1, 0) };
            case 'ArrowDown':
            case 'PageDown':
                return count > 0 ? { row: 0, column } : { row: HEADS, column };
            case 'ArrowUp':
            case 'PageUp':
                return { row: HEADS, column };
            default:
                return null;
        }
    }
    if (count <= 0) {
        return key === 'ArrowUp' || key === 'Home' || key === 'PageUp' ? { row: HEADS, column } : null;
    }
    const row = clamp(at.row, 0, count - 1);
    switch (key) {
        case 'ArrowDown':
            return { row: Math.min(row + 1, count - 1), column };
        case 'ArrowUp':
            // Above the first row lie the column heads.
            return row === 0 && columns > 0 ? { row: HEADS, column } : { row: Math.max(row - 1, 0), column };
        case 'Home':
            return { row: 0, column };
        case 'End':
            return { row: count - 1, column };
        case 'PageDown':
            return { row: Math.min(row + pageStep(page), count - 1), column };
        case 'PageUp':
            return { row: Math.max(row - pageStep(page), 0), column };
        default:
            return null;
    }
}

// How many rows the box shows whole below its column heads.
function rowsInView({ height, rowHeight, headerHeight }) {
    return rowHeight > 0 ? Math.max(Math.floor((height - headerHeight) / rowHeight), 1) : 1;
}

// The first row wholly in view, below the heads that stay at the box's
// top: the row a table entered from the keyboard starts at, or HEADS
// where it has no rows.
function firstInView({ scrollTop, rowHeight }, count) {
    if (count <= 0) {
        return HEADS;
    }
    return rowHeight > 0 ? clamp(Math.ceil(scrollTop / rowHeight - 1e-6), 0, count - 1) : 0;
}

// Whether row `row` lies wholly in view.
function inView(row, { scrollTop, height, rowHeight, headerHeight }) {
    if (row === HEADS) {
        return true;
    }
    const top = headerHeight + row * rowHeight;
    return top >= scrollTop + headerHeight && top + rowHeight <= scrollTop + height;
}

// The box's scroll that shows row `row` whole below the heads, moving it
// as little as it can: the same where the row is in view.
function revealed(row, view) {
    if (row === HEADS || inView(row, view)) {
        return view.scrollTop;
    }
    const top = view.headerHeight + row * view.rowHeight;
    if (top < view.scrollTop + view.headerHeight) {
        return Math.max(top - view.headerHeight, 0);
    }
    return Math.max(top + view.rowHeight - view.height, 0);
}

// Where the active row went when the table shows new rows (sorted
// again, filtered, counted anew): the row of the same key, or else the
// same place, within the rows now shown. The rows are read by `at(i)`,
// so that a list that makes a row only when asked (matches.js) is one too.
function followed(at, rows, keyOf, key) {
    if (at.row === HEADS) {
        return at;
    }
    if (key !== undefined) {
        for (let found = 0; found < rows.length; ++found) {
            if (keyOf(rows.at(found)) === key) {
                return { row: found, column: at.column };
            }
        }
    }
    return rows.length ? { row: clamp(at.row, 0, rows.length - 1), column: at.column } : { row: HEADS, column: at.column };
}

export { HEADS, move, rowsInView, firstInView, inView, revealed, followed };
