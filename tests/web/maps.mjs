import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

// Map files made for the browser tests and the benchmark, byte by byte.

// A map file's bytes, little-endian, laid out field by field: version,
// 16 skipped bytes, the sector count and 40-byte sector records, the wall
// count and 32-byte wall records (x, y, the next wall of its loop at 8,
// the sector on its other side at 12, lotag and hitag at 26 and 28), then,
// where `sprites` or `spriteCount` is given, the sprite count and 44-byte
// sprite records (x, y, z, the sector it stands in at 24, lotag and hitag
// at 38 and 40). The counts default to the records given; `length` cuts
// the file short. A wall's fields not given are 0, as they always were.
export function mapFile({ version = 7, sectors = [], walls = [], sprites, sectorCount = sectors.length, wallCount = walls.length, spriteCount, length }) {
    const spriteRecords = sprites || [];
    const withSprites = sprites !== undefined || spriteCount !== undefined;
    const bytes = Buffer.alloc(4 + 16 + 2 + 40 * sectors.length + 2 + 32 * walls.length + (withSprites ? 2 + 44 * spriteRecords.length : 0));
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
    for (const { x, y, nextWall = 0, otherSector = 0, lotag = 0, hitag = 0 } of walls) {
        bytes.writeInt32LE(x, at);
        bytes.writeInt32LE(y, at + 4);
        bytes.writeInt16LE(nextWall, at + 8);
        bytes.writeInt16LE(otherSector, at + 12);
        bytes.writeInt16LE(lotag, at + 26);
        bytes.writeInt16LE(hitag, at + 28);
        at += 32;
    }
    if (withSprites) {
        bytes.writeInt16LE(spriteCount === undefined ? spriteRecords.length : spriteCount, at);
        at += 2;
        for (const { x = 0, y = 0, z = 0, sector = -1, lotag = 0, hitag = 0 } of spriteRecords) {
            bytes.writeInt32LE(x, at);
            bytes.writeInt32LE(y, at + 4);
            bytes.writeInt32LE(z, at + 8);
            bytes.writeInt16LE(sector, at + 24);
            bytes.writeInt16LE(lotag, at + 38);
            bytes.writeInt16LE(hitag, at + 40);
            at += 44;
        }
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
// a wall at each corner and mid-side, each wall's next the one after it
// round its square, and 4 sprites standing in each square: every sector,
// wall and sprite tagged `tag` in both fields, the fullest map a level
// holds, every object found by both searches.
export function fullMap(tag = 1) {
    const walls = [];
    const sprites = [];
    for (let sector = 0; sector < 1024; ++sector) {
        const left = (sector % 32) * 1024;
        const top = Math.floor(sector / 32) * 1024;
        const corners = [[0, 0], [384, 0], [768, 0], [768, 384], [768, 768], [384, 768], [0, 768], [0, 384]];
        corners.forEach(([dx, dy], k) => {
            walls.push({ x: left + dx, y: top + dy, nextWall: 8 * sector + ((k + 1) % 8), otherSector: -1, lotag: tag, hitag: tag });
        });
        for (const [dx, dy] of [[192, 192], [576, 192], [576, 576], [192, 576]]) {
            sprites.push({ x: left + dx, y: top + dy, z: 0, sector, lotag: tag, hitag: tag });
        }
    }
    return mapFile({
        sectors: range(1024).map((sector) => ({ firstWall: 8 * sector, wallCount: 8, lotag: tag, hitag: tag })),
        walls,
        sprites,
    });
}

// The most a plan can be asked to mark: every sector spanning all 8,192 walls,
// all of them and 4,096 sprites tagged `tag` in both fields; the walls, a
// grid of 128 × 64 points, drawn as 2,048 squares of four, each joining two rows.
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
        walls: walls.map((wall) => ({ ...wall, lotag: tag, hitag: tag })),
        sprites: range(4096).map((i) => ({ x: (i % 64) * 128 + 32, y: Math.floor(i / 64) * 128 + 32, sector: i % 1024, lotag: tag, hitag: tag })),
    });
}

// A small mod as a folder: `count` maps of rooms in a grid, under episode
// folders, their sectors linked in pairs by hitags (a switch and its door)
// and in small groups by lotags, one map refused and a note beside them.
// With `kinds`, each room's walls loop and every third has a switch on
// its first wall and an item standing in it, both carrying the room's
// hitag, the switch and its door's link of every kind.
export function writeMod(root, count = 8, { kinds = false } = {}) {
    const written = [];
    for (let m = 0; m < count; ++m) {
        const rooms = 24 + 6 * m;
        const walls = [];
        const sectors = [];
        const sprites = [];
        for (let r = 0; r < rooms; ++r) {
            const left = (r % 6) * 2048;
            const top = Math.floor(r / 6) * 2048;
            const hitag = r < 2 * (4 + m) ? 1 + Math.floor(r / 2) + m : 0;
            sectors.push({ firstWall: walls.length, wallCount: 4, lotag: r % 5 === 0 ? 0 : 1 + ((r + m) % 4), hitag });
            const first = walls.length;
            const corners = [[0, 0], [1536, 0], [1536, 1536], [0, 1536]];
            corners.forEach(([dx, dy], k) => {
                const wall = { x: left + dx, y: top + dy };
                if (kinds) {
                    Object.assign(wall, { nextWall: first + ((k + 1) % 4), otherSector: -1, hitag: k === 0 && r % 3 === 0 ? hitag : 0 });
                }
                walls.push(wall);
            });
            if (kinds && r % 3 === 0) {
                sprites.push({ x: left + 768, y: top + 768, sector: r, hitag });
            }
        }
        const path = join(root, `episode${1 + Math.floor(m / 4)}`, `e${1 + Math.floor(m / 4)}m${1 + (m % 4)}.map`);
        written.push({ path, bytes: mapFile(kinds ? { sectors, walls, sprites } : { sectors, walls }) });
    }
    written.push({ path: join(root, 'episode1', 'old.map'), bytes: mapFile({ version: 6 }) });
    written.push({ path: join(root, 'notes.txt'), bytes: Buffer.from('the mod\n') });
    for (const { path, bytes } of written) {
        mkdirSync(dirname(path), { recursive: true });
        writeFileSync(path, bytes);
    }
}
