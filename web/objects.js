// Every object that carries a tag: sectors, walls and sprites. A door
// sector, the wall switch and the sprite that open it carry one value, so
// each answer about a tag (what carries it, what is free, what is lone,
// what a picked object is linked to) is an answer about all three kinds.
//
// Two indexes, of two costs:
// - a map's Summary, kept for every map of a mod: per kind and field only
//   the distinct values, how many objects carry each and the first of
//   them, and per kind the distinct (lotag, hitag) pairs with their counts
//   (so that what two searches find together is counted once), packed in
//   one Int32Array. A map whose walls and sprites all carry one value
//   holds a few dozen numbers, whatever its size.
// - the shown map's Objects: every object's tags and place, and per kind
//   and field the objects in order of value, so that the objects carrying
//   a value are a slice, never a search.
// Both are built from the core's tables as it lays them out (a row of
// `stride` int32 each, the fields at the places given), read in place.

const KINDS = Object.freeze(['sector', 'wall', 'sprite']);
const FIELDS = Object.freeze(['lotag', 'hitag']);
// A tag's 16 bits, as an index into tables of every value.
const VALUES = 65536;
const OFFSET = 32768;
const TAG_MAX = 32767;

// Scratch tables, reused by every build (one build runs at a time): per
// value a count, a first object and the build that last touched it.
const scratch = {
    build: 0,
    stamps: new Uint32Array(VALUES),
    counts: new Int32Array(VALUES),
    firsts: new Int32Array(VALUES),
    touched: new Int32Array(VALUES),
    // A picked object's values to follow, per field and value: how many of
    // its own (itself, a sector's walls and the sprites in it) carry each;
    // made when an object is first picked.
    linkStamps: null,
    linkCounts: null,
    linkTouched: null,
    // The pairs' hash table, grown to the largest table seen.
    bits: 0,
    pairStamps: null,
    pairKeys: null,
    pairCounts: null,
    pairFirsts: null,
    pairTouched: null,
};

function nextBuild() {
    scratch.build = (scratch.build + 1) >>> 0;
    if (scratch.build === 0) {
        // After 2^32 builds the stamps wrap: cleared once, so none is mistaken for this build's.
        scratch.stamps.fill(0);
        if (scratch.linkStamps) {
            scratch.linkStamps.fill(0);
        }
        if (scratch.pairStamps) {
            scratch.pairStamps.fill(0);
        }
        scratch.build = 1;
    }
    return scratch.build;
}

function pairRoom(count) {
    let bits = 4;
    while (1 << bits < 2 * count) {
        ++bits;
    }
    if (bits > scratch.bits) {
        const size = 1 << bits;
        scratch.bits = bits;
        scratch.pairStamps = new Uint32Array(size);
        scratch.pairKeys = new Int32Array(size);
        scratch.pairCounts = new Int32Array(size);
        scratch.pairFirsts = new Int32Array(size);
        scratch.pairTouched = new Int32Array(size);
    }
    return scratch.bits;
}

// A pair of tags as one number: the lotag in the high half, so that keys
// in ascending order are the pairs by lotag, then by hitag's 16 bits.
function pairKey(lotag, hitag) {
    return (lotag << 16) | (hitag & 0xffff);
}

// The first place in list[at, at + n) whose value is `value` or more, as an offset from `at`.
function lowerBound(list, at, n, value) {
    let low = 0;
    let high = n;
    while (low < high) {
        const middle = (low + high) >> 1;
        if (list[at + middle] < value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

// The packed summary being built, grown to the largest seen: written in
// place, so that a map of a mod leaves one array behind and no others
// (a mod of 2,000 maps would otherwise leave tens of thousands for the
// collector, and the allocator's holes between them).
let building = new Int32Array(4096);

function room(size) {
    if (building.length < size) {
        const grown = new Int32Array(Math.max(size, 2 * building.length));
        grown.set(building);
        building = grown;
    }
}

// One kind's tags, summed into `building` from `at` on: its pairs' keys
// and counts, then per field its distinct values, their counts and their
// first objects; the kind's header (6 numbers from `header`) says where
// each lies and how many. Returns where the next kind begins.
function summariseKind(table, stride, lotagAt, hitagAt, count, header, at) {
    const bits = pairRoom(count);
    const mask = (1 << bits) - 1;
    const build = nextBuild();
    const { pairStamps, pairKeys, pairCounts, pairFirsts, pairTouched } = scratch;
    let pairs = 0;
    // Neighbours often carry the same pair (a loop's untagged walls, a
    // row of the same item): counted without a look-up.
    let lastKey = 0;
    let lastSlot = -1;
    for (let i = 0, row = 0; i < count; ++i, row += stride) {
        const key = pairKey(table[row + lotagAt], table[row + hitagAt]);
        if (key === lastKey && lastSlot >= 0) {
            pairCounts[lastSlot] += 1;
            continue;
        }
        let slot = Math.imul(key, 0x9e3779b1) >>> (32 - bits);
        while (pairStamps[slot] === build && pairKeys[slot] !== key) {
            slot = (slot + 1) & mask;
        }
        if (pairStamps[slot] !== build) {
            pairStamps[slot] = build;
            pairKeys[slot] = key;
            pairCounts[slot] = 0;
            pairFirsts[slot] = i;
            pairTouched[pairs++] = slot;
        }
        pairCounts[slot] += 1;
        lastKey = key;
        lastSlot = slot;
    }
    // The keys, ascending, then each one's count, found again by its slot.
    room(at + 2 * pairs + 6 * pairs);
    const keys = building.subarray(at, at + pairs);
    for (let p = 0; p < pairs; ++p) {
        keys[p] = pairKeys[pairTouched[p]];
    }
    keys.sort();
    const slots = pairTouched;
    for (let p = 0; p < pairs; ++p) {
        let slot = Math.imul(keys[p], 0x9e3779b1) >>> (32 - bits);
        while (pairKeys[slot] !== keys[p]) {
            slot = (slot + 1) & mask;
        }
        slots[p] = slot;
        building[at + pairs + p] = pairCounts[slot];
    }
    building[header] = at;
    building[header + 1] = pairs;
    at += 2 * pairs;
    // Each field's distinct values, from the pairs.
    const { stamps, counts, firsts, touched } = scratch;
    for (let f = 0; f < FIELDS.length; ++f) {
        const fieldBuild = nextBuild();
        let distinct = 0;
        for (let p = 0; p < pairs; ++p) {
            const key = keys[p];
            const v = (f === 0 ? key >> 16 : (key << 16) >> 16) + OFFSET;
            const slot = slots[p];
            if (stamps[v] !== fieldBuild) {
                stamps[v] = fieldBuild;
                counts[v] = 0;
                firsts[v] = pairFirsts[slot];
                touched[distinct++] = v;
            }
            counts[v] += pairCounts[slot];
            if (pairFirsts[slot] < firsts[v]) {
                firsts[v] = pairFirsts[slot];
            }
        }
        const values = touched.subarray(0, distinct).sort();
        room(at + 3 * distinct);
        for (let k = 0; k < distinct; ++k) {
            building[at + k] = values[k] - OFFSET;
            building[at + distinct + k] = counts[values[k]];
            building[at + 2 * distinct + k] = firsts[values[k]];
        }
        building[header + 2 + 2 * f] = at;
        building[header + 3 + 2 * f] = distinct;
        at += 3 * distinct;
    }
    return at;
}

// A kind's table as the core gives it: { table, stride, lotag, hitag,
// count } (lotag and hitag: the fields' places in a row), or null for a
// kind the map has none of.
function Summary(kinds) {
    // Per kind: its pairs' place and number, then per field the place and number of its values.
    const HEADER = 6 * KINDS.length;
    room(HEADER);
    building.fill(0, 0, HEADER);
    let at = HEADER;
    KINDS.forEach((kind, k) => {
        const source = kinds[kind];
        if (source && source.count > 0) {
            at = summariseKind(source.table, source.stride, source.lotag, source.hitag, source.count, 6 * k, at);
        } else {
            for (let h = 0; h < 6; h += 2) {
                building[6 * k + h] = at;
            }
        }
    });
    this.packed = building.slice(0, at);
    this.totals = KINDS.map((kind) => (kinds[kind] ? Math.max(kinds[kind].count, 0) : 0));
}

function kindAt(kind) {
    const k = KINDS.indexOf(kind);
    if (k < 0) {
        throw new Error('no kind of object is named ' + kind);
    }
    return k;
}

function fieldAt(field) {
    const f = FIELDS.indexOf(field);
    if (f < 0) {
        throw new Error('no tag field is named ' + field);
    }
    return f;
}

// How many objects of the kind the map holds.
Summary.prototype.total = function (kind) {
    return this.totals[kindAt(kind)];
};

// A field's values of a kind: where they lie in `packed` and how many.
Summary.prototype.span = function (kind, field) {
    const base = 6 * kindAt(kind) + 2 + 2 * fieldAt(field);
    return { at: this.packed[base], n: this.packed[base + 1] };
};

// Where `value` is among a kind's values of a field, or -1.
Summary.prototype.place = function (kind, field, value) {
    const { at, n } = this.span(kind, field);
    const k = lowerBound(this.packed, at, n, value);
    return k < n && this.packed[at + k] === value ? k : -1;
};

// How many objects of `kind` carry `value` in `field`.
Summary.prototype.count = function (kind, field, value) {
    const { at, n } = this.span(kind, field);
    const k = lowerBound(this.packed, at, n, value);
    return k < n && this.packed[at + k] === value ? this.packed[at + n + k] : 0;
};

// The lowest-numbered object of `kind` that carries `value` in `field`, or -1.
Summary.prototype.first = function (kind, field, value) {
    const { at, n } = this.span(kind, field);
    const k = lowerBound(this.packed, at, n, value);
    return k < n && this.packed[at + k] === value ? this.packed[at + 2 * n + k] : -1;
};

// How many objects of `kind` carry both `lotag` and `hitag`.
Summary.prototype.both = function (kind, lotag, hitag) {
    const k = 6 * kindAt(kind);
    const at = this.packed[k];
    const n = this.packed[k + 1];
    const key = pairKey(lotag, hitag);
    const p = lowerBound(this.packed, at, n, key);
    return p < n && this.packed[at + p] === key ? this.packed[at + n + p] : 0;
};

// A kind's values of a field, ascending, with how many carry each and the first that does.
Summary.prototype.values = function (kind, field) {
    const { at, n } = this.span(kind, field);
    return { values: this.packed.subarray(at, at + n), counts: this.packed.subarray(at + n, at + 2 * n), firsts: this.packed.subarray(at + 2 * n, at + 3 * n) };
};

// The value a search compares, where it can match a tag: `search` is the
// core's ({ hasValue, value }) or null for a search that does not run.
function searched(search) {
    return search && search.hasValue && search.value >= -OFFSET && search.value <= TAG_MAX ? search.value : null;
}

// What the searches of `values` (per field: the core's search, or null)
// find of `kind`: per field the objects that carry its value (null where
// the search compared nothing a tag can hold, 0 where it found none), and
// the objects found in all, each once.
Summary.prototype.found = function (kind, values) {
    const lotag = searched(values.lotag);
    const hitag = searched(values.hitag);
    const byLotag = values.lotag && values.lotag.hasValue ? (lotag === null ? 0 : this.count(kind, 'lotag', lotag)) : null;
    const byHitag = values.hitag && values.hitag.hasValue ? (hitag === null ? 0 : this.count(kind, 'hitag', hitag)) : null;
    let objects = (byLotag || 0) + (byHitag || 0);
    if (byLotag && byHitag) {
        objects -= this.both(kind, lotag, hitag);
    }
    return { lotag: byLotag, hitag: byHitag, objects: byLotag === null && byHitag === null ? null : objects };
};

// The values in use in `field`, ascending, with the objects of each kind
// that carry each: [{ field, value, count, walls, sprites }] (count: the
// sectors, as the tags in use have always counted them).
Summary.prototype.inUse = function (field) {
    const lists = KINDS.map((kind) => this.values(kind, field));
    const places = [0, 0, 0];
    const rows = [];
    for (;;) {
        let value = Infinity;
        for (let k = 0; k < KINDS.length; ++k) {
            if (places[k] < lists[k].values.length && lists[k].values[places[k]] < value) {
                value = lists[k].values[places[k]];
            }
        }
        if (value === Infinity) {
            return rows;
        }
        const carried = [0, 0, 0];
        for (let k = 0; k < KINDS.length; ++k) {
            if (places[k] < lists[k].values.length && lists[k].values[places[k]] === value) {
                carried[k] = lists[k].counts[places[k]];
                ++places[k];
            }
        }
        rows.push({ field, value, count: carried[0], walls: carried[1], sprites: carried[2] });
    }
};

// The values of `field` that a single object of the map carries, whatever
// its kind: [{ field, value, kind, index }], ascending. A value that one
// sector and one sprite share is a link, and not among them.
Summary.prototype.lone = function (field) {
    const rows = [];
    for (const row of this.inUse(field)) {
        if (row.count + row.walls + row.sprites === 1) {
            const kind = row.count ? 'sector' : row.walls ? 'wall' : 'sprite';
            rows.push({ field, value: row.value, kind, index: this.first(kind, field, row.value) });
        }
    }
    return rows;
};

// Whether any object carries `value` in any of `fields`.
Summary.prototype.carried = function (fields, value) {
    for (const kind of KINDS) {
        for (const field of fields) {
            if (this.place(kind, field, value) >= 0) {
                return true;
            }
        }
    }
    return false;
};

// The lowest value from 1 up that no object of the map carries in any of
// `fields` (one field's name, or both for a value free in either); null
// when every one is taken.
Summary.prototype.free = function (fields) {
    const list = typeof fields === 'string' ? [fields] : fields;
    const spans = [];
    for (const kind of KINDS) {
        for (const field of list) {
            const span = this.span(kind, field);
            spans.push({ at: span.at, end: span.at + span.n, k: span.at + lowerBound(this.packed, span.at, span.n, 1) });
        }
    }
    let free = 1;
    for (;;) {
        let taken = false;
        for (const span of spans) {
            while (span.k < span.end && this.packed[span.k] < free) {
                ++span.k;
            }
            if (span.k < span.end && this.packed[span.k] === free) {
                taken = true;
            }
        }
        if (!taken) {
            return free <= TAG_MAX ? free : null;
        }
        ++free;
    }
};

// The bytes a summary holds, for the figures of a mod's memory.
Summary.prototype.bytes = function () {
    return this.packed.byteLength;
};

// The sum of many maps' summaries: per field and value, how many objects
// of each kind carry it and in how many maps any does; only the values
// some map carries are held. A map is added as it is read and taken out
// as it goes, in either order.
function Inventory() {
    this.maps = 0;
    // Per field: value -> [sectors, walls, sprites, maps].
    this.fields = {};
    for (const field of FIELDS) {
        this.fields[field] = new Map();
    }
}

Inventory.prototype.apply = function (summary, sign) {
    this.maps += sign;
    for (const field of FIELDS) {
        const sum = this.fields[field];
        // One map's kinds count a value once among its maps.
        const seen = new Set();
        KINDS.forEach((kind, k) => {
            const { values, counts } = summary.values(kind, field);
            for (let i = 0; i < values.length; ++i) {
                const value = values[i];
                let held = sum.get(value);
                if (!held) {
                    held = [0, 0, 0, 0];
                    sum.set(value, held);
                }
                held[k] += sign * counts[i];
                if (!seen.has(value)) {
                    seen.add(value);
                    held[3] += sign;
                }
            }
        });
        // A value no map carries any more goes, once every kind is counted.
        for (const value of seen) {
            if (sum.get(value)[3] === 0) {
                sum.delete(value);
            }
        }
    }
};

Inventory.prototype.add = function (summary) {
    this.apply(summary, 1);
};

Inventory.prototype.remove = function (summary) {
    this.apply(summary, -1);
};

// { field, value, count, walls, sprites, maps } per value in use, ascending.
Inventory.prototype.inUse = function (field) {
    const sum = this.fields[field];
    const values = Int32Array.from(sum.keys()).sort();
    const rows = new Array(values.length);
    for (let i = 0; i < values.length; ++i) {
        const held = sum.get(values[i]);
        rows[i] = { field, value: values[i], count: held[0], walls: held[1], sprites: held[2], maps: held[3] };
    }
    return rows;
};

// The lowest value from 1 up that no object of any map carries in any of
// `fields` (as Summary.free takes them); null when none is.
Inventory.prototype.free = function (fields) {
    const list = (typeof fields === 'string' ? [fields] : fields).map((field) => this.fields[field]);
    for (let value = 1; value <= TAG_MAX; ++value) {
        if (list.every((sum) => !sum.has(value))) {
            return value;
        }
    }
    return null;
};

// The lone values of every map: per map (in the order given, `maps`
// being [{ map, summary }]), the values of `field` that one object of
// that map carries. Links never cross maps, so a value lone in one map
// is listed for it whatever other maps carry.
function loneInEvery(maps, field) {
    const rows = [];
    for (const { map, summary } of maps) {
        for (const row of summary.lone(field)) {
            row.map = map;
            rows.push(row);
        }
    }
    return rows;
}

// One field of one kind of the shown map: its objects in order of value
// (then of index), and where each value's objects begin in that order.
function FieldOrder(summary, kind, field, tags, count) {
    const { values, counts } = summary.values(kind, field);
    const starts = new Int32Array(values.length + 1);
    const cursor = scratch.counts;
    for (let k = 0; k < values.length; ++k) {
        starts[k + 1] = starts[k] + counts[k];
        cursor[values[k] + OFFSET] = starts[k];
    }
    const order = count <= VALUES ? new Uint16Array(count) : new Int32Array(count);
    for (let i = 0; i < count; ++i) {
        order[cursor[tags[i] + OFFSET]++] = i;
    }
    this.values = values;
    this.starts = starts;
    this.order = order;
}

// The objects that carry `value`, ascending (none for a value beyond 16 bits).
FieldOrder.prototype.of = function (value) {
    const k = lowerBound(this.values, 0, this.values.length, value);
    return k < this.values.length && this.values[k] === value ? this.order.subarray(this.starts[k], this.starts[k + 1]) : this.order.subarray(0, 0);
};

// A table's column as its own typed array.
function column(source, at, Type) {
    const out = new Type(Math.max(source.count, 0));
    for (let i = 0, row = 0; i < out.length; ++i, row += source.stride) {
        out[i] = source.table[row + at];
    }
    return out;
}

// The shown map's objects, from the core's tables: `kinds` as Summary
// takes them, each also naming where its other fields lie: a sector's
// first_wall and wall_count; a wall's x, y and sector (the one whose
// walls hold it); a sprite's x, y and sector (the one it stands in, -1
// for none). The summary is the map's, built once for both.
function Objects(kinds, summary) {
    this.summary = summary || new Summary(kinds);
    this.kinds = {};
    for (const kind of KINDS) {
        const source = kinds[kind] || { table: new Int32Array(0), stride: 1, count: 0 };
        const count = Math.max(source.count, 0);
        const own = {
            count,
            lotag: source.count > 0 ? column(source, source.lotag, Int16Array) : new Int16Array(0),
            hitag: source.count > 0 ? column(source, source.hitag, Int16Array) : new Int16Array(0),
        };
        for (const name of ['x', 'y', 'sector', 'firstWall', 'wallCount']) {
            if (source[name] !== undefined && source.count > 0) {
                own[name] = column(source, source[name], Int32Array);
            }
        }
        own.fields = {};
        for (const field of FIELDS) {
            own.fields[field] = new FieldOrder(this.summary, kind, field, own[field], count);
        }
        this.kinds[kind] = own;
    }
    // The points' extent, walls' and sprites' ({ x: [least, most], y }): as
    // wide as the table's x and y columns need be.
    this.extent = { x: [0, 0], y: [0, 0] };
    for (const kind of ['wall', 'sprite']) {
        const own = this.kinds[kind];
        for (const axis of ['x', 'y']) {
            const values = own[axis] || [];
            const range = this.extent[axis];
            for (let i = 0; i < own.count; ++i) {
                if (values[i] < range[0]) {
                    range[0] = values[i];
                } else if (values[i] > range[1]) {
                    range[1] = values[i];
                }
            }
        }
    }
    // The sprites standing in each sector, ascending: a sector's own run of them.
    const sprites = this.kinds.sprite;
    const sectors = this.kinds.sector.count;
    this.spriteStarts = new Int32Array(sectors + 2);
    this.spritesBySector = new Int32Array(sprites.count);
    if (sprites.count && sprites.sector) {
        // Place 0 for sprites in no sector of the table, then one per sector.
        const placeOf = (sector) => (sector >= 0 && sector < sectors ? sector + 1 : 0);
        for (let i = 0; i < sprites.count; ++i) {
            this.spriteStarts[placeOf(sprites.sector[i]) + 1] += 1;
        }
        for (let s = 1; s < sectors + 2; ++s) {
            this.spriteStarts[s] += this.spriteStarts[s - 1];
        }
        const cursor = this.spriteStarts.slice();
        for (let i = 0; i < sprites.count; ++i) {
            this.spritesBySector[cursor[placeOf(sprites.sector[i])]++] = i;
        }
    }
}

// The objects of `kind` that carry `value` in `field`, ascending.
Objects.prototype.carrying = function (kind, field, value) {
    return this.kinds[kind].fields[field].of(value);
};

// The walls of sector `sector` that lie in the wall table: first_wall to
// first_wall + wall_count - 1, as [first, end).
Objects.prototype.wallsOf = function (sector) {
    const own = this.kinds.sector;
    if (sector < 0 || sector >= own.count || !own.firstWall) {
        return [0, 0];
    }
    const first = Math.max(own.firstWall[sector], 0);
    const end = Math.min(own.firstWall[sector] + Math.max(own.wallCount[sector], 0), this.kinds.wall.count);
    return end > first ? [first, end] : [0, 0];
};

// The sprites standing in sector `sector`, ascending.
Objects.prototype.spritesIn = function (sector) {
    if (sector < 0 || sector >= this.kinds.sector.count) {
        return this.spritesBySector.subarray(0, 0);
    }
    return this.spritesBySector.subarray(this.spriteStarts[sector + 1], this.spriteStarts[sector + 2]);
};

// The sector an object is counted in: a sector's own, a wall's (the one
// whose walls hold it), a sprite's (the one it stands in); -1 for none.
Objects.prototype.sectorOf = function (kind, index) {
    if (kind === 'sector') {
        return index;
    }
    const own = this.kinds[kind];
    return own.sector && index >= 0 && index < own.count ? own.sector[index] : -1;
};

// What the searches of `values` find of each kind but sectors (whose
// lines the console's report gives, in its order): per field that ran
// with a value, per kind, the objects carrying it, ascending.
Objects.prototype.matches = function (values) {
    const found = {};
    for (const field of FIELDS) {
        const value = searched(values[field]);
        if (values[field] && values[field].hasValue) {
            found[field] = {};
            for (const kind of KINDS) {
                found[field][kind] = value === null ? this.kinds[kind].fields[field].order.subarray(0, 0) : this.carrying(kind, field, value);
            }
        }
    }
    return found;
};

// The searches of `matches` (Objects.matches) as bits per object of `kind`: 1 lotag, 2 hitag, 3 both.
Objects.prototype.marks = function (kind, matches) {
    const bits = new Uint8Array(this.kinds[kind].count);
    FIELDS.forEach((field, f) => {
        if (matches[field]) {
            // An index loop: a typed array's iterator costs milliseconds on a full map.
            const list = matches[field][kind];
            const bit = 1 << f;
            for (let k = 0; k < list.length; ++k) {
                bits[list[k]] |= bit;
            }
        }
    });
    return bits;
};

// An object's row of the table of matches, for `search`: its kind and
// index, its sector, its point and its tags (a wall's or a sprite's own
// point; the walls column is a sector's alone).
Objects.prototype.row = function (search, kind, index) {
    const own = this.kinds[kind];
    return {
        search,
        searchIndex: FIELDS.indexOf(search),
        kind,
        kindIndex: KINDS.indexOf(kind),
        index,
        sector: this.sectorOf(kind, index),
        wallCount: null,
        hasCoOrds: true,
        x: own.x[index],
        y: own.y[index],
        lotag: own.lotag[index],
        hitag: own.hitag[index],
    };
};

// The links of a picked object: the other objects of the map that share
// its lotag or hitag (not 0), and for a sector those that share the tags
// of its walls and of the sprites standing in it. Grouped by value, the
// values fewest objects carry first (two or three that share one are a
// link; one that dozens carry is a kind, such as every door's), each
// with at most `cap` of its objects; at most `groups` values, those
// left out never fewer-carried than one shown. Each group: { field,
// value, carriers (every object of the map that carries it, the picked
// one too), objects ([{ kind, index, own }], the picked one left out;
// `own` for a picked sector's wall or a sprite standing in it), more
// (those left out) }. A sector that spans every wall of a full map is
// followed in one pass over its walls, counted in tables of every value.
Objects.prototype.links = function (kind, index, cap, groups) {
    const own = this.kinds[kind];
    if (!own || index < 0 || index >= own.count) {
        return { groups: [], more: 0 };
    }
    if (!scratch.linkStamps) {
        scratch.linkStamps = new Uint32Array(2 * VALUES);
        scratch.linkCounts = new Int32Array(2 * VALUES);
        scratch.linkTouched = new Int32Array(2 * VALUES);
    }
    const build = nextBuild();
    const { linkStamps, linkCounts, linkTouched } = scratch;
    let followed = 0;
    const follow = (f, value) => {
        if (value !== 0) {
            const key = f * VALUES + value + OFFSET;
            if (linkStamps[key] !== build) {
                linkStamps[key] = build;
                linkCounts[key] = 0;
                linkTouched[followed++] = key;
            }
            linkCounts[key] += 1;
        }
    };
    for (let f = 0; f < FIELDS.length; ++f) {
        follow(f, own[FIELDS[f]][index]);
    }
    let ownWalls = [0, 0];
    if (kind === 'sector') {
        ownWalls = this.wallsOf(index);
        const walls = this.kinds.wall;
        for (let w = ownWalls[0]; w < ownWalls[1]; ++w) {
            follow(0, walls.lotag[w]);
            follow(1, walls.hitag[w]);
        }
        const sprites = this.kinds.sprite;
        const standing = this.spritesIn(index);
        for (let k = 0; k < standing.length; ++k) {
            follow(0, sprites.lotag[standing[k]]);
            follow(1, sprites.hitag[standing[k]]);
        }
    }
    const all = [];
    for (let t = 0; t < followed; ++t) {
        const key = linkTouched[t];
        const field = FIELDS[Math.floor(key / VALUES)];
        const value = (key % VALUES) - OFFSET;
        let carriers = 0;
        for (const other of KINDS) {
            carriers += this.summary.count(other, field, value);
        }
        // Only the picked object carries it, or only it and its own parts: no link.
        if (carriers > linkCounts[key]) {
            all.push({ field, value, carriers });
        }
    }
    all.sort((a, b) => a.carriers - b.carriers || FIELDS.indexOf(a.field) - FIELDS.indexOf(b.field) || a.value - b.value);
    const shown = all.slice(0, groups);
    const isOwn = (other, at) =>
        kind === 'sector' && ((other === 'wall' && at >= ownWalls[0] && at < ownWalls[1]) || (other === 'sprite' && this.kinds.sprite.sector[at] === index));
    for (const group of shown) {
        group.objects = [];
        const picked = own[group.field][index] === group.value ? 1 : 0;
        for (const other of KINDS) {
            const carrying = this.carrying(other, group.field, group.value);
            for (let k = 0; k < carrying.length && group.objects.length < cap; ++k) {
                if (other !== kind || carrying[k] !== index) {
                    group.objects.push({ kind: other, index: carrying[k], own: isOwn(other, carrying[k]) });
                }
            }
        }
        group.more = group.carriers - picked - group.objects.length;
    }
    return { groups: shown, more: all.length - shown.length };
};

export { KINDS, FIELDS, Summary, Inventory, Objects, loneInEvery, pairKey };
