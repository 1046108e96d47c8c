// The effects that update.js asks for, started here, outside it: the
// core's start, the reads of the maps (maps.js), the folder listed again,
// timers, the clipboard, downloads and the address. Each one that ends
// later sends what it got back as a message, with the pick or show it was
// started for, so that update.js can drop what a newer one overtook.

import * as core from './core.js';
import * as exporting from './export.js';
import * as files from './files.js';
import * as fragment from './fragment.js';
import * as maps from './maps.js';
import * as columns from './columns.js';
import { everyMapRows } from './matches.js';
import * as wording from './wording.js';

function errorText(error) {
    return String((error && error.message) || error);
}

// `dispatch(message)` sends a message; `state()` is the state as it is
// now; `started()` is told once the core has started; `planPicture()` is
// the plan as last drawn, a canvas, or null (the view's).
function createEffects({ dispatch, state, started, planPicture }) {
    let ready = null;
    const failed = (error) => {
        console.error(error);
        dispatch({ type: 'failed', message: errorText(error) });
    };
    // The core, once it has started: a read asked for before waits for it.
    const withCore = (then) => ready.then(then).catch(failed);

    const RUN = {
        start() {
            ready = core.start().then((made) => {
                wording.check(made.names);
                return made;
            });
            ready.then(
                (made) => {
                    dispatch({ type: 'started', core: made });
                    started();
                },
                (error) => failed(wording.notStarted(errorText(error))),
            );
        },
        // The core's code compiled while the page is idle, before a map needs it.
        warm() {
            setTimeout(() => withCore((made) => made.warm()), 0);
        },
        read({ pick, entries, fresh }) {
            withCore((made) =>
                maps.readAll(made, entries, {
                    fresh,
                    overtaken: () => state().picks !== pick,
                    each: (batch) => dispatch({ type: 'read', pick, batch, at: new Date() }),
                    failed,
                }),
            );
        },
        list({ pick, folder, from }) {
            files
                .folderHandle(folder.handle)
                .then((picked) => dispatch({ type: 'listed', pick, picked, from }))
                .catch(failed);
        },
        show({ show, entry, then }) {
            withCore((made) => maps.bytesOf(made, entry, true).then((bytes) => dispatch({ type: 'show-read', show, name: entry.name, bytes, then })));
        },
        timer({ ms, message }) {
            setTimeout(() => dispatch(message), ms);
        },
        copy({ text, what, rows }) {
            exporting
                .copy(text)
                .then((done) => dispatch({ type: 'copied', what, rows, done }))
                .catch(failed);
        },
        download({ name, text, mime }) {
            exporting.download(name, text, mime);
        },
        // The plan as it is drawn, as a PNG; nothing where no plan is drawn.
        'save-plan'({ name }) {
            const picture = planPicture();
            if (!picture) {
                return;
            }
            picture.toBlob((blob) => {
                if (blob) {
                    exporting.download(name, blob, 'image/png');
                } else {
                    failed(new Error('the browser could not make the plan’s picture'));
                }
            }, 'image/png');
        },
        // Every map's rows for the mod's copy or CSV: a map in which the
        // searches find anything is read again for them, one at a time.
        'export-all'({ how, name, maps: list, values, mode, input }) {
            withCore((made) =>
                everyMapRows(list, values, (entry) => maps.linesAndObjects(made, entry, entry.read.fingerprint, mode, input)).then(({ rows, stale }) => {
                    if (how === 'copy') {
                        return exporting.copy(columns.asText(columns.EXPORT_ALL, rows)).then((done) => dispatch({ type: 'copied', what: 'rows', rows: rows.length, done, stale }));
                    }
                    exporting.download(name, columns.asCsv(columns.EXPORT_ALL, rows), 'text/csv');
                    if (stale.length) {
                        dispatch({ type: 'copied', what: 'download', rows: rows.length, done: true, stale });
                    }
                    return undefined;
                }),
            );
        },
        address({ mode, answers }) {
            fragment.follow(mode, answers);
        },
    };

    return (effect) => {
        try {
            RUN[effect.type](effect);
        } catch (error) {
            failed(error);
        }
    };
}

export { createEffects, errorText };
