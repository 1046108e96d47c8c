// Reading the maps: picked files, a folder's files, dropped files and
// folders, and the browser's handles on them, which let the page read them
// again after an editor saved them. Each map is an entry { name, path,
// file, handle }: `name` as the page shows it, `path` its place inside the
// folder picked (its name, for a file picked alone).

// A folder's maps are its files named .map in any case; a file picked or
// dropped on its own is a map whatever its name.
function isMap(name) {
    return /\.map$/i.test(name);
}

function byName(a, b) {
    return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

// Where `name` lies inside its folder: without the folder's own name.
function inside(name) {
    const slash = name.indexOf('/');
    return slash < 0 ? name : name.slice(slash + 1);
}

function entry(name, file, handle, inFolder) {
    return { name, path: inFolder ? inside(name) : name, file: file || null, handle: handle || null };
}

// Files picked with the file input, or through the browser's file picker's handles.
function picked(files) {
    return { entries: [...files].map((file) => entry(file.name, file, null, false)), skipped: 0, folder: null };
}

// A folder's files as the folder input gives them, each with its path.
function folderFiles(files) {
    const all = [...files];
    const maps = all.filter((file) => isMap(file.name));
    const entries = maps.map((file) => entry(file.webkitRelativePath || file.name, file, null, Boolean(file.webkitRelativePath)));
    entries.sort(byName);
    const first = maps.find((file) => file.webkitRelativePath);
    return { entries, skipped: all.length - maps.length, folder: first ? { name: first.webkitRelativePath.split('/')[0], handle: null } : null };
}

// A folder's maps through its handle, in every sub-folder. The files
// are taken from their handles when they are read.
async function walkHandle(directory, path, found) {
    let skipped = 0;
    for await (const handle of directory.values()) {
        const name = path + handle.name;
        if (handle.kind === 'directory') {
            skipped += await walkHandle(handle, name + '/', found);
        } else if (isMap(handle.name)) {
            found.push(entry(name, null, handle, true));
        } else {
            ++skipped;
        }
    }
    return skipped;
}

async function folderHandle(directory) {
    const entries = [];
    const skipped = await walkHandle(directory, directory.name + '/', entries);
    entries.sort(byName);
    return { entries, skipped, folder: { name: directory.name, handle: directory } };
}

// A folder dropped where the browser gives no handle, through its entries.
async function walkEntry(directory, path, found) {
    let skipped = 0;
    const reader = directory.createReader();
    for (;;) {
        const batch = await new Promise((done, failed) => reader.readEntries(done, failed));
        if (!batch.length) {
            return skipped;
        }
        for (const one of batch) {
            const name = path + one.name;
            if (one.isDirectory) {
                skipped += await walkEntry(one, name + '/', found);
            } else if (isMap(one.name)) {
                found.push(entry(name, await new Promise((done) => one.file(done, () => done(null))), null, true));
            } else {
                ++skipped;
            }
        }
    }
}

// What was dropped: every file a map, every folder's maps in any
// sub-folder. `handles` and `entries` are per item, as the drop gave them
// (null where the browser gave none).
async function dropped(files, entries, handles) {
    const found = [];
    let skipped = 0;
    let folder = null;
    for (let i = 0; i < Math.max(files.length, entries.length, handles.length); ++i) {
        const handle = handles[i];
        const item = entries[i];
        if (handle && handle.kind === 'directory') {
            skipped += await walkHandle(handle, handle.name + '/', found);
            folder = folder || { name: handle.name, handle };
        } else if (!handle && item && item.isDirectory) {
            skipped += await walkEntry(item, item.name + '/', found);
            folder = folder || { name: item.name, handle: null };
        } else {
            // A dropped file is a map whatever its name; one that cannot be read is listed as refused.
            const file = handle ? await handle.getFile().catch(() => files[i] || null) : files[i] || null;
            found.push(entry((file && file.name) || (item && item.name) || 'dropped file', file, handle || null, false));
        }
    }
    found.sort(byName);
    return { entries: found, skipped, folder };
}

// Reads a file as the tool would: only its front, the most a load reads,
// so that a map at the start of a huge file is read at once. The bytes
// come as the parts the browser read them in, one after the other; null
// where it cannot read the file (a folder, a file gone). The file is read
// as a stream, stopped at the limit: asking its size, or for a slice of
// it, costs the page a wait on the browser of a millisecond a file.
async function readFront(file, limit) {
    if (!file) {
        return null;
    }
    try {
        const reader = file.stream().getReader();
        const parts = [];
        let size = 0;
        while (size < limit) {
            const { done, value } = await reader.read();
            if (done) {
                return parts;
            }
            parts.push(size + value.length > limit ? value.subarray(0, limit - size) : value);
            size += value.length;
        }
        reader.cancel().catch(() => {});
        return parts;
    } catch (error) {
        return null;
    }
}

export { picked, folderFiles, folderHandle, dropped, readFront };
