// The page's one state: what the page shows follows from this object and
// from the model derived from it (shown.js, mod.js, in-use.js). It is never
// changed in place: update.js makes the next one from it and a message, so
// that an object of it that is the same holds the same, and what was
// derived from it is kept. Nothing in it is read back from the DOM.

function initial() {
    return {
        // The core once it has started (core.js), or null; the message of
        // what stopped the page, or null.
        core: null,
        version: '',
        failure: null,

        // The search: the mode, and each field's answer as it holds it.
        mode: 'lotag',
        answers: { lotag: '', hitag: '' },

        // The maps picked, in the order listed: { name, path, file, handle,
        // read }, read being null until the map is read, then { load,
        // index, fingerprint } (index null for a map the core refused).
        maps: [],
        // The maps as the list and the tags of every map show them: `maps`
        // itself, but while they are read, when it is `maps` as it was at
        // the last 'relisted' (four times a second).
        listed: [],
        // Whether a timer to list them again is pending.
        relisting: false,
        // While maps are read, { kind, done, total, ... }: for a pick, `first`
        // (the map to show once it is read, unless another is chosen before:
        // `shows` is the count when it began); for a reload, `maps` (the
        // maps as they are read again), the map shown when it began
        // (`from`, `shownAt`) and its bytes as read again (`shownBytes`).
        reading: null,
        // The folder they came from ({ name, handle }, the handle null where
        // the browser gave none), and its other files, left out.
        folder: null,
        skipped: 0,
        // When the maps were last read; 'chooser' where they cannot be read again.
        lastRead: null,
        readNote: '',
        // Counts the picks and reloads: a read that belongs to an older one is dropped.
        picks: 0,

        // The map shown: its place in `maps`, and its bytes as read ({ bytes }).
        shown: -1,
        shownBytes: null,
        // Counts the maps chosen for showing, for the same reason.
        shows: 0,
        // Counts the maps shown anew; `released` is the last of them whose
        // part below the first screen (the tables) is shown too.
        shownAnew: 0,
        released: 0,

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
        // The text the list of maps is narrowed to: the maps whose path holds it, in any case.
        mapsFilter: '',
        // What the last reading again (or picking the same maps again)
        // found changed: [{ name, path, change, before, after, sectors }]
        // (changes.js).
        changes: [],
        // A shared link's map and sector ({ map: path, sector, shown }):
        // waiting for the maps, and picked once a pick holds that path;
        // `shown` once it was, so that the page can say where the search
        // does not list that sector. null when there is none, or after
        // the next pick.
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

        // What the last copy did: null, or { what ('rows', 'link'), rows, done }.
        copied: null,
    };
}

export { initial };
