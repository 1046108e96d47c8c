// Reading the maps picked: each at its front, a few at a time, and each
// indexed from the core's run of it in slices between frames. The reads
// are effects (effects.js starts them); what they read goes back to
// update.js as messages.

import { loaded } from './core.js';
import { sectorTags } from './changes.js';
import * as files from './files.js';
import * as objects from './objects.js';
import * as results from './results.js';

// Files read at once: enough to keep the disk busy, few enough that
// their bytes, waiting to be indexed, stay a few megabytes.
const READS_AT_ONCE = 16;
// The most time a slice of indexing takes before the page draws a frame.
const SLICE_MS = 8;

// What the core says of a map's bytes: how its load ended and, where it
// loaded, the summary of its every kind's tags (objects.js), all that a
// mod's map keeps, and how its sprite table was read. Every map is run as
// the page runs the shown one, so the refusals are the same.
function indexOf(core, entry, bytes) {
    const run = core.run(entry.name, bytes, 'lotag', '', 'kinds');
    const isLoaded = loaded(run);
    // The summary first: the run's tables are read where the core left them.
    const summary = isLoaded ? new objects.Summary(run.kinds) : null;
    return {
        load: run.load,
        summary,
        index: isLoaded ? sectorTags(run.kinds.sector) : null,
        sprites: isLoaded ? run.spriteRead : null,
        fingerprint: bytes ? core.fingerprint() : 'unreadable',
    };
}

// A map read again from its file for its rows of the table of matches (a
// mod's maps keep only their summaries): the core's run of it for the
// answers (`mode`, `input`), its report lines and its objects; null where
// the file is gone, or no longer holds what was read (`fingerprint`).
function linesAndObjects(core, entry, fingerprint, mode, input) {
    return bytesOf(core, entry, true).then((bytes) => {
        if (!bytes) {
            return null;
        }
        const run = core.run(entry.name, bytes, mode, input, 'all');
        if (run.status !== 0) {
            return null;
        }
        const kinds = new objects.Objects(run.kinds);
        run.kinds = null;
        const lines = results.linesOf(run, core);
        return core.fingerprint() === fingerprint ? { lines, objects: kinds } : null;
    });
}

// The file a map stands for: as it was picked, or, `fresh`, as it is
// now, through its handle where there is one (null where it is gone or
// the browser refuses it).
function fileOf(entry, fresh) {
    if (entry.handle && (fresh || !entry.file)) {
        return entry.handle.getFile().catch(() => null);
    }
    return Promise.resolve(entry.file);
}

// A map's bytes as the tool reads them: its file's front.
function bytesOf(core, entry, fresh) {
    return fileOf(entry, fresh).then((file) => files.readFront(file, core.readLimit));
}

// Reads `entries` at their fronts, a few at a time, and indexes each in
// slices between frames; `each(batch)` is told of each slice's maps,
// [{ at, bytes, read }] with `at` the map's place in `entries`, once with
// none where there are none; `failed(error)` where the core fails. Once
// `overtaken()` says a newer pick or reload took their place, no more
// files are read: the few already asked for are indexed and told all the
// same, and it is update's to drop what belongs to a pick overtaken.
function readAll(core, entries, { fresh, overtaken, each, failed }) {
    const waiting = [];
    let next = 0;
    let reading = 0;
    let slicing = false;
    const start = () => {
        while (reading < READS_AT_ONCE && next < entries.length) {
            const at = next++;
            ++reading;
            bytesOf(core, entries[at], fresh).then((bytes) => {
                --reading;
                waiting.push({ at, bytes });
                if (!overtaken()) {
                    start();
                }
                slice();
            });
        }
    };
    const slice = () => {
        if (slicing) {
            return;
        }
        slicing = true;
        setTimeout(() => {
            slicing = false;
            const until = performance.now() + SLICE_MS;
            const batch = [];
            try {
                while (waiting.length && performance.now() < until) {
                    const { at, bytes } = waiting.shift();
                    batch.push({ at, bytes, read: indexOf(core, entries[at], bytes) });
                }
            } catch (error) {
                failed(error);
                return;
            }
            each(batch);
            if (waiting.length) {
                slice();
            }
        }, 0);
    };
    if (!entries.length) {
        setTimeout(() => each([]), 0);
        return;
    }
    start();
}

export { readAll, bytesOf, linesAndObjects };
