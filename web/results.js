// What a run found, derived once from the core's tables: its report lines
// as rows, and the sectors they list, each with the searches that listed
// it. The table of matches, the transcript, the plan and the exports all
// read these.

// The tag fields, in the order their searches run.
const FIELDS = Object.freeze(['lotag', 'hitag']);

// What a report line gives besides its search: the numbers its text
// prints and the table of matches shows, by the names the core's line
// table and sector table both give them (camel-cased).
const LINE_NUMBERS = Object.freeze(['sector', 'wallCount', 'firstWall', 'hasCoOrds', 'x', 'y', 'lotag', 'hitag']);

// A report line as a row, whether read from a run's line table or made
// from a map's index of its sectors (the mod's export): `search` (its
// field's name), each of LINE_NUMBERS as `numberOf(name)` gives it, and
// where it lies in the run's output (-1 for a line no output holds).
function reportLine(search, numberOf, index = -1, start = -1, length = 0) {
    const row = { index, search, searchIndex: FIELDS.indexOf(search), start, length };
    for (const name of LINE_NUMBERS) {
        row[name] = numberOf(name);
    }
    row.hasCoOrds = row.hasCoOrds === 1;
    return row;
}

// The searches as bits, so that a sector listed by both is 3.
const BY_LOTAG = 1;
const BY_HITAG = 2;
const KINDS = Object.freeze({ 1: 'by-lotag', 2: 'by-hitag', 3: 'by-both' });

function bitOf(search) {
    return search === 'lotag' ? BY_LOTAG : BY_HITAG;
}

// The run's report lines, in the order printed, each with its numbers
// and where it lies in the output.
function linesOf(run, core) {
    const L = core.layout.line;
    const table = run.lines;
    const rows = new Array(run.lineCount);
    let at = 0;
    const numberOf = (name) => table[at + L[name]];
    for (let i = 0; i < run.lineCount; ++i) {
        at = i * L.stride;
        rows[i] = reportLine(core.nameOf('tag_field', table[at + L.search]), numberOf, i, table[at + L.start], table[at + L.length]);
    }
    return rows;
}

// The sectors a run lists, each with the searches that listed it (a bit
// each), by sector number, and in ascending order.
function Found(sectorCount, lines) {
    this.bits = new Uint8Array(Math.max(sectorCount, 0));
    for (const line of lines) {
        this.bits[line.sector] |= bitOf(line.search);
    }
    const sorted = [];
    let kinds = 0;
    for (let sector = 0; sector < this.bits.length; ++sector) {
        if (this.bits[sector]) {
            sorted.push(sector);
            kinds |= 1 << this.bits[sector];
        }
    }
    this.sorted = sorted;
    this.size = sorted.length;
    // The searches' combinations that some sector shows, as bits 1 to 3.
    this.kinds = [1, 2, 3].filter((kind) => kinds & (1 << kind));
}

Found.prototype.has = function (sector) {
    return sector !== null && sector >= 0 && sector < this.bits.length && this.bits[sector] !== 0;
};

Found.prototype.get = function (sector) {
    return this.has(sector) ? this.bits[sector] : 0;
};

// The first line that lists `sector`, by `search` where one is given; -1 for none.
function firstLineOf(lines, sector, search) {
    for (const line of lines) {
        if (line.sector === sector && (!search || line.search === search)) {
            return line.index;
        }
    }
    return -1;
}

// A loaded sector's fields, as the core's sector table holds them.
function sectorOf(run, core, sector) {
    const S = core.layout.sector;
    const at = sector * S.stride;
    const table = run.sectors;
    return {
        firstWall: table[at + S.firstWall],
        wallCount: table[at + S.wallCount],
        lotag: table[at + S.lotag],
        hitag: table[at + S.hitag],
    };
}

export { FIELDS, LINE_NUMBERS, reportLine, BY_LOTAG, BY_HITAG, KINDS, linesOf, Found, firstLineOf, sectorOf };
