// The console tool's run, compiled into tagfind-core.js, as the page calls
// it: a picked file's name and bytes and the answers go in; the bytes
// printed and the binding's tables of numbers come out. Every number the
// page shows is read from those tables, never from the printed text.
'use strict';

var tagfindPage = self.tagfindPage || (self.tagfindPage = {});

(function (page) {
    // The command lines, as the binding numbers them.
    const MODES = { lotag: 0, hitag: 1, both: 2 };
    // The binding's tables, by the field orders of binding.cpp's enums.
    const TABLES = { load: 0, search: 1, line: 2, sector: 3, wall: 4 };
    const LOAD = { status: 0, field: 1, found: 2, capacity: 3 };
    const SEARCH = { ran: 0, readNumber: 1, hasValue: 2, value: 3, lines: 4, firstLine: 5, promptStart: 6 };
    const LINE = { search: 0, sector: 1, wallCount: 2, firstWall: 3, hasCoOrds: 4, x: 5, y: 6, lotag: 7, hitag: 8, start: 9, length: 10 };
    const FIELD_COUNTS = { load: 4, search: 7, line: 11, sector: 4, wall: 2 };
    const LOAD_OUTCOMES = ['loaded', 'cannot-open', 'too-short', 'bad-version', 'over-capacity'];
    const LOAD_FIELDS = ['none', 'version', 'sector count', 'wall count'];

    function start() {
        if (typeof createTagfind !== 'function') {
            return Promise.reject(new Error('tagfind-core.js did not load'));
        }
        let made;
        try {
            made = createTagfind();
        } catch (error) {
            return Promise.reject(error);
        }
        return Promise.resolve(made.ready || made).then((module) => new Core(module));
    }

    function Core(module) {
        this.module = module;
        for (const [table, count] of Object.entries(FIELD_COUNTS)) {
            if (module._tagfind_field_counts(TABLES[table]) !== count) {
                throw new Error('tagfind-core.js was built from another binding: its ' + table + ' table differs');
            }
        }
        this.version = this.cString(module._tagfind_version());
        this.readLimit = module._tagfind_map_read_limit() >>> 0;
        this.mostPixels = module._tagfind_plan_most_pixels();
        this.encoder = new TextEncoder();
        this.decoder = new TextDecoder();
    }

    Core.prototype.cString = function (pointer) {
        const heap = this.module.HEAPU8;
        let end = pointer >>> 0;
        while (heap[end] !== 0) {
            ++end;
        }
        return new TextDecoder().decode(heap.subarray(pointer >>> 0, end));
    };

    // Copies out of the module's memory, which moves when it grows.
    Core.prototype.ints = function (pointer, count) {
        const first = (pointer >>> 0) / 4;
        return this.module.HEAP32.slice(first, first + count);
    };

    // Runs `tagfind NAME OPTIONS` over the map's bytes (null: a file that
    // could not be read) with `answers` as standard input. `keep` says what
    // to copy out besides the outcome: 'counts' nothing more, for a run
    // that is only counted; 'lines' the output and its lines; 'all' the
    // loaded sectors and walls too, which only a new map changes.
    Core.prototype.run = function (name, bytes, mode, answers, keep) {
        const m = this.module;
        const nameBytes = this.encoder.encode(name);
        const typed = this.encoder.encode(answers);
        const map = bytes || new Uint8Array(0);
        const at = m._tagfind_input(nameBytes.length + map.length + typed.length) >>> 0;
        m.HEAPU8.set(nameBytes, at);
        m.HEAPU8.set(map, at + nameBytes.length);
        m.HEAPU8.set(typed, at + nameBytes.length + map.length);
        const status = m._tagfind_run(nameBytes.length, map.length, typed.length, MODES[mode], bytes ? 1 : 0);

        const load = this.ints(m._tagfind_load(), FIELD_COUNTS.load);
        const searchTable = this.ints(m._tagfind_searches(), 2 * FIELD_COUNTS.search);
        const searches = [0, 1].map((index) => {
            const row = searchTable.subarray(index * FIELD_COUNTS.search, (index + 1) * FIELD_COUNTS.search);
            if (!row[SEARCH.ran]) {
                return null;
            }
            return {
                field: index === 0 ? 'lotag' : 'hitag',
                readNumber: row[SEARCH.readNumber] === 1,
                hasValue: row[SEARCH.hasValue] === 1,
                value: row[SEARCH.value],
                lines: row[SEARCH.lines],
                firstLine: row[SEARCH.firstLine],
                promptStart: row[SEARCH.promptStart],
            };
        });
        const run = {
            name,
            mode,
            status,
            load: {
                outcome: LOAD_OUTCOMES[load[LOAD.status]] || 'cannot-open',
                field: LOAD_FIELDS[load[LOAD.field]] || 'none',
                found: load[LOAD.found],
                capacity: load[LOAD.capacity],
            },
            searches,
            lineCount: m._tagfind_line_count(),
        };
        if (keep === 'counts') {
            return run;
        }
        const size = m._tagfind_output_size() >>> 0;
        const output = m._tagfind_output() >>> 0;
        run.output = m.HEAPU8.slice(output, output + size);
        run.lines = this.ints(m._tagfind_lines(), FIELD_COUNTS.line * run.lineCount);
        if (keep !== 'all') {
            return run;
        }
        run.sectorCount = m._tagfind_sector_count();
        run.sectors = this.ints(m._tagfind_sectors(), FIELD_COUNTS.sector * run.sectorCount);
        run.wallCount = m._tagfind_wall_count();
        run.walls = this.ints(m._tagfind_walls(), FIELD_COUNTS.wall * run.wallCount);
        return run;
    };

    // The plan's picture, stamped by the binding: `walls` (x, y each) and
    // `kinds` (each wall's searches) for `count` walls, `rings` (a wall and
    // its searches each), `sizes` (in pixels: a plain wall's dot's radius, a
    // marked one's, the ring's radius and thickness); an ImageData over the
    // module's memory, to be put on the canvas before anything else runs in
    // the module.
    Core.prototype.drawPlan = function (width, height, walls, kinds, count, rings, offsetX, offsetY, scale, sizes, colours) {
        const m = this.module;
        // Each call may move the memory: the views are taken after it. The
        // binding gives no room (null) for more than a map or a run holds.
        const ringCount = rings.length >> 1;
        const wallsAt = m._tagfind_plan_walls(count) >>> 0;
        const kindsAt = wallsAt && m._tagfind_plan_kinds(count) >>> 0;
        const ringsAt = kindsAt && m._tagfind_plan_rings(ringCount) >>> 0;
        if (!ringsAt || walls.length < 2 * count || kinds.length < count) {
            throw new Error('the plan has more walls or rings than a map holds');
        }
        m.HEAP32.set(walls.subarray(0, 2 * count), wallsAt / 4);
        m.HEAPU8.set(kinds.subarray(0, count), kindsAt);
        m.HEAP32.set(rings.subarray(0, 2 * ringCount), ringsAt / 4);
        const sizesAt = m._tagfind_plan_sizes() >>> 0;
        m.HEAPF64.set(sizes, sizesAt / 8);
        const pixels = m._tagfind_plan_draw(width, height, offsetX, offsetY, scale, colours[0], colours[1], colours[2], colours[3]) >>> 0;
        return pixels ? new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, pixels, 4 * width * height), width, height) : null;
    };

    // The picked sector's walls, `first` up to `end` of the walls the last
    // drawPlan wrote, as dots of `radius` pixels in `colour` (the view's
    // offsets and scale in CSS pixels, `ratio` pixels each): an ImageData
    // over the module's memory (null for a picture too large to draw), the
    // box that holds them (null for none) and the SVG path that lists them.
    Core.prototype.drawPicked = function (width, height, viewX, viewY, scale, ratio, radius, first, end, colour) {
        const m = this.module;
        const pixels = m._tagfind_plan_picked(width, height, viewX, viewY, scale, ratio, radius, first, end, colour) >>> 0;
        const box = this.ints(m._tagfind_plan_picked_box(), 4);
        const pathAt = m._tagfind_plan_picked_path() >>> 0;
        const pathSize = m._tagfind_plan_picked_path_size() >>> 0;
        const path = this.decoder.decode(m.HEAPU8.subarray(pathAt, pathAt + pathSize));
        return {
            image: pixels ? new ImageData(new Uint8ClampedArray(m.HEAPU8.buffer, pixels, 4 * width * height), width, height) : null,
            box: box[2] > box[0] && box[3] > box[1] ? Array.from(box) : null,
            path,
        };
    };

    // Runs the tool once on a map of one sector and draws its plan, so that
    // the core's code is compiled while the page is idle rather than when
    // the first map is picked (the module compiles each function when it is
    // first called).
    Core.prototype.warm = function () {
        const bytes = new Uint8Array(4 + 16 + 2 + 40 + 2 + 32);
        const view = new DataView(bytes.buffer);
        view.setInt32(0, 7, true);
        view.setInt16(20, 1, true);
        view.setInt16(24, 1, true);
        view.setInt16(22 + 34, 1, true);
        view.setInt16(22 + 36, 1, true);
        view.setInt16(22 + 40, 1, true);
        const run = this.run('warm.map', bytes, 'both', '1\n1\n', 'all');
        this.drawPlan(4, 4, run.walls, new Uint8Array([3]), 1, new Int32Array([0, 3]), 0.5, 0.5, 1.5, [1.6, 2, 7, 2], [0, 0, 0, 0]);
        this.drawPicked(4, 4, 0.5, 0.5, 1.5, 1, 4.5, 0, 1, 0);
    };

    page.core = { start, LINE, LINE_FIELDS: FIELD_COUNTS.line, SECTOR_FIELDS: FIELD_COUNTS.sector };
})(tagfindPage);
