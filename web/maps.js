// The maps picked: taking a new set, reading each at its front in slices
// between frames, indexing its tags from the core's run, showing one, and
// reading them all again. Every read belongs to the pick it started from: a
// read that a newer pick, reload or choice has overtaken is dropped.
//
// Uses: tagfindPage.files, tagfindPage.tags, tagfindPage.state.
// Defines: tagfindPage.maps.
'use strict';

var tagfindPage = self.tagfindPage || (self.tagfindPage = {});

tagfindPage.maps = (function (files, tags, store) {
    // Files read at once: enough to keep the disk busy, few enough that
    // their bytes, waiting to be indexed, stay a few megabytes.
    const READS_AT_ONCE = 8;
    // The most time a slice of indexing takes before the page draws a frame.
    const SLICE_MS = 8;

    let core = null;

    function setCore(made) {
        core = made;
    }

    // What the core says of a map's bytes: how its load ended and, where it
    // loaded, its tags' index. Every map is run as the page runs the shown
    // one, so the refusals are the same.
    function indexOf(entry, bytes) {
        const run = core.run(entry.name, bytes, 'lotag', '', 'sectors');
        const loaded = run.load.outcome === 'loaded';
        return {
            load: run.load,
            index: loaded ? new tags.MapIndex(run.sectors, run.sectorCount, core.layout.sector) : null,
            fingerprint: files.fingerprint(bytes),
        };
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

    // Reads `entries` at their fronts, a few at a time, and indexes each in
    // slices between frames; `each(batch)` is told of each slice's maps,
    // [{ at, bytes, read }] with `at` the map's place in `entries`, unless
    // the pick is overtaken. Resolves true when all are done, false when
    // overtaken.
    function readAll(entries, picks, each, fresh) {
        return new Promise((finished) => {
            const waiting = [];
            let next = 0;
            let reading = 0;
            let indexed = 0;
            let slicing = false;
            const start = () => {
                while (reading < READS_AT_ONCE && next < entries.length) {
                    const at = next++;
                    ++reading;
                    fileOf(entries[at], fresh)
                        .then((file) => files.readFront(file, core.readLimit))
                        .then((bytes) => {
                            --reading;
                            waiting.push({ at, bytes });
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
                    if (store.current().picks !== picks) {
                        finished(false);
                        return;
                    }
                    const until = performance.now() + SLICE_MS;
                    const batch = [];
                    while (waiting.length && performance.now() < until) {
                        const { at, bytes } = waiting.shift();
                        batch.push({ at, bytes, read: indexOf(entries[at], bytes) });
                    }
                    indexed += batch.length;
                    each(batch);
                    start();
                    if (indexed === entries.length) {
                        finished(true);
                    } else if (waiting.length) {
                        slice();
                    }
                }, 0);
            };
            if (!entries.length) {
                finished(true);
                return;
            }
            start();
        });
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
    // shows the first as soon as it is read.
    function take(picked) {
        const before = store.current();
        const picks = before.picks + 1;
        const shows = before.shows + 1;
        const entries = picked.entries.map((entry) => Object.assign({}, entry, { read: null }));
        store.change({
            picks,
            shows,
            maps: entries,
            mapsRead: before.mapsRead + 1,
            folder: picked.folder,
            skipped: picked.skipped,
            shown: -1,
            shownBytes: null,
            chosen: null,
            line: -1,
            pointed: null,
            view: { fitted: true },
            readNote: '',
        });
        return readAll(entries, picks, (batch) => {
            const now = store.current();
            const patch = { maps: withReads(now.maps, batch), mapsRead: now.mapsRead + 1 };
            const first = batch.find(({ at }) => at === 0);
            if (first && now.shows === shows) {
                Object.assign(patch, { shown: 0, shownBytes: { bytes: first.bytes } });
            }
            store.change(patch);
        }).then((complete) => {
            if (complete) {
                store.change({ lastRead: new Date() });
            }
        });
    }

    // Shows the map at `index`, its bytes read again from its file.
    function show(index) {
        const before = store.current();
        const entry = before.maps[index];
        if (!entry || index === before.shown) {
            return Promise.resolve();
        }
        const shows = before.shows + 1;
        const picks = before.picks;
        store.change({ shows });
        return fileOf(entry, true)
            .then((file) => files.readFront(file, core.readLimit))
            .then((bytes) => {
                const now = store.current();
                if (now.shows === shows && now.picks === picks) {
                    store.change({ shown: index, shownBytes: { bytes }, chosen: null, line: -1, pointed: null, view: { fitted: true } });
                }
            });
    }

    // Reads every map again from disk, where the browser gave a handle on
    // it: the file as it is now. A file from the plain chooser cannot be
    // read again once it changed.
    function reload() {
        const before = store.current();
        if (!before.maps.length) {
            return Promise.resolve();
        }
        if (!before.maps.every((entry) => entry.handle)) {
            store.change({ readNote: 'These files came from the file chooser, which does not let a page read them again: pick them again to search them as they are now.' });
            return Promise.resolve();
        }
        const picks = before.picks + 1;
        const shows = before.shows + 1;
        const shown = Math.max(before.shown, 0);
        const reads = [];
        store.change({ picks, shows, readNote: '' });
        let shownBytes = null;
        return readAll(before.maps, picks, (batch) => {
            // Only the shown map's bytes are kept: the others' indexes hold what the page needs.
            for (const { at, bytes, read } of batch) {
                reads.push({ at, read });
                if (at === shown) {
                    shownBytes = { bytes };
                }
            }
        }, true).then((complete) => {
            if (complete) {
                store.change({
                    maps: withReads(store.current().maps, reads),
                    mapsRead: store.current().mapsRead + 1,
                    shown,
                    shownBytes,
                    lastRead: new Date(),
                });
            }
        });
    }

    // What the searches find in every map read so far, for the values the
    // core read from the answers: per entry its answer (tags.js), or null
    // for a map not yet read or refused.
    function answers(maps, values) {
        return maps.map((entry) => (entry.read && entry.read.index ? entry.read.index.answer(values) : null));
    }

    return { setCore, take, show, reload, answers };
})(tagfindPage.files, tagfindPage.tags, tagfindPage.state);
