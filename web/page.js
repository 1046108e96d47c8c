// tagfind in the browser: starts the page and wires what the user does to
// the state. The search itself is the console tool's own run, compiled into
// tagfind-core.js (core.js); what the page shows is rendered from the state
// (render.js), once per frame.

import * as dom from './dom.js';
import * as store from './state.js';
import * as files from './files.js';
import * as maps from './maps.js';
import * as fragment from './fragment.js';
import * as exports from './export.js';
import * as columns from './columns.js';
import * as wording from './wording.js';
import * as results from './results.js';
import * as tags from './tags.js';
import * as core from './core.js';
import * as render from './render.js';
import * as Plan from './plan.js';

const { change } = store;
const byId = dom.byId;
const ui = {
    map: byId('map'),
    folder: byId('folder'),
    mode: byId('mode'),
    lotag: byId('lotag'),
    hitag: byId('hitag'),
    lotagField: byId('lotag-field'),
    hitagField: byId('hitag-field'),
    empty: byId('empty'),
    area: byId('results-area'),
    showReport: byId('show-report'),
    showPlan: byId('show-plan'),
    command: byId('command'),
    report: byId('report'),
    status: byId('status'),
    planView: byId('plan-view'),
    plan: byId('plan'),
    points: byId('plan-points'),
    pickedPoints: byId('plan-picked'),
    linkLines: byId('plan-links'),
    caption: byId('plan-caption'),
    planLegend: byId('plan-legend'),
    savePlan: byId('save-plan'),
    unplaced: byId('unplaced'),
    zoomIn: byId('zoom-in'),
    zoomOut: byId('zoom-out'),
    zoomReset: byId('zoom-reset'),
    results: byId('results'),
    resultsBox: byId('results-box'),
    matches: byId('matches'),
    version: byId('version'),
    mapsArea: byId('maps-area'),
    maps: byId('maps'),
    mapsBox: byId('maps-box'),
    mapsSummary: byId('maps-summary'),
    reload: byId('reload'),
    lastRead: byId('last-read'),
    copy: byId('copy'),
    csv: byId('csv'),
    copied: byId('copied'),
    tags: byId('tags'),
    lotags: byId('lotags'),
    hitags: byId('hitags'),
    lotagsBox: byId('lotags-box'),
    hitagsBox: byId('hitags-box'),
    freeLotag: byId('free-lotag'),
    freeHitag: byId('free-hitag'),
    freeLotagWords: byId('free-lotag-words'),
    freeHitagWords: byId('free-hitag-words'),
    tagsHint: byId('tags-hint'),
    tagsSingle: byId('tags-single'),
    controls: byId('controls'),
    controlsToggle: byId('controls-toggle'),
    scope: byId('scope'),
    scopeField: byId('scope-field'),
    readingLine: byId('reading-line'),
    progress: byId('progress'),
    progressText: byId('progress-text'),
    mapsTotal: byId('maps-total'),
    mapsOnlyFound: byId('maps-only-found'),
    copyAll: byId('copy-all'),
    csvAll: byId('csv-all'),
    copyLink: byId('copy-link'),
    changes: byId('changes'),
    zoomMatches: byId('zoom-matches'),
    linksArea: byId('links-area'),
    links: byId('links'),
    linksTitle: byId('links-title'),
};

function fail(error) {
    console.error(error);
    change({ failure: String((error && error.message) || error) });
}

function safely(handler) {
    return (...args) => {
        try {
            return handler(...args);
        } catch (error) {
            fail(error);
            return undefined;
        }
    };
}

const now = store.current;

// The view of the plan, as the last frame drew it.
function planView(update) {
    const state = now();
    const next = update(state.view, view.plan.bounds, state.box);
    if (next !== state.view) {
        change({ view: next });
    }
}

// The first wall's point of a sector's ring, or null where it has none in the plan.
function anchorPoint(shown, sector) {
    const anchor = shown && shown.marked && sector !== null && sector >= 0 && sector < shown.marked.anchorOf.length ? shown.marked.anchorOf[sector] : -1;
    return anchor < 0 ? null : view.plan.wallPoint(anchor);
}

// Zooms about a point of the plan: the one given (the wheel's), or else
// the chosen sector's ring where it is in view, or else the centre. A
// chosen sector stays in view.
function zoom(factor, x, y) {
    const ring = anchorPoint(view.shown(), now().chosen);
    planView((current, bounds, box) => {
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
function zoomToMatches() {
    const shown = view.shown();
    if (!shown || !shown.marked || !shown.marked.placed.length) {
        return;
    }
    const points = new Int32Array(2 * shown.marked.placed.length);
    shown.marked.placed.forEach((sector, k) => {
        const [x, y] = anchorPoint(shown, sector);
        points[2 * k] = x;
        points[2 * k + 1] = y;
    });
    planView((current, bounds, box) => Plan.fittedTo(bounds, box, points));
}

// A report line chosen (or none, -1): its sector is picked out, and the
// plan pans to it where it is out of view.
function chooseLine(index) {
    const shown = view.shown();
    if (!shown || index < 0 || index >= shown.lines.length) {
        change({ chosen: null, line: -1 });
        return;
    }
    const sector = shown.lines[index].sector;
    const state = now();
    const point = state.pointed === null ? anchorPoint(shown, sector) : null;
    const next = point ? Plan.revealed(state.view, view.plan.bounds, state.box, point[0], point[1]) : state.view;
    change({ chosen: sector, line: index, view: next });
}

function point(sector) {
    if (sector !== now().pointed) {
        change({ pointed: sector });
    }
}

// A column's title chosen: sorted by it, or the other way where it was already.
function sortBy(key) {
    return safely((name) => {
        const sort = now()[key];
        change({ [key]: { column: name, descending: name === sort.column ? !sort.descending : false } });
    });
}

const view = render.create(ui, {
    choseLine: safely(chooseLine),
    sorted: sortBy('sort'),
    sortedTags: sortBy('tagSort'),
    sortedMaps: sortBy('mapsSort'),
    plan: {
        // The box's size as laid out: drawn in the same frame.
        box: safely((width, height) => {
            change({ box: { width, height, ratio: window.devicePixelRatio || 1 } });
            store.flush();
        }),
        zoom: safely(zoom),
        pan: safely((dx, dy) => planView((current, bounds, box) => Plan.panned(current, bounds, box, dx, dy))),
        fit: () => change({ view: { fitted: true } }),
        // A wall's or a sprite's mark picks nothing yet.
        pointed: safely((target) => point(target && target.kind === 'sector' ? target.index : null)),
        restyled: () => store.schedule(),
        // A ring or a label picks its sector and leads to its first report
        // line; where the plan has the screen to itself, it stays in view.
        clicked: safely((target) => {
            if (target.kind !== 'sector') {
                return;
            }
            const sector = target.index;
            const shown = view.shown();
            const index = shown ? results.firstLineOf(shown.lines, sector) : -1;
            if (index >= 0) {
                change(now().pane === 'plan' ? { chosen: sector, line: index } : { chosen: sector, line: index, focus: now().focus + 1 });
            }
        }),
    },
});

// A screen's pixels per CSS pixel can change alone, as a window moves
// to another screen: the plan is drawn again as sharp as the new one allows.
function followRatio() {
    const ratio = window.devicePixelRatio || 1;
    matchMedia('(resolution: ' + ratio + 'dppx)').addEventListener('change', () => {
        change({ box: Object.assign({}, now().box, { ratio: window.devicePixelRatio || 1 }) });
        followRatio();
    }, { once: true });
}
followRatio();

// Puts a value in a field's answer and searches for it.
function searchFor(field, value) {
    const state = now();
    const mode = state.mode === 'both' || state.mode === field ? state.mode : field;
    change({ mode, answers: Object.assign({}, state.answers, { [field]: String(value) }) });
}

function setAnswer(field, value) {
    change({ answers: Object.assign({}, now().answers, { [field]: value }) });
}

// The table of matches as text, in its order, every row whatever is in view.
function tableRows() {
    const shown = view.shown();
    return shown && shown.run.status === 0 ? columns.sortRows(shown.lines.slice(), columns.RESULTS, now().sort) : [];
}

function copyTable() {
    const rows = tableRows();
    exports.copy(columns.asText(columns.RESULTS, rows)).then((copied) => {
        change({ copied: copied ? wording.copied(rows.length) : 'The browser did not allow copying.' });
    });
}

// Every report line of every map read, for the answers: the lines each
// map's index gives for the values the core compares.
function everyRow() {
    const state = now();
    const values = view.values(state);
    const rows = [];
    for (const entry of state.maps) {
        const index = entry.read && entry.read.index;
        if (index) {
            const { found } = index.answer(values);
            for (const field of tags.FIELDS) {
                for (const sector of found[field] || []) {
                    rows.push(Object.assign(index.line(field, sector), { map: entry.path }));
                }
            }
        }
    }
    return rows;
}

function copyAll() {
    const rows = everyRow();
    exports.copy(columns.asText(columns.EXPORT_ALL, rows)).then((copied) => {
        change({ copied: copied ? wording.copied(rows.length) : 'The browser did not allow copying.' });
    });
}

function downloadAll() {
    const folder = now().folder;
    exports.download(folder ? exports.fileName(folder.name, '-tagfind.csv') : 'tagfind.csv', columns.asCsv(columns.EXPORT_ALL, everyRow()), 'text/csv');
}

// The page's address with the search, the map shown and the sector chosen.
function copyLink() {
    const state = now();
    const entry = state.maps[state.shown];
    const shown = view.shown();
    const chosen = shown && shown.found.has(state.chosen) ? state.chosen : null;
    const link = fragment.link(location.href, state.mode, state.answers, entry ? entry.path : null, chosen);
    exports.copy(link).then((copied) => change({ copied: copied ? 'Copied a link to this search.' : 'The browser did not allow copying.' }));
}

function downloadCsv() {
    const shown = view.shown();
    const base = shown ? shown.entry.name.split('/').pop().replace(/\.map$/i, '') : 'tagfind';
    exports.download(exports.fileName(base, '-tagfind.csv'), columns.asCsv(columns.RESULTS, tableRows()), 'text/csv');
}

// The plan as it is drawn, as a PNG named after the map and the values
// searched for: e1m3-lotag-5.png, e1m3-lotag-5-hitag-2.png.
function savePlan() {
    const shown = view.shown();
    const picture = shown ? view.plan.picture() : null;
    if (!picture) {
        return;
    }
    const values = view.values(now());
    let suffix = '';
    for (const field of ['lotag', 'hitag']) {
        if (values[field]) {
            suffix += '-' + field + (values[field].hasValue ? '-' + values[field].value : '');
        }
    }
    const name = exports.fileName(shown.entry.name.split('/').pop().replace(/\.map$/i, ''), suffix + '.png');
    picture.toBlob(safely((blob) => exports.download(name, blob, 'image/png')), 'image/png');
}

const take = (picked) => maps.take(picked).catch(fail);

function hasFiles(event) {
    return event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
}

// A picker closed without a choice is no failure.
function pickerFailed(error) {
    if (!error || error.name !== 'AbortError') {
        fail(error);
    }
}

// Files picked through handles: the input still names what was picked, as its own chooser would.
function takeHandles(handles) {
    return Promise.all(handles.map((handle) => handle.getFile().catch(() => null))).then((got) => {
        const readable = got.filter(Boolean);
        if (readable.length) {
            try {
                const transfer = new DataTransfer();
                readable.forEach((file) => transfer.items.add(file));
                ui.map.files = transfer.files;
            } catch (error) {
                // The maps are taken all the same.
            }
        }
        return take({ entries: handles.map((handle, i) => ({ name: handle.name, path: handle.name, file: got[i], handle })), skipped: 0, folder: null });
    });
}

ui.map.addEventListener('change', () => {
    if (ui.map.files.length) {
        take(files.picked(ui.map.files));
    }
});
ui.folder.addEventListener('change', () => take(files.folderFiles(ui.folder.files)));
// Where the browser offers its file pickers, they are used in place of
// the inputs' own: they give handles, through which #reload reads the
// files again after an editor saved them. The inputs still show what was
// picked, and a script can still set their files.
ui.map.addEventListener('click', (event) => {
    if (typeof window.showOpenFilePicker !== 'function') {
        return;
    }
    event.preventDefault();
    window.showOpenFilePicker({ multiple: true }).then(takeHandles, pickerFailed).catch(fail);
});
ui.folder.addEventListener('click', (event) => {
    if (typeof window.showDirectoryPicker !== 'function') {
        return;
    }
    event.preventDefault();
    window.showDirectoryPicker().then((directory) => files.folderHandle(directory).then(take), pickerFailed).catch(fail);
});

// A file dropped anywhere is the map; the browser would otherwise open it in place of the page.
document.addEventListener('dragover', (event) => {
    if (hasFiles(event)) {
        event.preventDefault();
        document.body.classList.add('dropping');
    }
});
document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) {
        document.body.classList.remove('dropping');
    }
});
// Dropped files and folders. Handles, where the browser gives them, let
// #reload read the files again; they must be asked for while the drop is handled.
document.addEventListener('drop', (event) => {
    document.body.classList.remove('dropping');
    if (!hasFiles(event)) {
        return;
    }
    event.preventDefault();
    const items = [...event.dataTransfer.items].filter((item) => item.kind === 'file');
    const dropped = [...event.dataTransfer.files];
    try {
        // So that the file input names the maps, as if they had been picked there.
        ui.map.files = event.dataTransfer.files;
    } catch (error) {
        // A browser that does not let a script set it still has the maps.
    }
    const handles = items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : Promise.resolve(null)));
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    Promise.all(handles)
        .then((got) => files.dropped(dropped, entries, got))
        .then(take)
        .catch(fail);
});

const chooseMap = (event) => {
    const row = dom.closest(event, 'tr[data-index]', ui.maps);
    if (row && (event.type === 'click' || event.key === 'Enter' || event.key === ' ')) {
        maps.show(Number(row.dataset.index)).catch(fail);
        event.preventDefault();
    }
};
ui.maps.addEventListener('click', chooseMap);
ui.maps.addEventListener('keydown', chooseMap);
ui.reload.addEventListener('click', () => maps.reload().catch(fail));
ui.copy.addEventListener('click', safely(copyTable));
ui.csv.addEventListener('click', safely(downloadCsv));
ui.copyAll.addEventListener('click', safely(copyAll));
ui.csvAll.addEventListener('click', safely(downloadAll));
ui.copyLink.addEventListener('click', safely(copyLink));
ui.scope.addEventListener('change', () => change({ scope: ui.scope.value }));
ui.mapsOnlyFound.addEventListener('change', () => change({ mapsOnlyFound: ui.mapsOnlyFound.checked }));
ui.tagsSingle.addEventListener('change', () => change({ tagsSingle: ui.tagsSingle.checked }));
ui.controlsToggle.addEventListener('click', () => change({ controlsOpen: !now().controlsOpen }));
ui.zoomMatches.addEventListener('click', safely(zoomToMatches));
ui.savePlan.addEventListener('click', safely(savePlan));
ui.status.addEventListener('click', safely((event) => {
    const button = dom.closest(event, '[data-suggest]', ui.status);
    if (button) {
        searchFor(button.dataset.field, button.dataset.suggest);
    }
}));
for (const table of [ui.lotags, ui.hitags]) {
    const chooseTag = safely((event) => {
        const row = dom.closest(event, 'tr[data-field]', table);
        if (row && (event.type === 'click' || event.key === 'Enter' || event.key === ' ')) {
            searchFor(row.dataset.field, row.dataset.value);
            event.preventDefault();
        }
    });
    table.addEventListener('click', chooseTag);
    table.addEventListener('keydown', chooseTag);
}
ui.mode.addEventListener('change', () => change({ mode: ui.mode.value }));
for (const field of ['lotag', 'hitag']) {
    ui[field].addEventListener('input', () => setAnswer(field, ui[field].value));
}
window.addEventListener('hashchange', () => {
    const asked = fragment.parse(location.hash);
    const answers = now().answers;
    change({ mode: asked.mode || now().mode, answers: { lotag: asked.lotag ?? answers.lotag, hitag: asked.hitag ?? answers.hitag } });
});
ui.showReport.addEventListener('click', () => change({ pane: 'report' }));
ui.showPlan.addEventListener('click', () => change({ pane: 'plan' }));
ui.zoomIn.addEventListener('click', () => zoom(1.5));
ui.zoomOut.addEventListener('click', () => zoom(1 / 1.5));
ui.zoomReset.addEventListener('click', () => change({ view: { fitted: true } }));

// Pointing at a report line or a row of the table picks out its sector.
ui.report.addEventListener('mouseover', (event) => {
    const index = view.transcript.indexOf(event.target);
    const shown = view.shown();
    point(index >= 0 && shown ? shown.lines[index].sector : null);
});
ui.results.addEventListener('mouseover', (event) => {
    const row = dom.closest(event, 'tr[data-sector]', ui.results);
    point(row ? Number(row.dataset.sector) : null);
});
for (const area of [ui.report, ui.results]) {
    area.addEventListener('mouseleave', () => point(null));
}

// The page starts with the search its address holds; from then on the
// address follows the fields.
const asked = fragment.parse(location.hash);
change({
    mode: asked.mode || 'lotag',
    answers: { lotag: asked.lotag || '', hitag: asked.hitag || '' },
    // A shared link's map and sector wait for the maps to be picked.
    asked: asked.map !== undefined ? { map: asked.map, sector: asked.sector } : null,
});
store.watch((state, before) => {
    if ('mode' in before || 'answers' in before) {
        fragment.follow(state.mode, state.answers);
    }
});
store.setRender(safely(view.render));
core
    .start()
    .then((core) => {
        wording.check(core.names);
        view.setCore(core);
        maps.setCore(core);
        change({ core: 'ready', version: core.version });
        // The core's code compiled while the page is idle, before a map needs it.
        setTimeout(safely(() => core.warm()), 0);
        if (ui.map.files.length) {
            take(files.picked(ui.map.files));
        }
    })
    .catch((error) => fail('tagfind could not start: ' + ((error && error.message) || error)));
