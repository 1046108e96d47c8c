// The console tool's run, compiled into tagfind-core.js, as the page calls
// it: a picked file's name and bytes and the answers go in; the bytes
// printed and the binding's tables of numbers come out. Every number the
// page shows is read from those tables, never from the printed text.
//
// The tables' fields and the enums' values are known by name only: the
// binding describes them (tagfind_schema), and the page looks up each name
// it uses when the core starts. A core built from another binding stops the
// page with a message that names what differs.

// The one load_status a map that loads ends with; every other is a refusal.
const LOADED = 'loaded';

// What the page reads of each table and enum; the binding may hold more.
const USES = {
    tables: {
        load: ['status', 'field', 'found', 'capacity'],
        search: ['ran', 'read_number', 'has_value', 'value', 'lines', 'first_line', 'prompt_start', 'prompt_length'],
        line: ['search', 'sector', 'wall_count', 'first_wall', 'has_co_ords', 'x', 'y', 'lotag', 'hitag', 'start', 'length'],
        sector: ['first_wall', 'wall_count', 'lotag', 'hitag', 'has_co_ords', 'x', 'y'],
        wall: ['x', 'y', 'next_wall', 'other_sector', 'in_loop', 'sector', 'lotag', 'hitag'],
        sprite: ['x', 'y', 'sector', 'lotag', 'hitag'],
        sprite_read: ['status', 'count', 'records', 'capacity'],
    },
    enums: {
        load_status: [LOADED],
        map_field: ['none'],
        search_mode: ['lotag_only', 'hitag_only', 'both'],
        tag_field: ['lotag', 'hitag'],
        map_source: ['unreadable', 'bytes', 'empty'],
        sprite_table: ['absent', 'empty', 'whole', 'cut', 'over_capacity'],
    },
};
// The page's search choices, as the binding's modes name them.
const MODES = { lotag: 'lotag_only', hitag: 'hitag_only', both: 'both' };

// A table's layout: its stride and each field's place, by the names the page uses.
function layoutOf(table, names) {
    const layout = { stride: names.length };
    for (const name of USES.tables[table]) {
        const at = names.indexOf(name);
        if (at < 0) {
            throw new Error('tagfind-core.js does not match this page: its ' + table + ' table has no field ' + name);
        }
        layout[camel(name)] = at;
    }
    return Object.freeze(layout);
}

function camel(name) {
    return name.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase());
}

function enumOf(kind, names) {
    for (const name of USES.enums[kind]) {
        if (!names.includes(name)) {
            throw new Error('tagfind-core.js does not match this page: its ' + kind + ' has no value ' + name);
        }
    }
    return Object.freeze(names.map((name) => name.replace(/_/g, '-')));
}

function start() {
    if (typeof createTagfind !== 'function') {
        return Promise.reject(new Error('tagfind-core.js did not load'));
    }
    try {
        const made = createTagfind();
        return Promise.resolve(made.ready || made).then((module) => new Core(module));
    } catch (error) {
        return Promise.reject(error);
    }
}

function Core(module) {
    this.module = module;
    this.encoder = new TextEncoder();
    this.decoder = new TextDecoder();
    let schema;
    try {
        schema = JSON.parse(this.text(module._tagfind_schema(), module._tagfind_schema_size()));
    } catch (error) {
        throw new Error('tagfind-core.js does not describe its tables: ' + error.message, { cause: error });
    }
    const tables = schema.tables || {};
    const enums = schema.enums || {};
    this.layout = {};
    for (const table of Object.keys(USES.tables)) {
        this.layout[table] = layoutOf(table, tables[table] || []);
    }
    // Each enum's values, by ordinal, as the page names them (cannot-open, sector-count).
    this.names = {};
    for (const kind of Object.keys(USES.enums)) {
        this.names[kind] = enumOf(kind, enums[kind] || []);
    }
    this.version = this.cString(module._tagfind_version());
    this.readLimit = module._tagfind_map_read_limit() >>> 0;
}

Core.prototype.text = function (pointer, size) {
    const at = pointer >>> 0;
    return this.decoder.decode(this.module.HEAPU8.subarray(at, at + (size >>> 0)));
};

Core.prototype.cString = function (pointer) {
    const heap = this.module.HEAPU8;
    let end = pointer >>> 0;
    while (heap[end] !== 0) {
        ++end;
    }
    return this.decoder.decode(heap.subarray(pointer >>> 0, end));
};

// Copies out of the module's memory, which moves when it grows.
Core.prototype.ints = function (pointer, count) {
    const first = (pointer >>> 0) / 4;
    return this.module.HEAP32.slice(first, first + count);
};

// A value's ordinal, by its name in the binding.
Core.prototype.ordinal = function (kind, name) {
    return this.names[kind].indexOf(name.replace(/_/g, '-'));
};

// An ordinal's name; one that the binding did not describe stops the page.
Core.prototype.nameOf = function (kind, ordinal) {
    const name = this.names[kind][ordinal];
    if (name === undefined) {
        throw new Error('tagfind-core.js gave ' + kind + ' ' + ordinal + ', which it does not describe');
    }
    return name;
};

// Runs `tagfind NAME OPTIONS` over the map's bytes (a list of parts as
// they were read, one after the other; null: a file that could not be
// read; 'empty': a map of no sectors and no walls) with `input` as
// standard input. `keep` says what
// to copy out besides the outcome: 'counts' nothing more; 'kinds', for a
// map that is only indexed, its tables of every kind as `kinds`
// (objects.js reads them) over the module's memory, to be read before
// anything else runs in the module; 'lines' the output and its lines;
// 'all' the loaded sectors, walls and sprites too (the wall and sprite
// tables as the schema lays them out), which only a new map changes, and
// `kinds` over those copies.
// Every run that loads a map says how its sprite table was read, as
// `spriteRead`.
Core.prototype.run = function (name, bytes, mode, input, keep) {
    const m = this.module;
    const layout = this.layout;
    const nameBytes = this.encoder.encode(name);
    const typed = this.encoder.encode(input);
    const parts = Array.isArray(bytes) ? bytes : [];
    const source = bytes === 'empty' ? 'empty' : bytes ? 'bytes' : 'unreadable';
    const mapSize = parts.reduce((sum, part) => sum + part.length, 0);
    const at = m._tagfind_input(nameBytes.length + mapSize + typed.length) >>> 0;
    const heap = m.HEAPU8;
    heap.set(nameBytes, at);
    let end = at + nameBytes.length;
    for (const part of parts) {
        heap.set(part, end);
        end += part.length;
    }
    heap.set(typed, end);
    const status = m._tagfind_run(nameBytes.length, mapSize, typed.length, this.ordinal('search_mode', MODES[mode]), this.ordinal('map_source', source));

    const load = this.ints(m._tagfind_load(), layout.load.stride);
    const fields = this.names.tag_field;
    const searchRows = this.ints(m._tagfind_searches(), fields.length * layout.search.stride);
    const S = layout.search;
    const searches = fields.map((field, index) => {
        const row = searchRows.subarray(index * S.stride, (index + 1) * S.stride);
        if (!row[S.ran]) {
            return null;
        }
        return {
            field,
            readNumber: row[S.readNumber] === 1,
            hasValue: row[S.hasValue] === 1,
            value: row[S.value],
            lines: row[S.lines],
            firstLine: row[S.firstLine],
            promptStart: row[S.promptStart],
            promptLength: row[S.promptLength],
        };
    });
    const L = layout.load;
    const run = {
        name,
        mode,
        status,
        load: {
            outcome: this.nameOf('load_status', load[L.status]),
            field: this.nameOf('map_field', load[L.field]),
            found: load[L.found],
            capacity: load[L.capacity],
        },
        searches,
        lineCount: m._tagfind_line_count(),
    };
    const R = layout.sprite_read;
    const read = this.view(m._tagfind_sprite_read(), R.stride);
    run.spriteRead = { table: this.nameOf('sprite_table', read[R.status]), count: read[R.count], records: read[R.records], capacity: read[R.capacity] };
    if (keep === 'counts') {
        return run;
    }
    if (keep === 'kinds') {
        run.kinds = this.kinds(null);
        return run;
    }
    if (keep === 'all') {
        run.sectorCount = m._tagfind_sector_count();
        run.sectors = this.ints(m._tagfind_sectors(), layout.sector.stride * run.sectorCount);
    }
    const size = m._tagfind_output_size() >>> 0;
    const output = m._tagfind_output() >>> 0;
    run.output = m.HEAPU8.slice(output, output + size);
    run.lines = this.ints(m._tagfind_lines(), layout.line.stride * run.lineCount);
    if (keep === 'all') {
        // The tables copied out of the module's memory, and every kind's
        // view of them over those copies, which outlive the next run.
        run.kinds = this.kinds(run);
        run.wallCount = run.kinds.wall.count;
        run.walls = run.kinds.wall.table = run.kinds.wall.table.slice();
        run.spriteCount = run.kinds.sprite.count;
        run.sprites = run.kinds.sprite.table = run.kinds.sprite.table.slice();
    }
    return run;
};

// A view of int32 in the module's memory: valid until the next call into it.
Core.prototype.view = function (pointer, count) {
    const first = (pointer >>> 0) / 4;
    return this.module.HEAP32.subarray(first, first + count);
};

// The last run's tables of every kind as objects.js takes them: { table,
// stride, count } and each field's place; over the module's memory, read
// before anything else runs in it, but the sectors' where the run copied
// them (`run.sectors`).
Core.prototype.kinds = function (run) {
    const m = this.module;
    const layout = this.layout;
    const take = (pointer, count) => this.view(pointer, count);
    const W = layout.wall;
    const P = layout.sprite;
    const S = layout.sector;
    const wallCount = m._tagfind_wall_count();
    const spriteCount = m._tagfind_sprite_count();
    const sectorCount = run ? run.sectorCount : m._tagfind_sector_count();
    const sectors = run ? run.sectors : take(m._tagfind_sectors(), S.stride * sectorCount);
    return {
        sector: { table: sectors, stride: S.stride, count: sectorCount, lotag: S.lotag, hitag: S.hitag, firstWall: S.firstWall, wallCount: S.wallCount },
        wall: { table: take(m._tagfind_walls(), W.stride * wallCount), stride: W.stride, count: wallCount, lotag: W.lotag, hitag: W.hitag, x: W.x, y: W.y, sector: W.sector },
        sprite: { table: take(m._tagfind_sprites(), P.stride * spriteCount), stride: P.stride, count: spriteCount, lotag: P.lotag, hitag: P.hitag, x: P.x, y: P.y, sector: P.sector },
    };
};

// The last run's map's fingerprint: two readings of a map are the same where theirs are.
Core.prototype.fingerprint = function () {
    const words = this.ints(this.module._tagfind_map_fingerprint(), 2);
    return (words[1] >>> 0).toString(16) + ':' + (words[0] >>> 0).toString(16);
};

// The values the searches compare for these answers, as the console
// reads them: the same for every map that loads, found here on a map of
// no sectors. Each is { hasValue, value, readNumber } or null for a
// search that the mode does not run.
Core.prototype.values = function (mode, input) {
    return this.run('', 'empty', mode, input, 'counts').searches;
};

// Runs the tool once, so that the core's code is compiled while the
// page is idle rather than when the first map is picked (the module
// compiles each function when it is first called).
Core.prototype.warm = function () {
    this.run('', 'empty', 'both', '1\n1\n', 'all');
};

// Whether the run's map loaded: the one test of it, whatever the run was asked to copy out.
function loaded(run) {
    return run.load.outcome === LOADED;
}

export { start, LOADED, loaded };
