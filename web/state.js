// The page's one state: everything it shows follows from this object, and
// every handler changes it through change(), which schedules the one render
// for the next frame. The render derives the DOM from the state; nothing is
// read back from the DOM or kept on its nodes.

const state = {
    // 'starting', 'ready', or the message of what stopped the page.
    core: 'starting',
    version: '',
    failure: null,

    // The search: the mode, and each field's answer as typed.
    mode: 'lotag',
    answers: { lotag: '', hitag: '' },

    // The maps picked, in the order listed: { name, path, file, handle,
    // read }, read being null until the map is read, then { load,
    // index, fingerprint } (index null for a map the core refused).
    maps: [],
    // Counts every change to the maps or what was read of them; and,
    // while they are read, how many of them are ({ done, total }).
    mapsRead: 0,
    reading: null,
    // The folder they came from ({ name, handle }, the handle null where
    // the browser gave none), and its other files, left out.
    folder: null,
    skipped: 0,
    // When the maps were last read, and what the page says of reading them again.
    lastRead: null,
    readNote: '',
    // Counts the picks and reloads: a read that a newer one has
    // overtaken is dropped.
    picks: 0,

    // The map shown: its place in `maps`, and its bytes as read ({ entry, bytes }).
    shown: -1,
    shownBytes: null,
    // Counts the maps chosen for showing, for the same reason.
    shows: 0,

    // The sector picked out: the one chosen (from a report line, the
    // table, the plan) with its report line, and the one pointed at.
    chosen: null,
    line: -1,
    pointed: null,
    // Counts the requests to move the keyboard focus to the chosen line.
    focus: 0,

    // The table of matches' order: by a column (its name), or the report's.
    sort: { column: null, descending: false },
    // The tags in use: of the shown map ('map') or of every map read
    // ('all'), their order, and whether only those that one sector carries.
    scope: 'map',
    tagSort: { column: null, descending: false },
    tagsSingle: false,
    // The list of maps' order, and whether it shows only those with a sector found.
    mapsSort: { column: null, descending: false },
    mapsOnlyFound: false,
    // What the last reading again found changed: [{ name, change, before, after }].
    changes: [],
    // A shared link's map and sector ({ map: path, sector }), shown once
    // the maps are picked; null when there is none or it was shown.
    asked: null,
    // On a narrow screen, whether the controls are open once a map is shown.
    controlsOpen: false,

    // The plan's view: fitted to the map, or a scale and a centre in
    // map units; and the size of its box in CSS pixels and the screen's
    // pixels per CSS pixel.
    view: { fitted: true },
    box: { width: 0, height: 0, ratio: 1 },

    // On a narrow screen, the pane shown: 'report' or 'plan'.
    pane: 'report',

    // What the page said of the last copy.
    copied: '',
};

let render = null;
let frame = 0;
const watchers = [];

function schedule() {
    if (!frame && render) {
        frame = requestAnimationFrame(() => {
            frame = 0;
            render(state);
        });
    }
}

// Changes the state; the page shows it in the next frame. Watchers (the
// address's fragment) follow at once.
function change(patch) {
    const before = {};
    for (const key of Object.keys(patch)) {
        before[key] = state[key];
        state[key] = patch[key];
    }
    for (const watcher of watchers) {
        watcher(state, before);
    }
    schedule();
}

// Renders now, where a frame's layout has just been done (a size observed).
function flush() {
    if (frame) {
        cancelAnimationFrame(frame);
        frame = 0;
    }
    if (render) {
        render(state);
    }
}

function setRender(fn) {
    render = fn;
    schedule();
}

function watch(fn) {
    watchers.push(fn);
}

// The state as it stands, for handlers that derive a change from it.
function current() {
    return state;
}

export { current, change, flush, setRender, watch, schedule };
