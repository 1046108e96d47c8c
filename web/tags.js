// A map's sectors' tags, kept for every map read: what reading the maps
// again compares, sector by sector (changes.js). What a map answers for a
// search, its tags in use and their sum over a mod come from its summary
// of every kind's tags (objects.js); its report lines, for the mod's
// export, from a run of it again.

// From the core's table of the map's loaded sectors (`layout` names the
// fields of each row, `stride` its length).
function MapIndex(sectors, count, layout) {
    this.count = count;
    this.lotags = new Int16Array(count);
    this.hitags = new Int16Array(count);
    for (let i = 0, at = 0; i < count; ++i, at += layout.stride) {
        this.lotags[i] = sectors[at + layout.lotag];
        this.hitags[i] = sectors[at + layout.hitag];
    }
}

export { MapIndex };
