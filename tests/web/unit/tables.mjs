// Tables made by hand for the unit tests, laid out as the core lays its
// tables out: int32 rows of named fields.

// A table of `rows` (objects of { lotag, hitag, ... }) as the core gives
// one: int32 rows of `names`, in that order, with a padding field first so
// that no field sits at place 0 by chance.
export function table(rows, names = ['lotag', 'hitag']) {
    const fields = ['pad', ...names];
    const stride = fields.length;
    const data = new Int32Array(stride * rows.length);
    rows.forEach((row, i) => {
        fields.forEach((name, f) => {
            data[i * stride + f] = name === 'pad' ? 99 : row[name] ?? 0;
        });
    });
    const source = { table: data, stride, count: rows.length };
    names.forEach((name, f) => {
        source[name] = f + 1;
    });
    return source;
}

const SECTOR = ['firstWall', 'wallCount', 'lotag', 'hitag'];
const WALL = ['x', 'y', 'sector', 'lotag', 'hitag'];
const SPRITE = ['x', 'y', 'sector', 'lotag', 'hitag'];

export function kinds({ sectors = [], walls = [], sprites = [] }) {
    return { sector: table(sectors, SECTOR), wall: table(walls, WALL), sprite: table(sprites, SPRITE) };
}

