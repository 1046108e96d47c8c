// The search in the address's fragment, #mode=both&lotag=1&hitag=5, so
// that a reload or a bookmark keeps it; it follows the fields as they
// change, whether a map is shown or not. A link to share adds the map
// shown and the object picked (map=PATH&sector=N, or wall=N, sprite=N):
// only that link, made on request, ever holds a map's name.

const MODES = ['lotag', 'hitag', 'both'];
const KINDS = ['sector', 'wall', 'sprite'];

// What a fragment asks for: { mode, lotag, hitag, map, object ({ kind,
// index }) }, each undefined where it says nothing (or nothing the page
// can take). An answer is taken as its field holds it, one line, its line
// ends dropped (as a text field drops them): the search is what the field shows.
function parse(hash) {
    const fields = new URLSearchParams(hash.replace(/^#/, ''));
    const asked = {};
    if (MODES.includes(fields.get('mode'))) {
        asked.mode = fields.get('mode');
    }
    for (const field of ['lotag', 'hitag']) {
        if (fields.has(field)) {
            asked[field] = fields.get(field).replace(/[\r\n]/g, '');
        }
    }
    if (fields.has('map')) {
        asked.map = fields.get('map');
    }
    const kind = KINDS.find((name) => /^\d{1,4}$/.test(fields.get(name) || ''));
    if (kind) {
        asked.object = { kind, index: Number(fields.get(kind)) };
    }
    return asked;
}

// The search's fragment: the mode and the answers of the searches it runs.
function searchFields(mode, answers) {
    const fields = new URLSearchParams({ mode });
    if (mode !== 'hitag') {
        fields.set('lotag', answers.lotag);
    }
    if (mode !== 'lotag') {
        fields.set('hitag', answers.hitag);
    }
    return fields;
}

function of(mode, answers) {
    return '#' + searchFields(mode, answers).toString();
}

// The address to share: the page's own, with the search, the map and
// the picked object ({ kind, index }, or null).
function link(base, mode, answers, mapPath, object) {
    const fields = searchFields(mode, answers);
    if (mapPath !== null) {
        fields.set('map', mapPath);
    }
    if (object !== null) {
        fields.set(object.kind, String(object.index));
    }
    return base.replace(/#.*$/, '') + '#' + fields.toString();
}

// Writes the search's fragment where it differs: at once, since a reload
// takes the address as it is when it starts (a write as the page is
// left comes too late), and a write costs a tenth of a millisecond.
function follow(mode, answers) {
    const fragment = of(mode, answers);
    if (location.hash !== fragment) {
        history.replaceState(null, '', fragment);
    }
}

export { parse, link, follow };
