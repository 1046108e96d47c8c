// The tags in use: an index of one map's tags, built once from the core's
// sector table, and the sum of many maps' indexes for a whole mod. The
// sectors that carry a value are looked up, never searched again, so that
// every map of a mod is answered in a few steps per keystroke; the value
// looked up is the one the core read from the answer, and the sectors are
// the ones its table lists, so the answer is the console's.

import * as sorted from './sorted.js';

const FIELDS = Object.freeze(['lotag', 'hitag']);
// A tag's 16 bits, as an index into tables of every value.
const VALUES = 65536;
const OFFSET = 32768;

// One field of one map: its values in ascending order, how many sectors
// carry each (from starts[k] to starts[k + 1] in `sectors`), and the
// sectors in ascending order within each value.
function FieldIndex(tags) {
    const count = tags.length;
    // Sorted by value, then by sector (the report's order within a
    // value), as one key each: a typed array sorts numbers without a
    // comparison function, several times as fast.
    const keys = new Uint32Array(count);
    for (let i = 0; i < count; ++i) {
        keys[i] = (tags[i] + OFFSET) * VALUES + i;
    }
    keys.sort();
    const order = new Uint16Array(count);
    const values = [];
    const starts = [];
    for (let k = 0; k < count; ++k) {
        const value = Math.floor(keys[k] / VALUES) - OFFSET;
        order[k] = keys[k] % VALUES;
        if (k === 0 || value !== values[values.length - 1]) {
            values.push(value);
            starts.push(k);
        }
    }
    starts.push(count);
    this.values = Int16Array.from(values);
    this.starts = Uint16Array.from(starts);
    this.sectors = order;
}

// The first place whose value is `value` or more.
FieldIndex.prototype.lowerBound = function (value) {
    return sorted.lowerBound(this.values, value);
};

// Where `value` is among the values, or -1.
FieldIndex.prototype.find = function (value) {
    const k = this.lowerBound(value);
    return k < this.values.length && this.values[k] === value ? k : -1;
};

// The sectors that carry `value`, ascending (none for a value beyond 16 bits).
FieldIndex.prototype.sectorsOf = function (value) {
    const k = this.find(value);
    return k < 0 ? this.sectors.subarray(0, 0) : this.sectors.subarray(this.starts[k], this.starts[k + 1]);
};

FieldIndex.prototype.countOf = function (value) {
    const k = this.find(value);
    return k < 0 ? 0 : this.starts[k + 1] - this.starts[k];
};

// [value, sectors] per value in use, ascending.
FieldIndex.prototype.inUse = function () {
    const rows = new Array(this.values.length);
    for (let k = 0; k < this.values.length; ++k) {
        rows[k] = [this.values[k], this.starts[k + 1] - this.starts[k]];
    }
    return rows;
};

// The lowest value from 1 up that no sector carries; null when every one is taken.
FieldIndex.prototype.free = function () {
    let free = 1;
    for (let k = this.lowerBound(1); k < this.values.length && this.values[k] === free; ++k) {
        ++free;
    }
    return free <= 32767 ? free : null;
};

// A map's index, from the core's table of its loaded sectors
// (`layout` names the fields of each row): its tags, and per sector the
// numbers of its report line.
function MapIndex(sectors, count, layout) {
    this.count = count;
    const lotags = new Int16Array(count);
    const hitags = new Int16Array(count);
    // Per sector: first_wall, wall_count, has_co_ords, x, y, the rest of its report line.
    this.firstWalls = new Int16Array(count);
    this.wallCounts = new Int16Array(count);
    this.coOrds = new Int32Array(2 * count);
    this.placed = new Uint8Array(count);
    for (let i = 0; i < count; ++i) {
        const at = i * layout.stride;
        lotags[i] = sectors[at + layout.lotag];
        hitags[i] = sectors[at + layout.hitag];
        this.firstWalls[i] = sectors[at + layout.firstWall];
        this.wallCounts[i] = sectors[at + layout.wallCount];
        this.placed[i] = sectors[at + layout.hasCoOrds];
        this.coOrds[2 * i] = sectors[at + layout.x];
        this.coOrds[2 * i + 1] = sectors[at + layout.y];
    }
    this.lotags = lotags;
    this.hitags = hitags;
    this.fields = { lotag: new FieldIndex(lotags), hitag: new FieldIndex(hitags) };
}

// Sector `sector`'s report line for `search`, as the table of matches
// holds one.
MapIndex.prototype.line = function (search, sector) {
    const hasCoOrds = this.placed[sector] === 1;
    return {
        search,
        searchIndex: FIELDS.indexOf(search),
        sector,
        firstWall: this.firstWalls[sector],
        wallCount: this.wallCounts[sector],
        hasCoOrds,
        x: this.coOrds[2 * sector],
        y: this.coOrds[2 * sector + 1],
        lotag: this.lotags[sector],
        hitag: this.hitags[sector],
    };
};

// The other sectors that carry `sector`'s lotag or hitag (where that is
// not 0), field by field: { sector, field, value } each.
MapIndex.prototype.links = function (sector) {
    const links = [];
    for (const field of FIELDS) {
        const value = (field === 'lotag' ? this.lotags : this.hitags)[sector];
        if (value !== 0) {
            for (const other of this.fields[field].sectorsOf(value)) {
                if (other !== sector) {
                    links.push({ sector: other, field, value });
                }
            }
        }
    }
    return links;
};

// What the searches of `values` (the core's, per field: { hasValue,
// value } or null where the search does not run) find in this map: per
// field the sectors listed (null where nothing was searched), the lines
// in all and the distinct sectors.
MapIndex.prototype.answer = function (values) {
    const found = {};
    let lines = 0;
    for (const field of FIELDS) {
        const search = values[field];
        found[field] = search && search.hasValue ? this.fields[field].sectorsOf(search.value) : null;
        lines += found[field] ? found[field].length : 0;
    }
    const sectors = found.lotag && found.hitag ? union(found.lotag, found.hitag) : lines;
    return { found, lines, sectors };
};

// How many sectors two ascending lists hold between them.
function union(a, b) {
    let i = 0;
    let j = 0;
    let both = 0;
    while (i < a.length && j < b.length) {
        if (a[i] === b[j]) {
            ++both;
            ++i;
            ++j;
        } else if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return a.length + b.length - both;
}

// The sum of many maps' indexes: per field and value, how many sectors
// carry it and in how many maps.
function Inventory() {
    this.maps = 0;
    this.fields = {};
    for (const field of FIELDS) {
        this.fields[field] = { sectors: new Int32Array(VALUES), maps: new Int32Array(VALUES), used: 0 };
    }
}

Inventory.prototype.add = function (index) {
    this.maps += 1;
    for (const field of FIELDS) {
        const own = index.fields[field];
        const sum = this.fields[field];
        for (let k = 0; k < own.values.length; ++k) {
            const at = own.values[k] + OFFSET;
            if (sum.maps[at] === 0) {
                sum.used += 1;
            }
            sum.sectors[at] += own.starts[k + 1] - own.starts[k];
            sum.maps[at] += 1;
        }
    }
};

// { value, count, maps } per value in use, ascending.
Inventory.prototype.inUse = function (field) {
    const sum = this.fields[field];
    const rows = [];
    for (let at = 0; at < VALUES; ++at) {
        if (sum.maps[at]) {
            rows.push({ field, value: at - OFFSET, count: sum.sectors[at], maps: sum.maps[at] });
        }
    }
    return rows;
};

Inventory.prototype.free = function (field) {
    const maps = this.fields[field].maps;
    for (let value = 1; value <= 32767; ++value) {
        if (!maps[value + OFFSET]) {
            return value;
        }
    }
    return null;
};

export { FIELDS, MapIndex, Inventory };
