// The list of maps narrowed to the paths that hold a text: any part of
// the path, in any case, and in either of Unicode's forms of an accented
// letter (typed composed, stored decomposed). Nothing here reads or
// writes the page.

import * as wording from './wording.js';

// The form both sides are compared in.
function folded(text) {
    return text.normalize('NFC').toLowerCase();
}

// A test for paths, from the text typed: every path passes an empty one.
function matcher(typed) {
    const wanted = folded(typed);
    if (wanted === '') {
        return () => true;
    }
    return (path) => folded(path).includes(wanted);
}

// The rows whose path (`pathOf(row)`) holds the text typed, in their order.
function filtered(rows, typed, pathOf) {
    if (typed === '') {
        return rows;
    }
    const matches = matcher(typed);
    return rows.filter((row) => matches(pathOf(row)));
}

// What the list says of the filter: nothing where it lets every map through.
function filterWords(shown, total, typed) {
    if (typed === '') {
        return '';
    }
    if (shown === 0) {
        return 'No map’s path holds “' + typed + '”.';
    }
    return 'Showing ' + wording.grouped(shown) + ' of ' + wording.countOf(total, 'map') + ': the paths that hold “' + typed + '”.';
}

export { matcher, filtered, filterWords };
