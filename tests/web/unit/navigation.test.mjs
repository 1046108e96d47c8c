// The keyboard's moves through a long table, and the scroll that keeps
// the active row in view below the column heads that stay at the top.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { HEADS, move, rowsInView, firstInView, inView, revealed, followed } from '../../../web/navigation.js';

const table = { count: 240, columns: 4, page: 10 };

test('a key moves the active row within the rows, and above the first to the heads', () => {
    // [key, from, to]: rows as { row, column }, null where the key does not move.
    const cases = [
        ['ArrowDown', 0, 1],
        ['ArrowDown', 239, 239],
        ['ArrowUp', 5, 4],
        ['ArrowUp', 0, HEADS],
        ['Home', 117, 0],
        ['End', 3, 239],
        // A page is the rows in view less one, so the edge row stays in view.
        ['PageDown', 0, 9],
        ['PageDown', 235, 239],
        ['PageUp', 20, 11],
        ['PageUp', 4, 0],
        ['ArrowLeft', 7, null],
        ['Tab', 7, null],
        ['a', 7, null],
        // A row past the end (the rows became fewer) moves from the last.
        ['ArrowUp', 400, 238],
    ];
    for (const [key, from, to] of cases) {
        const got = move(key, { row: from, column: 2 }, table);
        assert.deepEqual(got, to === null ? null : { row: to, column: 2 }, `${key} from row ${from}`);
    }
});

test('among the heads the arrows choose a column, and down returns to the first row', () => {
    const cases = [
        ['ArrowRight', 1, { row: HEADS, column: 2 }],
        ['ArrowRight', 3, { row: HEADS, column: 3 }],
        ['ArrowLeft', 0, { row: HEADS, column: 0 }],
        ['ArrowLeft', 3, { row: HEADS, column: 2 }],
        ['Home', 2, { row: HEADS, column: 0 }],
        ['End', 0, { row: HEADS, column: 3 }],
        ['ArrowDown', 2, { row: 0, column: 2 }],
        ['PageDown', 2, { row: 0, column: 2 }],
        ['ArrowUp', 2, { row: HEADS, column: 2 }],
        ['Enter', 2, null],
    ];
    for (const [key, column, to] of cases) {
        assert.deepEqual(move(key, { row: HEADS, column }, table), to, `${key} from head ${column}`);
    }
    // A table without rows keeps its heads.
    assert.deepEqual(move('ArrowDown', { row: HEADS, column: 1 }, { count: 0, columns: 4, page: 10 }), { row: HEADS, column: 1 });
    assert.deepEqual(move('Home', { row: 0, column: 1 }, { count: 0, columns: 4, page: 10 }), { row: HEADS, column: 1 });
});

// A box 200 px high, heads 28 px, rows 28 px: 6 rows wholly below the heads.
const box = (scrollTop) => ({ scrollTop, height: 200, rowHeight: 28, headerHeight: 28 });

test('the rows in view and the first of them, below the heads', () => {
    assert.equal(rowsInView(box(0)), 6);
    assert.equal(rowsInView({ height: 20, rowHeight: 28, headerHeight: 28 }), 1);
    assert.equal(firstInView(box(0), 240), 0);
    // Scrolled by half a row: the first row is cut, the second is the first whole one.
    assert.equal(firstInView(box(14), 240), 1);
    assert.equal(firstInView(box(28 * 50), 240), 50);
    assert.equal(firstInView(box(28 * 500), 240), 239);
    assert.equal(firstInView(box(0), 0), HEADS);
});

test('the box scrolls as little as shows the active row whole', () => {
    // [scrollTop, row, scrollTop after]
    const cases = [
        [0, 0, 0],
        [0, 5, 0],
        // Row 6 ends at 28 + 7 × 28 = 224, past the box's 200: scrolled by 24.
        [0, 6, 24],
        [0, 239, 28 + 240 * 28 - 200],
        // Above the view: its top just below the heads.
        [28 * 100, 40, 28 * 40],
        [28 * 100, 99, 28 * 99],
        [28 * 100, 100, 28 * 100],
        [28 * 100, HEADS, 28 * 100],
    ];
    for (const [scrollTop, row, after] of cases) {
        const got = revealed(row, box(scrollTop));
        assert.equal(got, after, `row ${row} from ${scrollTop}`);
        assert.ok(inView(row, box(got)), `row ${row} not in view after the scroll to ${got}`);
    }
});

test('new rows keep the active row by its key, or its place', () => {
    const rows = ['b', 'c', 'a'].map((name) => ({ name }));
    const keyOf = (row) => row.name;
    assert.deepEqual(followed({ row: 0, column: 1 }, rows, keyOf, 'a'), { row: 2, column: 1 });
    assert.deepEqual(followed({ row: 1, column: 1 }, rows, keyOf, 'gone'), { row: 1, column: 1 });
    assert.deepEqual(followed({ row: 9, column: 1 }, rows, keyOf, 'gone'), { row: 2, column: 1 });
    assert.deepEqual(followed({ row: 1, column: 1 }, [], keyOf, 'a'), { row: HEADS, column: 1 });
    assert.deepEqual(followed({ row: HEADS, column: 3 }, rows, keyOf, undefined), { row: HEADS, column: 3 });
});
