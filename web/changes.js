// What reading the maps again changed: the maps added, removed and
// changed, told apart by their paths and the core's fingerprints of their
// bytes, and, in a map read both times, the sectors whose tags changed
// and those added and removed, from the two reads' sector tables. The
// same whether the maps were read again through the browser's handles or
// picked again where it gives none. Nothing here reads or writes the page.

// The most sectors listed per map: a sector taken out of the middle of a
// map renumbers every sector after it, more than anyone reads.
const MOST_SECTORS = 16;

const FIELDS = ['lotag', 'hitag'];

// Each sector's tags, all that a map's reading keeps of its sectors for
// what reading it again changed: { count, lotags, hitags }, 4 KB for a
// full map; from a table of the core's sectors ({ table, stride, count,
// lotag, hitag }, as core.js gives them).
function sectorTags(sectors) {
    const lotags = new Int16Array(sectors.count);
    const hitags = new Int16Array(sectors.count);
    for (let i = 0, at = 0; i < sectors.count; ++i, at += sectors.stride) {
        lotags[i] = sectors.table[at + sectors.lotag];
        hitags[i] = sectors.table[at + sectors.hitag];
    }
    return { count: sectors.count, lotags, hitags };
}

function tagsOf(index, sector) {
    return { lotag: index.lotags[sector], hitag: index.hitags[sector] };
}

// The sectors of a map whose tags differ between two reads (maps.js's
// sectorTags), in ascending order: { sector, change: 'changed', lotag:
// [before, after] or null where it is the same, hitag likewise }, then
// those only the later read has ('added') or only the earlier ('removed'),
// with their tags. None where either read was refused.
function sectorChanges(before, after) {
    if (!before || !after) {
        return [];
    }
    const changes = [];
    const both = Math.min(before.count, after.count);
    for (let sector = 0; sector < both; ++sector) {
        const was = tagsOf(before, sector);
        const now = tagsOf(after, sector);
        if (was.lotag !== now.lotag || was.hitag !== now.hitag) {
            const one = { sector, change: 'changed' };
            for (const field of FIELDS) {
                one[field] = was[field] === now[field] ? null : [was[field], now[field]];
            }
            changes.push(one);
        }
    }
    for (let sector = both; sector < after.count; ++sector) {
        changes.push(Object.assign({ sector, change: 'added' }, tagsOf(after, sector)));
    }
    for (let sector = both; sector < before.count; ++sector) {
        changes.push(Object.assign({ sector, change: 'removed' }, tagsOf(before, sector)));
    }
    return changes;
}

function byName(a, b) {
    return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

// What changed between two readings of the maps (each map { name, path,
// read }, read as maps.js keeps it: { load, index, fingerprint }), by
// path: { name, path, change: 'added', 'removed' or 'changed', before,
// after (the reads, null where the map was not there), sectors }, by name.
function mapChanges(before, after) {
    const old = new Map(before.map((entry) => [entry.path, entry]));
    const changes = [];
    for (const entry of after) {
        const was = old.get(entry.path);
        const now = entry.read;
        if (!was) {
            changes.push({ name: entry.name, path: entry.path, change: 'added', before: null, after: now, sectors: [] });
        } else if (was.read && now && was.read.fingerprint !== now.fingerprint) {
            // A map not yet read the first time, or not read this time, is no change: nothing is known of it.
            changes.push({ name: entry.name, path: entry.path, change: 'changed', before: was.read, after: now, sectors: sectorChanges(was.read.index, now.index) });
        }
        old.delete(entry.path);
    }
    for (const entry of old.values()) {
        changes.push({ name: entry.name, path: entry.path, change: 'removed', before: entry.read, after: null, sectors: [] });
    }
    return changes.sort(byName);
}

// Whether a new pick is the same files or folder picked again, to be
// compared with what was read before: the folder of the same name, or
// loose files among which one has a path picked before.
function samePick(beforeMaps, beforeFolder, picked) {
    if (!beforeMaps.length) {
        return false;
    }
    if (beforeFolder || picked.folder) {
        return Boolean(beforeFolder && picked.folder && beforeFolder.name === picked.folder.name);
    }
    const paths = new Set(beforeMaps.map((entry) => entry.path));
    return picked.entries.some((entry) => paths.has(entry.path));
}

const ARROW = ' → ';

// A sector's change in words: "sector 0: lotag 0 → 12", "sector 5
// added: lotag 2, hitag 0", "sector 5 removed: it had lotag 2, hitag 0".
function sectorWords(one) {
    const tags = (of) => FIELDS.map((field) => field + ' ' + of[field]).join(', ');
    if (one.change === 'added') {
        return 'sector ' + one.sector + ' added: ' + tags(one);
    }
    if (one.change === 'removed') {
        return 'sector ' + one.sector + ' removed: it had ' + tags(one);
    }
    const changed = FIELDS.filter((field) => one[field]).map((field) => field + ' ' + one[field][0] + ARROW + one[field][1]);
    return 'sector ' + one.sector + ': ' + changed.join(', ');
}

// The sectors of a changed map as listed: the first MOST_SECTORS, and
// how many more there are.
function listed(sectors) {
    return { shown: sectors.slice(0, MOST_SECTORS), more: Math.max(sectors.length - MOST_SECTORS, 0) };
}

// What a changed map's line adds where no sector's tags changed: its
// bytes did (its walls, say), or it is refused now, or read now.
function quietWords(one) {
    if (one.change !== 'changed' || one.sectors.length) {
        return '';
    }
    const loaded = (read) => Boolean(read && read.index);
    if (loaded(one.before) && loaded(one.after)) {
        return 'no sector’s tags changed';
    }
    if (loaded(one.before)) {
        return 'refused now';
    }
    if (loaded(one.after)) {
        return 'read now';
    }
    return '';
}

export { MOST_SECTORS, sectorTags, sectorChanges, mapChanges, samePick, sectorWords, listed, quietWords };
