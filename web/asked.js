// A shared link's map and sector (…&map=PATH&sector=N): which of the maps
// picked it names, and what the page says of it until it can show it.
// The map is found by its path inside the folder, exactly: a map of the
// same name elsewhere is another map, and the link's sector is never
// picked in it. Nothing here reads or writes the page.

// Where the link's map is among `entries` ({ path }), or -1.
function locate(asked, entries) {
    return asked ? entries.findIndex((entry) => entry.path === asked.map) : -1;
}

// How the link stands: 'waiting' for the maps to be picked, 'missing'
// where the maps picked lack its path, 'unlisted' where its map is shown
// and the search lists no such sector in it, or 'shown'.
function standing(asked, { picked, located, shownIsAsked, listed }) {
    if (!picked) {
        return 'waiting';
    }
    if (located < 0) {
        return 'missing';
    }
    if (shownIsAsked && asked.object !== undefined && !listed) {
        return 'unlisted';
    }
    return 'shown';
}

function what(asked) {
    return asked.map + (asked.object === undefined ? '' : ', ' + asked.object.kind + ' ' + asked.object.index);
}

// What the page says of the link, by how it stands ('' once it is shown).
function askedWords(asked, how) {
    switch (how) {
        case 'waiting':
            return 'This link shows ' + what(asked) + ': pick the folder it came from.';
        case 'missing':
            return 'The maps picked hold no ' + asked.map + ', which this link shows' + (asked.object === undefined ? '' : ' (' + asked.object.kind + ' ' + asked.object.index + ')') + ': pick the folder it came from. No sector is picked in another map.';
        case 'unlisted':
            return 'This link shows ' + asked.object.kind + ' ' + asked.object.index + ' of ' + asked.map + ', which this search does not list there.';
        default:
            return '';
    }
}

export { locate, standing, askedWords };
