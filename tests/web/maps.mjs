import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

// Map files made for the browser tests and the benchmark, byte by byte.

// A map file's bytes, little-endian, laid out field by field: version,
// 16 skipped bytes, the sector count and 40-byte sector records, the wall
// count and 32-byte wall records (a wall's next wall, the other end of its
// line, at 8 and the sector on its other side at 12, 0 unless given, as in
// a file that never set them). The counts default to the records given;
// `length` cuts the file short.
export function mapFile({ version = 7, sectors = [], walls = [], sectorCount = sectors.length, wallCount = walls.length, length }) {
    const bytes = Buffer.alloc(4 + 16 + 2 + 40 * sectors.length + 2 + 32 * walls.length);
    bytes.writeInt32LE(version, 0);
    bytes.writeInt16LE(sectorCount, 20);
    let at = 22;
    for (const { firstWall = 0, wallCount: count = 0, lotag = 0, hitag = 0 } of sectors) {
        bytes.writeInt16LE(firstWall, at);
        bytes.writeInt16LE(count, at + 2);
        bytes.writeInt16LE(lotag, at + 34);
        bytes.writeInt16LE(hitag, at + 36);
        at += 40;
    }
    bytes.writeInt16LE(wallCount, at);
    at += 2;
    for (const { x, y, nextWall = 0, otherSector = 0 } of walls) {
        bytes.writeInt32LE(x, at);
        bytes.writeInt32LE(y, at + 4);
        bytes.writeInt16LE(nextWall, at + 8);
        bytes.writeInt16LE(otherSector, at + 12);
        at += 32;
    }
    return length === undefined ? bytes : bytes.subarray(0, length);
}

export const range = (n) => Array.from({ length: n }, (_, i) => i);

// The walls of sectors each one loop of its own walls, `first_wall` up to
// `first_wall + wall_count - 1` in order, the last back to the first: each
// wall of `walls` given its next wall, and no other side but where given.
export function loops(sectors, walls) {
    const joined = walls.map((wall) => ({ otherSector: -1, ...wall }));
    for (const { firstWall = 0, wallCount = 0 } of sectors) {
        for (let k = 0; k < wallCount; ++k) {
            joined[firstWall + k].nextWall = firstWall + ((k + 1) % wallCount);
        }
    }
    return joined;
}

// 1,024 sectors of 8 walls each, laid out as a 32 × 32 grid of squares with
// a wall at each corner and mid-side, each square one loop, every sector
// tagged `tag` in both fields: the fullest map a level holds, every sector
// listed by both searches, every wall drawn.
export function fullMap(tag = 1) {
    const walls = [];
    for (let sector = 0; sector < 1024; ++sector) {
        const left = (sector % 32) * 1024;
        const top = Math.floor(sector / 32) * 1024;
        for (const [dx, dy] of [[0, 0], [384, 0], [768, 0], [768, 384], [768, 768], [384, 768], [0, 768], [0, 384]]) {
            walls.push({ x: left + dx, y: top + dy });
        }
    }
    const sectors = range(1024).map((sector) => ({ firstWall: 8 * sector, wallCount: 8, lotag: tag, hitag: tag }));
    return mapFile({ sectors, walls: loops(sectors, walls) });
}

// The most a plan can be asked to mark: every sector spanning all 8,192 walls,
// all of them tagged `tag` in both fields; the walls, a grid of 128 × 64
// points, drawn as 2,048 squares of four, each joining two rows.
export function worstMap(tag = 1) {
    const point = (i) => ({ x: (i % 128) * 64, y: Math.floor(i / 128) * 64 });
    const walls = range(8192).map(point);
    for (let row = 0; row < 64; row += 2) {
        for (let column = 0; column < 128; column += 2) {
            const corners = [row * 128 + column, row * 128 + column + 1, (row + 1) * 128 + column + 1, (row + 1) * 128 + column];
            corners.forEach((wall, k) => Object.assign(walls[wall], { nextWall: corners[(k + 1) % 4], otherSector: -1 }));
        }
    }
    return mapFile({
        sectors: range(1024).map(() => ({ firstWall: 0, wallCount: 8192, lotag: tag, hitag: tag })),
        walls,
    });
}

// A small mod as a folder: `count` maps of rooms in a grid, under episode
// folders, their sectors linked in pairs by hitags (a switch and its door)
// and in small groups by lotags, one map refused and a note beside them.
export function writeMod(root, count = 8) {
    const written = [];
    for (let m = 0; m < count; ++m) {
        const rooms = 24 + 6 * m;
        const walls = [];
        const sectors = [];
        for (let r = 0; r < rooms; ++r) {
            const left = (r % 6) * 2048;
            const top = Math.floor(r / 6) * 2048;
            sectors.push({ firstWall: walls.length, wallCount: 4, lotag: r % 5 === 0 ? 0 : 1 + ((r + m) % 4), hitag: r < 2 * (4 + m) ? 1 + Math.floor(r / 2) + m : 0 });
            walls.push({ x: left, y: top }, { x: left + 1536, y: top }, { x: left + 1536, y: top + 1536 }, { x: left, y: top + 1536 });
        }
        const path = join(root, `episode${1 + Math.floor(m / 4)}`, `e${1 + Math.floor(m / 4)}m${1 + (m % 4)}.map`);
        written.push({ path, bytes: mapFile({ sectors, walls }) });
    }
    written.push({ path: join(root, 'episode1', 'old.map'), bytes: mapFile({ version: 6 }) });
    written.push({ path: join(root, 'notes.txt'), bytes: Buffer.from('the mod\n') });
    for (const { path, bytes } of written) {
        mkdirSync(dirname(path), { recursive: true });
        writeFileSync(path, bytes);
    }
}
