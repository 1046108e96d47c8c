// tagfind in the browser: starts the page and turns what the user does to
// its controls into messages. The search itself is the console tool's own
// run, compiled into tagfind-core.js (core.js); update.js makes each next
// state, effects.js starts what it asks for, and view.js renders the page
// from the state once per frame (store.js runs the three).

import * as dom from './dom.js';
import * as files from './files.js';
import * as fragment from './fragment.js';
import { initial } from './state.js';
import { createStore } from './store.js';
import { update } from './update.js';
import { createEffects, errorText } from './effects.js';
import * as view from './view.js';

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
    freeAny: byId('free-any'),
    freeAnyWords: byId('free-any-words'),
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
    mapsFilter: byId('maps-filter'),
    mapsFiltered: byId('maps-filtered'),
    asked: byId('asked'),
    copyAll: byId('copy-all'),
    csvAll: byId('csv-all'),
    copyLink: byId('copy-link'),
    changes: byId('changes'),
    zoomMatches: byId('zoom-matches'),
    linksArea: byId('links-area'),
    links: byId('links'),
    linksTitle: byId('links-title'),
};

// Messages go through send(): one that fails in update stops the page
// with what went wrong, as any failure does.
function send(message) {
    try {
        store.dispatch(message);
    } catch (error) {
        console.error(error);
        store.dispatch({ type: 'failed', message: errorText(error) });
    }
}

const run = createEffects({
    dispatch: send,
    state: () => store.state(),
    // Save the plan's picture, from the plan the view drew.
    planPicture: () => shown.planPicture(),
    // Maps picked before the core started are taken once it has.
    // Firefox keeps a file input's files through a reload: they are read
    // again, as they are now on disk, and the page says so.
    started: () => {
        if (store.state().maps.length) {
            return;
        }
        if (ui.map.files.length) {
            send({ type: 'picked', picked: files.picked(ui.map.files), kept: true });
        } else if (ui.folder.files.length) {
            send({ type: 'picked', picked: files.folderFiles(ui.folder.files), kept: true });
        }
    },
});
let shown = null;
const store = createStore(initial(), {
    update,
    run,
    render: (state) => {
        try {
            shown.render(state);
        } catch (error) {
            console.error(error);
            // Rendered again once the failure is in the state, with its words.
            if (!state.failure) {
                send({ type: 'failed', message: errorText(error) });
            }
        }
    },
});
shown = view.create(ui, { send, schedule: store.schedule, renderNow: store.renderNow });

const fail = (error) => send({ type: 'failed', message: errorText(error) });
const take = (picked) => send({ type: 'picked', picked });

// A screen's pixels per CSS pixel can change alone, as a window moves
// to another screen: the plan is drawn again as sharp as the new one allows.
function followRatio() {
    const ratio = window.devicePixelRatio || 1;
    matchMedia('(resolution: ' + ratio + 'dppx)').addEventListener('change', () => {
        send({ type: 'ratio', ratio: window.devicePixelRatio || 1 });
        followRatio();
    }, { once: true });
}
followRatio();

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
        take({ entries: handles.map((handle, i) => ({ name: handle.name, path: handle.name, file: got[i], handle })), skipped: 0, folder: null });
    });
}

// Each pick empties the other input, so that the one that holds files
// is the last pick, which a reload that keeps them (Firefox) reads again.
ui.map.addEventListener('change', () => {
    if (ui.map.files.length) {
        ui.folder.value = '';
        take(files.picked(ui.map.files));
    }
});
ui.folder.addEventListener('change', () => {
    ui.map.value = '';
    take(files.folderFiles(ui.folder.files));
});
// Where the browser offers its file pickers, they are used in place of
// the inputs' own: they give handles, through which #reload reads the
// files again after an editor saved them. The inputs still show what was
// picked, and a script can still set their files.
// Where the input's own chooser is used, picking the same files or folder
// again compares them with what was read before; but a browser tells of
// no change where the choice is what the input holds. So the input is
// emptied as its chooser opens, and given back its files where the
// choice is cancelled.
function chooseAnew(input) {
    // The files themselves: a browser may empty the input's list in place.
    const held = [...input.files];
    const ended = new AbortController();
    input.value = '';
    input.addEventListener('change', () => ended.abort(), { signal: ended.signal });
    input.addEventListener('cancel', () => {
        ended.abort();
        try {
            const transfer = new DataTransfer();
            held.forEach((file) => transfer.items.add(file));
            input.files = transfer.files;
        } catch (error) {
            // The maps picked are the page's all the same.
        }
    }, { signal: ended.signal });
}
ui.map.addEventListener('click', (event) => {
    if (typeof window.showOpenFilePicker !== 'function') {
        chooseAnew(ui.map);
        return;
    }
    event.preventDefault();
    window.showOpenFilePicker({ multiple: true }).then(takeHandles, pickerFailed).catch(fail);
});
ui.folder.addEventListener('click', (event) => {
    if (typeof window.showDirectoryPicker !== 'function') {
        chooseAnew(ui.folder);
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
        ui.folder.value = '';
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

// Each control's message; the view's components send their own.
const on = (element, type, message) => element.addEventListener(type, () => send(message()));
on(ui.reload, 'click', () => ({ type: 'reload' }));
on(ui.copy, 'click', () => ({ type: 'copy', what: 'results' }));
on(ui.csv, 'click', () => ({ type: 'download', what: 'results' }));
on(ui.copyAll, 'click', () => ({ type: 'copy', what: 'all' }));
on(ui.csvAll, 'click', () => ({ type: 'download', what: 'all' }));
on(ui.copyLink, 'click', () => ({ type: 'copy', what: 'link', address: location.href }));
on(ui.scope, 'change', () => ({ type: 'scope', scope: ui.scope.value }));
on(ui.mapsOnlyFound, 'change', () => ({ type: 'maps-only-found', on: ui.mapsOnlyFound.checked }));
on(ui.mapsFilter, 'input', () => ({ type: 'maps-filter', text: ui.mapsFilter.value }));
on(ui.tagsSingle, 'change', () => ({ type: 'tags-single', on: ui.tagsSingle.checked }));
on(ui.controlsToggle, 'click', () => ({ type: 'controls-toggled' }));
on(ui.zoomMatches, 'click', () => ({ type: 'zoom-matches' }));
on(ui.savePlan, 'click', () => ({ type: 'save-plan' }));
on(ui.mode, 'change', () => ({ type: 'mode', mode: ui.mode.value }));
for (const field of ['lotag', 'hitag']) {
    on(ui[field], 'input', () => ({ type: 'typed', field, value: ui[field].value }));
}
on(window, 'hashchange', () => ({ type: 'address', asked: fragment.parse(location.hash) }));
on(ui.showReport, 'click', () => ({ type: 'pane', pane: 'report' }));
on(ui.showPlan, 'click', () => ({ type: 'pane', pane: 'plan' }));
on(ui.zoomIn, 'click', () => ({ type: 'zoomed', factor: 1.5 }));
on(ui.zoomOut, 'click', () => ({ type: 'zoomed', factor: 1 / 1.5 }));
on(ui.zoomReset, 'click', () => ({ type: 'fitted' }));

// The page starts with the search its address holds, and starts the core;
// from then on the address follows the fields.
send({ type: 'opened', asked: fragment.parse(location.hash) });
