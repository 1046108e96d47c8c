// Finding in an ascending list, by halving: the page's lists of tag values,
// of sectors and of rows are kept sorted so that a value is found in a few
// steps however long they are.

// The first place in `list` (ascending) whose value is `value` or more;
// the list's length where there is none.
function lowerBound(list, value) {
    let low = 0;
    let high = list.length;
    while (low < high) {
        const middle = (low + high) >> 1;
        if (list[middle] < value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

export { lowerBound };
