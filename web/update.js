// The page's one update: update(state, message) gives the next state and
// the effects to start (effects.js runs them). Every user action and every
// completed read, run or timer is a message, { type, ... }; a completion
// carries the pick or show it belongs to, and one that a newer pick,
// reload or choice has overtaken changes nothing. Nothing here reads or
// writes the page, the files or the clock: what it needs of them comes in
// the message, and what it derives comes from the derived model (shown.js,
// mod.js), as the view's does.
//
// The messages, and who sends them:
// - page.js, from what the user does: picked (maps taken from the inputs,
//   a picker or a drop), reload, mode, typed, address (the fragment
//   changed), opened (the page started with its address), scope,
//   maps-only-found, maps-filter, tags-single, controls-toggled, pane,
//   zoomed, panned, fitted, zoom-matches, ratio, copy, download,
//   save-plan, failed;
// - view.js, from its components: chose-map (#maps), searched (a tag's row,
//   a suggestion), chose-line and walked (#report), chose-object
//   (#results, #links), chose-change (#changes), pointed (#report,
//   #results, the plan), clicked (the plan), sorted (a column's title),
//   resized (the plan's box), and again zoomed, panned, fitted;
// - effects.js, as what it started ends: started, failed, read (a slice of
//   maps read and indexed), listed (a folder listed again), show-read,
//   relisted and released (timers), copied.

import * as asking from './asked.js';
import * as changes from './changes.js';
import * as columns from './columns.js';
import * as exporting from './export.js';
import * as fragment from './fragment.js';
import * as results from './results.js';
import * as shownModel from './shown.js';
import * as mod from './mod.js';
import * as Plan from './plan.js';

// While maps are read, the list of maps and the tags of every map are
// shown again at most this often: each frame in between goes to reading.
const READING_REFRESH_MS = 250;

// How long the rest of a map shown anew waits: the compositor draws the
// first frame's pixels a while after the page is done with it, during
// which the page could already run its next tasks.
const BELOW_DELAY_MS = 80;

const CLEARED = { chosen: null, line: -1, pointed: null, view: { fitted: true } };

// The state with `patch`, and the effects.
function to(patch, ...effects) {
    return { patch, effects };
}

function timer(ms, message) {
    return { type: 'timer', ms, message };
}

// A map's bytes shown anew: its part below the first screen waits for the first frame's pixels.
function showAnew(state, patch) {
    const shownAnew = state.shownAnew + 1;
    return { patch: Object.assign(patch, { shownAnew }), effect: timer(BELOW_DELAY_MS, { type: 'released', at: shownAnew }) };
}

// The maps with what was read of those in `batch`.
function withReads(maps, batch) {
    const next = maps.slice();
    for (const { at, read } of batch) {
        next[at] = Object.assign({}, maps[at], { read });
    }
    return next;
}

// Takes a new set of maps ({ entries, skipped, folder }, files.js) and
// shows the first as soon as it is read; or, where a shared link asked
// for one of them by its path, that map with its sector picked (the link
// waits on, and no sector is picked, where none has that path). The
// same files or folder picked again, as where the browser gives no
// handle to read them again through, are compared with what was read
// before once all are read (#changes), and the map shown stays shown.
// `kept`: the files are those the browser kept in its input through a
// reload of the page.
function take(state, { picked, kept }) {
    const picks = state.picks + 1;
    const shows = state.shows + 1;
    const entries = picked.entries.map((entry) => Object.assign({}, entry, { read: null }));
    // A link shown once is done with.
    const asked = state.asked && !state.asked.shown ? state.asked : null;
    const located = asking.locate(asked, entries);
    const again = changes.samePick(state.maps, state.folder, picked);
    const shownPath = state.maps[state.shown] ? state.maps[state.shown].path : null;
    const keptAt = again && shownPath !== null ? entries.findIndex((entry) => entry.path === shownPath) : -1;
    const first = located >= 0 ? located : Math.max(keptAt, 0);
    const keepShown = located < 0 && keptAt >= 0;
    const effects = [{ type: 'read', pick: picks, entries, fresh: false }];
    // The new maps are listed at once, whatever was being read: only while
    // they are read is the list shown again at most four times a second.
    if (!state.relisting) {
        effects.push(timer(READING_REFRESH_MS, { type: 'relisted' }));
    }
    return to(Object.assign({
        picks,
        shows,
        maps: entries,
        listed: entries,
        relisting: true,
        folder: picked.folder,
        skipped: picked.skipped,
        reading: { kind: 'pick', done: 0, total: entries.length, first, shows, asked: located >= 0, before: again ? state.maps : null },
        shown: -1,
        shownBytes: null,
        // Files that the browser kept through a reload are said to be read again.
        readNote: kept ? 'kept' : '',
        changes: [],
        asked,
    }, keepShown ? { pointed: null } : CLEARED), ...effects);
}

// A slice of maps read, of the pick or reload under way.
function read(state, message) {
    const reading = state.reading;
    if (message.pick !== state.picks || !reading) {
        return null;
    }
    const done = reading.done + message.batch.length;
    if (reading.kind === 'reload') {
        const got = message.batch.find(({ at }) => at === reading.shownAt);
        const next = Object.assign({}, reading, { done, maps: withReads(reading.maps, message.batch), shownBytes: got ? { bytes: got.bytes } : reading.shownBytes });
        return done === reading.total ? reloaded(state, next, message.at) : to({ reading: next });
    }
    const maps = withReads(state.maps, message.batch);
    const patch = { maps, reading: Object.assign({}, reading, { done }) };
    const effects = [];
    const got = message.batch.find(({ at }) => at === reading.first);
    if (got && state.shows === reading.shows) {
        Object.assign(patch, { shown: reading.first, shownBytes: { bytes: got.bytes } });
        if (reading.asked && state.asked) {
            Object.assign(patch, { chosen: state.asked.object || null, line: -1, asked: Object.assign({}, state.asked, { shown: true }) });
        }
        effects.push(showAnew(state, patch).effect);
    }
    if (done === reading.total) {
        Object.assign(patch, { reading: null, lastRead: message.at, listed: maps, changes: reading.before ? changes.mapChanges(reading.before, maps) : [] });
    }
    return to(patch, ...effects);
}

// A reload's maps all read: they replace the maps listed. The map shown
// stays shown, as it is now where it has not been shown anew since the
// reload began, or else as it was read then (a choice meanwhile is kept);
// where it is gone, the map shown when the reload began, or else the first.
function reloaded(state, reading, at) {
    const maps = reading.maps;
    const name = state.maps[state.shown] ? state.maps[state.shown].name : null;
    const kept = name === null ? -1 : maps.findIndex((entry) => entry.name === name);
    const patch = {
        maps,
        listed: maps,
        skipped: reading.skipped,
        lastRead: at,
        reading: null,
        changes: changes.mapChanges(state.maps, maps),
    };
    const effects = [];
    if (kept >= 0 && (name !== reading.from.shownName || state.shownAnew !== reading.from.shownAnew)) {
        patch.shown = kept;
    } else {
        Object.assign(patch, { shown: reading.shownAt, shownBytes: reading.shownBytes }, kept >= 0 ? {} : CLEARED);
        effects.push(showAnew(state, patch).effect);
    }
    return to(patch, ...effects);
}

// Reads every map again from disk, where the browser gave a handle on
// it: the file as it is now; with the folder's handle, the maps added
// to it are taken and those removed dropped. A file from the plain
// chooser cannot be read again once it changed.
function reload(state) {
    const folder = state.folder && state.folder.handle ? state.folder : null;
    if (!state.maps.length) {
        return null;
    }
    if (!folder && !state.maps.every((entry) => entry.handle)) {
        return to({ readNote: 'chooser' });
    }
    const picks = state.picks + 1;
    const patch = { picks, readNote: '' };
    const from = { shownName: state.maps[state.shown] ? state.maps[state.shown].name : null, shownAnew: state.shownAnew };
    if (folder) {
        return to(patch, { type: 'list', pick: picks, folder, from });
    }
    return listed(Object.assign({}, state, patch), { pick: picks, picked: { entries: state.maps, skipped: state.skipped, folder: state.folder }, from }, patch);
}

// A reload's maps listed: each read again, and the bytes of the map shown
// (or else of the first) kept.
function listed(state, { pick, picked, from }, patch = {}) {
    if (pick !== state.picks) {
        return null;
    }
    const entries = picked.entries.map((entry) => Object.assign({}, entry, { read: null }));
    const shownAt = Math.max(entries.findIndex((entry) => entry.name === from.shownName), 0);
    return to(Object.assign(patch, {
        reading: { kind: 'reload', done: 0, total: entries.length, maps: entries, shownAt, shownBytes: null, skipped: picked.skipped, from },
    }), { type: 'read', pick, entries, fresh: true });
}

// Shows the map at `index`, its bytes read again from its file. The map
// shown, chosen again, is read no more, but it is the newer choice all
// the same: what another map chosen before it reads is dropped.
// `then` ({ sector, field, value }), where given, is the sector picked
// once it is shown (chooseSector).
function choseMap(state, { index, then }) {
    const entry = state.maps[index];
    if (!entry) {
        return null;
    }
    const shows = state.shows + 1;
    if (index === state.shown) {
        return to({ shows });
    }
    return to({ shows }, { type: 'show', show: shows, entry, then: then || null });
}

// A map chosen, read: shown, found by its name among the maps as they
// are now (a reload may have listed them anew meanwhile).
function showRead(state, { show, name, bytes, then }) {
    const index = state.maps.findIndex((entry) => entry.name === name);
    if (show !== state.shows || index < 0) {
        return null;
    }
    const patch = Object.assign({ shown: index, shownBytes: { bytes } }, CLEARED);
    const effect = showAnew(state, patch).effect;
    if (then && then.link) {
        // A link's object, chosen whether or not the search lists it (the page says where it does not).
        Object.assign(patch, { chosen: then.object, line: -1 });
    } else if (then) {
        const chosen = chooseSector(Object.assign({}, state, patch), then);
        Object.assign(patch, chosen ? chosen.patch : {});
    }
    return to(patch, effect);
}

// A sector of the shown map chosen outside its report (a linked sector, a
// change): picked where the search lists it; where it does not, the
// search for `value` in `field`, a tag it carries, lists it, and it is
// picked. The plan pans to it as for a report line.
function chooseSector(state, { sector, field, value }) {
    let next = state;
    let patch = {};
    let shown = shownModel.shownOf(next);
    if (!shown || !shownModel.shownLoaded(shown) || sector < 0 || sector >= shown.run.sectorCount) {
        return null;
    }
    if (!shown.found.has(sector)) {
        if (!field) {
            return null;
        }
        patch = searched(state, { field, value }).patch;
        next = Object.assign({}, state, patch);
        shown = shownModel.shownOf(next);
    }
    const point = state.pointed === null ? shownModel.anchorPoint(shown, sector) : null;
    const view = point ? Plan.revealed(state.view, shown.bounds, state.box, point[0], point[1]) : state.view;
    return to(Object.assign(patch, { chosen: shownModel.sectorObject(sector), line: results.firstLineOf(shown.lines, sector), view }));
}

// The field and value that list a changed sector: its new tag in a field
// that changed (or, for a sector added, either), the field the search
// runs first.
function listingOf(one, mode) {
    const order = mode === 'hitag' ? ['hitag', 'lotag'] : ['lotag', 'hitag'];
    if (one.change === 'changed') {
        const field = order.find((name) => one[name]);
        return { field, value: one[field][1] };
    }
    return { field: order[0], value: one[order[0]] };
}

// The address's fragment changed (a link pasted into the page's own
// address): its search, and where it names a map, that map shown with
// its sector chosen, at once where the maps picked hold it, or else once
// a pick does.
function address(state, { asked }) {
    const patch = {
        mode: asked.mode || state.mode,
        answers: { lotag: asked.lotag ?? state.answers.lotag, hitag: asked.hitag ?? state.answers.hitag },
    };
    if (asked.map === undefined) {
        return to(patch);
    }
    const link = { map: asked.map, object: asked.object || null, shown: false };
    const index = asking.locate(link, state.maps);
    if (index < 0) {
        return to(Object.assign(patch, { asked: link }));
    }
    Object.assign(patch, { asked: Object.assign(link, { shown: true }) });
    const then = { object: link.object, link: true };
    if (index === state.shown) {
        return to(Object.assign(patch, { chosen: then.object, line: -1, pointed: null }));
    }
    const shown = choseMap(Object.assign({}, state, patch), { index, then });
    return to(Object.assign(patch, shown.patch), ...shown.effects);
}

// A sector of #changes chosen: its map shown, with it picked.
function choseChange(state, { path, sector }) {
    const change = state.changes.find((one) => one.path === path);
    const one = change && change.sectors.find((each) => each.sector === sector && each.change !== 'removed');
    const index = state.maps.findIndex((entry) => entry.path === path);
    if (!one || index < 0) {
        return null;
    }
    const then = Object.assign({ sector }, listingOf(one, state.mode));
    return index === state.shown ? chooseSector(state, then) : choseMap(state, { index, then });
}

// While maps are read, the list shows them again.
function relisted(state) {
    if (!state.reading) {
        return to({ relisting: false });
    }
    return to(state.reading.kind === 'pick' ? { listed: state.maps } : {}, timer(READING_REFRESH_MS, { type: 'relisted' }));
}

// Puts a value in a field's answer and searches for it.
function searched(state, { field, value }) {
    const mode = state.mode === 'both' || state.mode === field ? state.mode : field;
    return to({ mode, answers: Object.assign({}, state.answers, { [field]: String(value) }) });
}

// A report line chosen (or none, -1): its sector is picked out, and the
// plan pans to it where it is out of view.
function choseLine(state, { line, focus }) {
    const shown = shownModel.shownOf(state);
    const focusCount = focus ? state.focus + 1 : state.focus;
    if (!shown || line < 0 || line >= shown.lines.length) {
        return to({ chosen: null, line: -1, focus: focusCount });
    }
    const sector = shownModel.sectorObject(shown.lines[line].sector);
    const point = state.pointed === null ? shownModel.pointOf(shown, sector) : null;
    const view = point ? Plan.revealed(state.view, shown.bounds, state.box, point[0], point[1]) : state.view;
    return to({ chosen: sector, line, view, focus: focusCount });
}

// An object chosen, of any kind ({ kind, index }: a row of the table of
// matches, an entry of the links, a mark on the plan): it is picked out,
// a sector with its first report line, and the plan pans to it where it
// is out of view.
function choseObject(state, { object }) {
    const shown = shownModel.shownOf(state);
    if (!shownModel.shownLoaded(shown)) {
        return null;
    }
    const sector = shownModel.sectorPicked(object);
    const line = sector === null ? -1 : results.firstLineOf(shown.lines, sector);
    const point = shownModel.pointOf(shown, object);
    const view = point ? Plan.revealed(state.view, shown.bounds, state.box, point[0], point[1]) : state.view;
    return to({ chosen: object, line, view });
}

// A key that moves through the report lines, from the line chosen (or
// the focused one, `from`), by `by` lines.
function walked(state, { from, by }) {
    const shown = shownModel.shownOf(state);
    if (!shown || !shown.lines.length) {
        return null;
    }
    const chosen = shownModel.lineOf(state, shown);
    const line = Math.min(Math.max((chosen >= 0 ? chosen : from) + by, 0), shown.lines.length - 1);
    return choseLine(state, { line, focus: true });
}

// A mark picks its object: a sector's leads to its first report line;
// where the plan has the screen to itself, it stays in view. A mark is
// a sector's number, or a target of any kind ({ kind, index }).
function clicked(state, { sector, target }) {
    const shown = shownModel.shownOf(state);
    const object = target || shownModel.sectorObject(sector);
    if (!object || !shownModel.shownLoaded(shown)) {
        return null;
    }
    if (object.kind !== 'sector') {
        return to({ chosen: object, line: -1 });
    }
    const line = results.firstLineOf(shown.lines, object.index);
    if (line < 0) {
        return null;
    }
    return to(state.pane === 'plan' ? { chosen: object, line } : { chosen: object, line, focus: state.focus + 1 });
}

// The plan's view changed by `next(view, bounds, box)`, where a map is shown.
function viewBy(state, next) {
    const shown = shownModel.shownOf(state);
    if (!shownModel.shownLoaded(shown)) {
        return null;
    }
    const view = next(state.view, shown.bounds, state.box, shown);
    return view === state.view ? null : to({ view });
}

// Zooms about a point of the plan: the one given (the wheel's), or else
// the chosen sector's ring where it is in view, or else the centre. A
// chosen sector stays in view.
function zoomed(state, { factor, x, y }) {
    return viewBy(state, (current, bounds, box, shown) => {
        const ring = shownModel.pointOf(shown, state.chosen);
        let px = x === undefined ? box.width / 2 : x;
        let py = y === undefined ? box.height / 2 : y;
        if (ring && x === undefined) {
            const at = Plan.transform(current, bounds, box);
            const rx = at.x0 + ring[0] * at.scale;
            const ry = at.y0 + ring[1] * at.scale;
            if (rx >= 0 && ry >= 0 && rx <= box.width && ry <= box.height) {
                px = rx;
                py = ry;
            }
        }
        const next = Plan.zoomed(current, bounds, box, factor, px, py);
        return ring ? Plan.revealed(next, bounds, box, ring[0], ring[1]) : next;
    });
}

// The view fitted to the found sectors' rings.
function zoomToMatches(state) {
    return viewBy(state, (current, bounds, box, shown) => (shown.marked.placed.length ? Plan.fittedTo(bounds, box, shownModel.matchPoints(shown)) : current));
}

// A column's title chosen: sorted by it, or the other way where it was already.
function sorted(state, { key, column }) {
    const sort = state[key];
    return to({ [key]: { column, descending: column === sort.column ? !sort.descending : false } });
}

// The rows of the table of matches, for the copy and download buttons.
function shownRows(state) {
    return shownModel.resultRows(state, shownModel.shownOf(state));
}

// Every map's rows are made by an effect: a map in which the searches
// find anything is read and run again for its rows (a mod's maps keep only
// their summaries).
function everyMap(state, how, name) {
    const input = shownModel.inputOf(state.mode, state.answers);
    return to({}, { type: 'export-all', how, name, maps: mod.exportMaps(state), values: mod.valuesOf(state), mode: state.mode, input });
}

function copy(state, { what, address }) {
    if (what === 'link') {
        const entry = state.maps[state.shown];
        const chosen = shownModel.chosenOf(state, shownModel.shownOf(state));
        return to({}, { type: 'copy', text: fragment.link(address, state.mode, state.answers, entry ? entry.path : null, chosen), what: 'link', rows: 0 });
    }
    if (what === 'all') {
        return everyMap(state, 'copy', null);
    }
    const rows = shownRows(state);
    return to({}, { type: 'copy', text: columns.asText(columns.RESULTS, rows), what: 'rows', rows: rows.length });
}

function download(state, { what }) {
    if (what === 'all') {
        return everyMap(state, 'download', state.folder ? exporting.fileName(state.folder.name, '-tagfind.csv') : 'tagfind.csv');
    }
    const entry = state.maps[state.shown];
    const name = exporting.fileName(entry ? entry.name.split('/').pop().replace(/\.map$/i, '') : 'tagfind', '-tagfind.csv');
    return to({}, { type: 'download', name, text: columns.asCsv(columns.RESULTS, shownRows(state)), mime: 'text/csv' });
}

// Save the plan: the plan's picture named after the map and the values
// searched for, e1m3-lotag-5.png, e1m3-lotag-5-hitag-2.png; nothing where
// no loaded map is shown.
function savePlan(state) {
    const shown = shownModel.shownOf(state);
    if (!shownModel.shownLoaded(shown)) {
        return null;
    }
    const values = mod.valuesOf(state);
    let suffix = '';
    for (const field of ['lotag', 'hitag']) {
        if (values[field]) {
            suffix += '-' + field + (values[field].hasValue ? '-' + values[field].value : '');
        }
    }
    const name = exporting.fileName(state.maps[state.shown].name.split('/').pop().replace(/\.map$/i, ''), suffix + '.png');
    return to({}, { type: 'save-plan', name });
}

const HANDLERS = {
    opened: (state, { asked }) =>
        to({
            mode: asked.mode || 'lotag',
            answers: { lotag: asked.lotag || '', hitag: asked.hitag || '' },
            // A shared link's map and object wait for the maps to be picked.
            asked: asked.map !== undefined ? { map: asked.map, object: asked.object || null, shown: false } : null,
        }, { type: 'start' }),
    started: (state, { core }) => to({ core, version: core.version }, { type: 'warm' }),
    failed: (state, { message }) => to({ failure: message }),
    picked: take,
    read,
    reload,
    listed: (state, message) => listed(state, message),
    'chose-map': choseMap,
    'show-read': showRead,
    relisted,
    released: (state, { at }) => (at === state.shownAnew && state.released !== at ? to({ released: at }) : null),
    mode: (state, { mode }) => to({ mode }),
    typed: (state, { field, value }) => to({ answers: Object.assign({}, state.answers, { [field]: value }) }),
    searched,
    address,
    'chose-line': choseLine,
    walked,
    pointed: (state, { sector, object }) => {
        const pointed = object === undefined ? shownModel.sectorObject(sector) : object;
        return shownModel.sameObject(pointed, state.pointed) ? null : to({ pointed });
    },
    clicked,
    'chose-object': choseObject,
    sorted,
    scope: (state, { scope }) => to({ scope }),
    'maps-only-found': (state, { on }) => to({ mapsOnlyFound: on }),
    'maps-filter': (state, { text }) => (text === state.mapsFilter ? null : to({ mapsFilter: text })),
    'chose-change': choseChange,
    'tags-single': (state, { on }) => to({ tagsSingle: on }),
    'controls-toggled': (state) => to({ controlsOpen: !state.controlsOpen }),
    pane: (state, { pane }) => to({ pane }),
    zoomed,
    panned: (state, { dx, dy }) => viewBy(state, (current, bounds, box) => Plan.panned(current, bounds, box, dx, dy)),
    fitted: () => to({ view: { fitted: true } }),
    'zoom-matches': zoomToMatches,
    resized: (state, { width, height, ratio }) => to({ box: { width, height, ratio } }),
    ratio: (state, { ratio }) => to({ box: Object.assign({}, state.box, { ratio }) }),
    copy,
    download,
    'save-plan': savePlan,
    copied: (state, { what, rows, done, stale }) => to({ copied: { what, rows, done, stale: stale || [] } }),
};

function update(state, message) {
    const handler = HANDLERS[message.type];
    if (!handler) {
        throw new Error('the page has no message ' + message.type);
    }
    const out = handler(state, message);
    if (!out) {
        return { state, effects: [] };
    }
    const next = Object.assign({}, state, out.patch);
    const effects = out.effects;
    if (next.mode !== state.mode || next.answers !== state.answers) {
        // The address follows the search at once: a reload takes it as it is when it starts.
        effects.push({ type: 'address', mode: next.mode, answers: next.answers });
        // A map shown anew shows the rest at once once the answers change.
        if (shownModel.inputOf(next.mode, next.answers) !== shownModel.inputOf(state.mode, state.answers)) {
            next.released = next.shownAnew;
        }
    }
    return { state: next, effects };
}

export { update };
