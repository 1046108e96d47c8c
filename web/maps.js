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
    const READS_AT_ONCE = 16;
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
            fingerprint: bytes ? core.fingerprint() : 'unreadable',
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
                            if (store.current().picks === picks) {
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
    // shows the first as soon as it is read; or, where a shared link asked
    // for one of them, that map with its sector picked. `note`, if given,
    // is what the page says of where they came from.
    function take(picked, note = '') {
        const before = store.current();
        const picks = before.picks + 1;
        const shows = before.shows + 1;
        const entries = picked.entries.map((entry) => Object.assign({}, entry, { read: null }));
        const asked = before.asked;
        const first = Math.max(asked ? entries.findIndex((entry) => entry.path === asked.map) : 0, 0);
        store.change({
            picks,
            shows,
            maps: entries,
            mapsRead: before.mapsRead + 1,
            folder: picked.folder,
            skipped: picked.skipped,
            reading: { done: 0, total: entries.length },
            shown: -1,
            shownBytes: null,
            chosen: null,
            line: -1,
            pointed: null,
            view: { fitted: true },
            readNote: note,
            changes: [],
        });
        return readAll(entries, picks, (batch) => {
            const now = store.current();
            const patch = { maps: withReads(now.maps, batch), mapsRead: now.mapsRead + 1, reading: { done: now.reading.done + batch.length, total: entries.length } };
            const got = batch.find(({ at }) => at === first);
            if (got && now.shows === shows) {
                Object.assign(patch, { shown: first, shownBytes: { bytes: got.bytes } });
                if (asked) {
                    Object.assign(patch, { chosen: asked.sector === undefined ? null : asked.sector, asked: null });
                }
            }
            store.change(patch);
        }).then((complete) => {
            if (complete) {
                store.change({ lastRead: new Date(), reading: null });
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

    // What changed between two readings of the maps, by name: the maps
    // added, removed, and those whose bytes differ.
    function changesOf(before, after) {
        const old = new Map(before.map((entry) => [entry.name, entry]));
        const changes = [];
        for (const entry of after) {
            const was = old.get(entry.name);
            if (!was) {
                changes.push({ name: entry.name, change: 'added', before: null, after: entry.read });
            } else if (!was.read || was.read.fingerprint !== entry.read.fingerprint) {
                changes.push({ name: entry.name, change: 'changed', before: was.read, after: entry.read });
            }
            old.delete(entry.name);
        }
        for (const entry of old.values()) {
            changes.push({ name: entry.name, change: 'removed', before: entry.read, after: null });
        }
        return changes.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    }

    // Reads every map again from disk, where the browser gave a handle on
    // it: the file as it is now; with the folder's handle, the maps added
    // to it are taken and those removed dropped. A file from the plain
    // chooser cannot be read again once it changed.
    function reload() {
        const before = store.current();
        const folder = before.folder && before.folder.handle ? before.folder : null;
        if (!before.maps.length) {
            return Promise.resolve();
        }
        if (!folder && !before.maps.every((entry) => entry.handle)) {
            store.change({ readNote: 'These files came from the file chooser, which does not let a page read them again: pick them again to search them as they are now.' });
            return Promise.resolve();
        }
        const picks = before.picks + 1;
        store.change({ picks, shows: before.shows + 1, readNote: '' });
        const listed = folder ? files.folderHandle(folder.handle) : Promise.resolve({ entries: before.maps, skipped: before.skipped, folder: before.folder });
        return listed.then((picked) => {
            if (store.current().picks !== picks) {
                return undefined;
            }
            const entries = picked.entries.map((entry) => Object.assign({}, entry, { read: null }));
            const shownName = before.maps[before.shown] ? before.maps[before.shown].name : null;
            const kept = entries.findIndex((entry) => entry.name === shownName);
            const shown = Math.max(kept, 0);
            const reads = [];
            let shownBytes = null;
            store.change({ reading: { done: 0, total: entries.length } });
            return readAll(entries, picks, (batch) => {
                // Only the shown map's bytes are kept: the others' indexes hold what the page needs.
                for (const { at, read, bytes } of batch) {
                    reads.push({ at, read });
                    if (at === shown) {
                        shownBytes = { bytes };
                    }
                }
                store.change({ reading: { done: reads.length, total: entries.length } });
            }, true).then((complete) => {
                if (!complete) {
                    return;
                }
                const maps = withReads(entries, reads);
                const same = kept >= 0;
                store.change(Object.assign({
                    maps,
                    mapsRead: store.current().mapsRead + 1,
                    skipped: picked.skipped,
                    shown,
                    shownBytes,
                    lastRead: new Date(),
                    reading: null,
                    changes: changesOf(before.maps, maps),
                }, same ? {} : { chosen: null, line: -1, pointed: null, view: { fitted: true } }));
            });
        });
    }

    return { setCore, take, show, reload };
})(tagfindPage.files, tagfindPage.tags, tagfindPage.state);
