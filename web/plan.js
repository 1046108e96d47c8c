// The plan: the map as a map editor's 2D view shows it, y growing downward,
// drawn with a canvas's 2D context from the core's tables, read by name.
//
// What it draws, bottom to top:
// - every wall as a line from its point to its next wall's point
//   (`next_wall`): thin and light where a sector lies on its other side
//   (`other_sector` >= 0), full where it is an outer wall. A wall that is
//   in no loop (`in_loop` 0), or whose next wall lies outside the table,
//   draws no line; nothing else depends on it;
// - the sectors found: their walls outlined in the colour of the search
//   that found them, with a ring at each one's first wall (or its first
//   wall in the table);
// - the walls and sprites that carry the searched value, where the page
//   gives them (props below), all of these on #plan-points;
// - a picked sector's lines to the sectors it shares a tag with
//   (#plan-links), its walls (#plan-picked), its ring and the labels that
//   fit (the SVG #plan).
//
// Each search has a shape of its own as well as a colour, so that a plan
// printed in grey or shown in forced colours still tells them apart: lotag
// a circle, hitag a square, both a diamond. A sector found is that shape
// hollow (a ring) at its first wall; a sprite is that shape filled; a wall
// is a thick line from it to its next wall, solid for lotag, dashed for
// hitag, dotted for both. #plan-legend names each kind drawn.
//
// Every line and mark is written into its canvas's pixels (raster.js says
// why, with the figures); the walls into a picture of their own, which new
// answers copy and draw over, drawing none of the walls again.
//
// Props of render(), those after `held` optional:
//   run          the shown map's run: `walls` (the wall table, rows of
//                layout.wall) and `wallCount`, `sectors` (rows of
//                layout.sector) and `sectorCount`; `sprites` (rows of
//                layout.sprite) and `spriteCount` where the run has them
//   found        the sectors found (results.Found)
//   marked       marking(found, ...) of the same run
//   view         the view: { fitted: true } or { fitted: false, scale, cx, cy }
//   box          the box's size in CSS pixels and the screen's pixels per
//                CSS pixel: { width, height, ratio }
//   picked       the sector picked out, or null
//   linked       the sectors a line is drawn to from the picked one
//   held         true while a plan shown anew shows only what the first
//                frame needs (no labels, no stand-ins)
//   layout       the core's layouts of its tables by name (core.layout);
//                without it nothing is drawn
//   matchedWalls null (the default: none), or per wall of the run's table
//                the searches whose value it carries, as bits
//                (results.BY_LOTAG | results.BY_HITAG; 0 for none): a
//                Uint8Array of at least wallCount entries
//   matchedSprites  the same per sprite of the run's sprite table (null: none)
//   pickedObject null (the default), or a wall or sprite picked out:
//                { kind: 'wall' | 'sprite', index }
//
// Events, each given as a value:
//   box(width, height)      the box as laid out
//   zoom(factor, x, y)      the wheel, a pinch, or + and - (x, y in the
//                           box's CSS pixels, undefined for its centre)
//   pan(dx, dy)             a drag or the arrow keys, in CSS pixels
//   fit()                   the key 0
//   pointed(target)         the pointer moved onto a mark, or off any (null)
//   clicked(target)         a mark chosen
//   restyled()              the colour scheme or forced colours changed:
//                           the next render draws in the new colours
// A target is { kind: 'sector' | 'wall' | 'sprite', index }: a ring or a
// label is its sector, a thick wall line its wall, a sprite's mark its sprite.
//
// Besides render(): clear() (no map), picture() (the plan as drawn, one
// canvas, for Save the plan), wallPoint(wall) (a wall's point in map
// units, as last drawn) and bounds (the map's extent, which the view's
// functions below take).
//
// The plan draws only when the page's render calls it, and keeps what it
// drew for as long as what it was drawn from is the same (each canvas by a
// key of its own), so that a frame in which only the pointer moved draws
// nothing. The view (fitted, or a scale and a centre) is the page's state:
// the events ask for a new one, which the page renders.

import * as dom from './dom.js';
import * as raster from './raster.js';
import * as results from './results.js';
import * as wording from './wording.js';

const { BY_LOTAG, BY_HITAG } = results;
const BY_BOTH = BY_LOTAG | BY_HITAG;
const SEARCHES = [BY_LOTAG, BY_HITAG, BY_BOTH];
// Room around the fitted map, in CSS pixels, for the rings and labels at its edge.
const MARGIN = 24;
// Widths and sizes in CSS pixels: an outer wall's line, a line between two
// sectors (and its opacity), a found sector's outline, a ring's radius and
// thickness, a wall found's line, a sprite's mark, a picked sector's
// outline and the dots at its walls' points; a line between sectors is
// drawn in the walls' colour half over the plan's ground.
const OUTER_WALL = 1.5;
const INNER_WALL = 1;
const INNER_ALPHA = 0.5;
const FOUND_WALL = 2;
const RING = 7;
const RING_WIDTH = 2;
const WALL_MARK = 5;
const SPRITE = 4.5;
const PICKED_WALL = 3;
const PICKED_DOT = 3;
// How a wall found is drawn, by search: solid, dashed, dotted ([on, off] in CSS pixels).
const WALL_DASH = { [BY_LOTAG]: null, [BY_HITAG]: [7, 4], [BY_BOTH]: [2.5, 2.5] };
// The shapes' sizes, against a circle's radius, that look as large.
const SQUARE_SIZE = 0.88;
const DIAMOND_SIZE = 1.2;
// The size of the cells by which the pointer finds the rings, and how far
// off a mark the pointer may be and still be on it.
const HIT_CELL = 24;
const HIT_SLACK = 3;
// The most labels drawn at once, however far the view is zoomed out.
const MOST_LABELS = 100;
const LABEL_GAP = 2;
// How far the view zooms: from a quarter of the fitted scale to 4,096 times it.
const LEAST_ZOOM = 1 / 4;
const MOST_ZOOM = 4096;
// The most pixels a canvas of the plan is given: far more than a box on
// any screen, at any density, needs.
const MOST_PIXELS = 4096 * 4096;
// A co-ordinate far off any picture, as far as a line drawn there is concerned.
const FAR = 1e7;

// A table's column `field` of `count` rows of `stride`, as its own array.
function column(table, stride, field, count) {
    const out = new Int32Array(count);
    for (let i = 0; i < count; ++i) {
        out[i] = table[i * stride + field];
    }
    return out;
}

// What the plan reads of the run's walls, by the wall table's names: each
// wall's point; its next wall where it draws a line to it (-1 where not:
// a next wall outside the table or the wall itself, or a wall in no
// loop); and whether a sector lies on its other side.
function shapeOf(run, layout) {
    const W = layout.wall;
    const count = Math.max(run.wallCount | 0, 0);
    const table = run.walls;
    const x = column(table, W.stride, W.x, count);
    const y = column(table, W.stride, W.y, count);
    const next = new Int32Array(count).fill(-1);
    const inner = new Uint8Array(count);
    for (let i = 0; i < count; ++i) {
        const at = i * W.stride;
        const to = table[at + W.nextWall];
        // A wall that is its own next wall has no length: no line.
        if (table[at + W.inLoop] === 1 && to >= 0 && to < count && to !== i) {
            next[i] = to;
        }
        inner[i] = table[at + W.otherSector] >= 0 ? 1 : 0;
    }
    // Whether any outer wall, and any wall between two sectors, is drawn.
    let outer = false;
    let between = false;
    for (let i = 0; i < count; ++i) {
        if (next[i] >= 0) {
            outer = outer || inner[i] === 0;
            between = between || inner[i] === 1;
        }
    }
    return { count, x, y, next, inner, outer, between };
}

// The sprites' points, by the sprite table's names (none where the run or
// the layout has no sprite table).
function spritesOf(run, layout) {
    const S = layout && layout.sprite;
    const count = S && run.sprites ? Math.max(run.spriteCount | 0, 0) : 0;
    return count ? { count, x: column(run.sprites, S.stride, S.x, count), y: column(run.sprites, S.stride, S.y, count) } : { count: 0, x: new Int32Array(0), y: new Int32Array(0) };
}

function boundsOf(x, y, count) {
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    for (let i = 0; i < count; ++i) {
        if (x[i] < minX) minX = x[i];
        if (x[i] > maxX) maxX = x[i];
        if (y[i] < minY) minY = y[i];
        if (y[i] > maxY) maxY = y[i];
    }
    return count ? { minX, minY, maxX, maxY } : { minX: 0, minY: 0, maxX: 0, maxY: 0 };
}

// The walls of a sector that lie in the table the map declares:
// first_wall up to first_wall + wall_count - 1, cut to 0 .. walls - 1.
function wallRange(first, count, walls) {
    const low = Math.max(first, 0);
    const high = Math.min(first + Math.max(count, 0), walls);
    return { low, high: Math.max(high, low) };
}

// Where a sector's ring goes, as a wall index: its first wall, or the
// first of its walls in the table where that is not; -1 where none is.
function anchorOf(firstWall, count, walls) {
    const { low, high } = wallRange(firstWall, count, walls);
    if (low >= high) {
        return -1;
    }
    return firstWall >= 0 && firstWall < walls ? firstWall : low;
}

// What the found sectors give the plan: which searches mark each wall,
// where each sector's ring is (-1: none in the plan), the sectors with
// a ring and those without, in ascending order. `sectors` is the core's
// table of the loaded sectors, `layout` its fields.
function marking(found, sectors, layout, wallCount) {
    // From the ranges' ends alone, so that the work grows with the walls
    // and sectors, not with the sum of the ranges (1,024 sectors of 8,192
    // walls each are 8M).
    const lotagStarts = new Int32Array(wallCount + 1);
    const hitagStarts = new Int32Array(wallCount + 1);
    const anchors = new Int32Array(found.bits.length).fill(-1);
    const placed = [];
    const unplaced = [];
    for (const sector of found.sorted) {
        const bits = found.bits[sector];
        const firstWall = sectors[sector * layout.stride + layout.firstWall];
        const count = sectors[sector * layout.stride + layout.wallCount];
        const anchor = anchorOf(firstWall, count, wallCount);
        if (anchor >= 0) {
            const { low, high } = wallRange(firstWall, count, wallCount);
            if (bits & BY_LOTAG) {
                lotagStarts[low] += 1;
                lotagStarts[high] -= 1;
            }
            if (bits & BY_HITAG) {
                hitagStarts[low] += 1;
                hitagStarts[high] -= 1;
            }
            anchors[sector] = anchor;
            placed.push(sector);
        } else {
            unplaced.push(sector);
        }
    }
    const wallBits = new Uint8Array(wallCount);
    let lotag = 0;
    let hitag = 0;
    for (let i = 0; i < wallCount; ++i) {
        lotag += lotagStarts[i];
        hitag += hitagStarts[i];
        wallBits[i] = (lotag > 0 ? BY_LOTAG : 0) | (hitag > 0 ? BY_HITAG : 0);
    }
    return { wallBits, anchorOf: anchors, placed, unplaced };
}

// The view as numbers: the scale (CSS pixels per map unit) and the map
// point at the box's centre; a fitted view is the map's whole extent.
function fitScale(bounds, box) {
    const usableX = Math.max(box.width - 2 * MARGIN, 1);
    const usableY = Math.max(box.height - 2 * MARGIN, 1);
    return Math.min(usableX / (bounds.maxX - bounds.minX || 1), usableY / (bounds.maxY - bounds.minY || 1));
}

// The one transform from map units to the box's CSS pixels: x0 + x * scale.
function transform(view, bounds, box) {
    const fitted = view.fitted;
    const scale = fitted ? fitScale(bounds, box) : view.scale;
    const cx = fitted ? (bounds.minX + bounds.maxX) / 2 : view.cx;
    const cy = fitted ? (bounds.minY + bounds.maxY) / 2 : view.cy;
    return { scale, cx, cy, x0: box.width / 2 - cx * scale, y0: box.height / 2 - cy * scale };
}

// The view zoomed by `factor` about the point (px, py) of the box, which stays where it is.
function zoomed(view, bounds, box, factor, px, py) {
    const at = transform(view, bounds, box);
    const fit = fitScale(bounds, box);
    const scale = Math.min(Math.max(at.scale * factor, fit * LEAST_ZOOM), fit * MOST_ZOOM);
    const mx = at.cx + (px - box.width / 2) / at.scale;
    const my = at.cy + (py - box.height / 2) / at.scale;
    return { fitted: false, scale, cx: mx - (px - box.width / 2) / scale, cy: my - (py - box.height / 2) / scale };
}

function panned(view, bounds, box, dx, dy) {
    const at = transform(view, bounds, box);
    return { fitted: false, scale: at.scale, cx: at.cx - dx / at.scale, cy: at.cy - dy / at.scale };
}

// The view with the map point (x, y) brought inside its margins, or the view itself where it is.
function revealed(view, bounds, box, x, y) {
    const at = transform(view, bounds, box);
    const sx = at.x0 + x * at.scale;
    const sy = at.y0 + y * at.scale;
    if (sx >= MARGIN && sy >= MARGIN && sx <= box.width - MARGIN && sy <= box.height - MARGIN) {
        return view;
    }
    return { fitted: false, scale: at.scale, cx: x, cy: y };
}

// The view fitted to the box that holds the given map points (x, y each), with the margin.
function fittedTo(bounds, box, points) {
    const count = points.length >> 1;
    const x = new Float64Array(count);
    const y = new Float64Array(count);
    for (let i = 0; i < count; ++i) {
        x[i] = points[2 * i];
        y[i] = points[2 * i + 1];
    }
    const around = boundsOf(x, y, count);
    const scale = Math.min(fitScale(around, box), fitScale(bounds, box) * MOST_ZOOM);
    return { fitted: false, scale, cx: (around.minX + around.maxX) / 2, cy: (around.minY + around.maxY) / 2 };
}

// The distance squared from (px, py) to the segment from (x0, y0) to (x1, y1).
function toSegment(px, py, x0, y0, x1, y1) {
    const dx = x1 - x0;
    const dy = y1 - y0;
    const length = dx * dx + dy * dy;
    const t = length > 0 ? Math.min(Math.max(((px - x0) * dx + (py - y0) * dy) / length, 0), 1) : 0;
    const ex = x0 + t * dx - px;
    const ey = y0 + t * dy - py;
    return ex * ex + ey * ey;
}

const sameTarget = (a, b) => (a === null ? b === null : b !== null && a.kind === b.kind && a.index === b.index);

const NO_SHAPE = { count: 0, x: new Int32Array(0), y: new Int32Array(0), next: new Int32Array(0), inner: new Uint8Array(0), outer: false, between: false };
const NO_SPRITES = { count: 0, x: new Int32Array(0), y: new Int32Array(0) };

function Plan(elements, events) {
    this.view = elements.view;
    this.svg = elements.svg;
    this.canvas = elements.points;
    this.pickedCanvas = elements.picked;
    this.linksCanvas = elements.links;
    this.legend = elements.legend || null;
    this.canvases = [this.canvas, this.linksCanvas, this.pickedCanvas];
    this.context = this.canvas.getContext('2d');
    this.linksContext = this.linksCanvas.getContext('2d');
    this.pickedContext = this.pickedCanvas.getContext('2d');
    this.events = events;
    this.box = { width: 0, height: 0, ratio: 1 };
    this.run = null;
    this.layout = null;
    this.shape = NO_SHAPE;
    this.sprites = NO_SPRITES;
    this.found = new results.Found(0, []);
    this.marked = marking(this.found, null, null, 0);
    this.matchedWalls = null;
    this.matchedSprites = null;
    this.pickedObject = null;
    this.bounds = boundsOf([], [], 0);
    this.at = transform({ fitted: true }, this.bounds, this.box);
    this.picked = null;
    this.pickedShown = false;
    this.held = false;
    this.colours = null;
    // Counts the colour schemes seen, so that a new one draws everything again.
    this.style = 0;
    this.digitWidth = 0;
    this.keys = {};
    this.ringKey = '';
    this.marksKey = '';
    // The walls' and sprites' points in the canvases' pixels, for the view they were found for.
    this.screen = { key: null, x: new Float32Array(0), y: new Float32Array(0), sx: new Float32Array(0), sy: new Float32Array(0) };
    this.placedLabels = [];
    // One element per listed sector with a ring, for what reads the page:
    // never shown (the canvas shows the rings), and plain HTML, which
    // costs less to make than a thousand SVG elements.
    this.marks = dom.make('div', { class: 'marks', hidden: '' });
    this.rings = new Map();
    // The picked sector's walls, listed as dots for what reads the page
    // and drawn on a canvas of their own.
    this.pickedWalls = dom.makeSvg('path', { class: 'picked-walls', d: '' });
    this.pickedPath = '';
    // The picked sector's ring, drawn over the canvas's, and its lines to
    // the sectors it shares a tag with.
    this.pickedRing = dom.makeSvg('circle', { class: 'picked-ring', r: RING + 4, visibility: 'hidden' });
    this.links = dom.makeSvg('path', { class: 'links', d: '' });
    this.linked = [];
    this.hits = new Map();
    this.hitKey = null;
    this.labels = dom.makeSvg('g', { class: 'labels' });
    // The label shown per sector, kept so that a new placement changes only the labels that moved.
    this.labelOf = new Map();
    this.svg.append(this.links, this.pickedWalls, this.pickedRing, this.labels);
    this.svg.after(this.marks);
    if (elements.scratch) {
        return;
    }
    this.listen();
    // A new scheme is drawn by the next render, which the page is asked for.
    for (const query of ['(prefers-color-scheme: dark)', '(forced-colors: active)']) {
        matchMedia(query).addEventListener('change', () => {
            this.colours = null;
            ++this.style;
            if (this.events.restyled) {
                this.events.restyled();
            }
        });
    }
    // The colours and the labels' font are read while the page is idle, before a map needs them.
    setTimeout(() => {
        if (!this.colours) {
            this.readColours();
        }
        if (!this.digitWidth) {
            this.measureDigits();
        }
        warm();
    }, 0);
    new ResizeObserver((entries) => {
        const box = entries[entries.length - 1].contentRect;
        this.events.box(box.width, box.height);
    }).observe(this.view);
}

// Draws a full map's plan (1,024 sectors of 8 walls in loops, each found,
// every wall and sprite carrying the value) on a plan of scratch elements,
// never shown, so that the drawing's code is compiled while the page is
// idle: the first time it runs, writing 8,192 lines took 11 ms, the second
// 6 ms, and from the third on under 1 ms.
function warm() {
    const canvas = () => document.createElement('canvas');
    const scratch = new Plan({ scratch: true, view: dom.make('div'), svg: dom.makeSvg('svg'), points: canvas(), picked: canvas(), links: canvas(), legend: dom.make('ul') }, {});
    const fields = (names) => Object.assign({ stride: names.length }, ...names.map((name, at) => ({ [name]: at })));
    const layout = {
        wall: fields(['x', 'y', 'nextWall', 'otherSector', 'inLoop']),
        sector: fields(['firstWall', 'wallCount', 'lotag', 'hitag']),
        sprite: fields(['x', 'y']),
    };
    const sectorCount = 1024;
    const wallCount = 8 * sectorCount;
    const walls = new Int32Array(layout.wall.stride * wallCount);
    const sectors = new Int32Array(layout.sector.stride * sectorCount);
    const sprites = new Int32Array(layout.sprite.stride * sectorCount);
    for (let wall = 0; wall < wallCount; ++wall) {
        const sector = wall >> 3;
        const at = wall * layout.wall.stride;
        walls.set([(sector % 32) * 1024 + (wall & 1) * 512, (sector >> 5) * 1024 + (wall & 2) * 256, (wall & ~7) + ((wall + 1) & 7), wall & 4 ? sector : -1, 1], at);
    }
    for (let sector = 0; sector < sectorCount; ++sector) {
        sectors.set([8 * sector, 8, 1, 1], sector * layout.sector.stride);
        sprites.set([(sector % 32) * 1024 + 256, (sector >> 5) * 1024 + 256], sector * layout.sprite.stride);
    }
    const run = { walls, wallCount, sectors, sectorCount, sprites, spriteCount: sectorCount };
    const marks = (count) => Uint8Array.from({ length: count }, (_, i) => 1 + (i % 3));
    const views = [{ fitted: true }, { fitted: false, scale: 0.05, cx: 16000, cy: 16000 }];
    // Each part drawn a few times over, as the compiler waits for code to run a while before it compiles it best.
    for (let round = 0; round < 4; ++round) {
        const lines = Array.from({ length: sectorCount }, (_, sector) => ({ sector, search: (sector + round) % 3 ? 'lotag' : 'hitag' }));
        const found = new results.Found(sectorCount, lines);
        const marked = marking(found, sectors, layout.sector, wallCount);
        scratch.render({ run, found, marked, view: views[round % 2], box: { width: 480, height: 480, ratio: 1 }, picked: round, linked: [4, 5], held: false, layout, matchedWalls: marks(wallCount), matchedSprites: marks(sectorCount), pickedObject: { kind: round % 2 ? 'wall' : 'sprite', index: 9 } });
        scratch.targetAt(240, 240);
    }
    scratch.picture();
}

// The style sheet's colours, by the searches' bits (0 a plain wall), as
// CSS and as the pixels hold them.
Plan.prototype.readColours = function () {
    const style = getComputedStyle(this.view);
    const colour = (name, fallback) => style.getPropertyValue(name).trim() || fallback;
    this.colours = {
        0: colour('--wall', '#888'),
        [BY_LOTAG]: colour('--lotag', '#c2410c'),
        [BY_HITAG]: colour('--hitag', '#1d4ed8'),
        [BY_BOTH]: colour('--both', '#7e22ce'),
        text: colour('--text', '#1b1b1b'),
        back: colour('--back', '#fafaf7'),
    };
    this.words = {};
    for (const name of Object.keys(this.colours)) {
        this.words[name] = raster.colourWord(this.context, this.colours[name]);
    }
    this.words.inner = raster.mix(this.words[0], this.words.back, INNER_ALPHA);
};

// The marks' stamps at `ratio` pixels per CSS pixel, made once per ratio.
Plan.prototype.stampsAt = function (ratio) {
    if (!this.stamps || this.stamps.ratio !== ratio) {
        const shapes = {
            [BY_LOTAG]: (size, thickness) => raster.circle(size, thickness),
            [BY_HITAG]: (size, thickness) => raster.square(size * SQUARE_SIZE, thickness),
            [BY_BOTH]: (size, thickness) => raster.diamond(size * DIAMOND_SIZE, thickness),
        };
        this.stamps = { ratio, ring: {}, sprite: {}, edge: {} };
        for (const bits of SEARCHES) {
            this.stamps.ring[bits] = shapes[bits](RING * ratio, RING_WIDTH * ratio);
            this.stamps.sprite[bits] = shapes[bits](SPRITE * ratio, 0);
            this.stamps.edge[bits] = shapes[bits]((SPRITE + 1) * ratio, 0);
        }
        this.stamps.dot = raster.circle(PICKED_DOT * ratio, 0);
        this.stamps.around = raster.circle((SPRITE + 4) * ratio, 2 * ratio);
    }
    return this.stamps;
};

// The picture the marks are written into, cleared, for the canvases'
// size: one for all of them, each canvas's marks put on it as soon as
// they are written. (Two canvases, of the walls and of the marks, cost a
// full map's pick 3 to 4 ms more than one, in the compositor's work on the
// page's main thread and in the pixels put.)
Plan.prototype.blank = function () {
    const pixels = this.buffer();
    pixels.clear();
    return pixels;
};

// The same picture as it stands, to be written over whole.
Plan.prototype.buffer = function () {
    const width = this.canvas.width;
    const height = this.canvas.height;
    if (!this.pixels || this.pixels.width !== width || this.pixels.height !== height) {
        this.pixels = new raster.Pixels(width, height);
    }
    return this.pixels;
};

// Puts what `pixels` holds on `context`: only the box its last picture
// and this one reached, where the canvas kept what it held.
function putPixels(context, pixels, last) {
    const box = pixels.touched() ? pixels.box : null;
    const dirty = last && box ? [Math.min(last[0], box[0]), Math.min(last[1], box[1]), Math.max(last[2], box[2]), Math.max(last[3], box[3])] : last || box;
    if (dirty) {
        context.putImageData(pixels.image, 0, 0, dirty[0], dirty[1], dirty[2] - dirty[0], dirty[3] - dirty[1]);
    }
    return box ? box.slice() : null;
}

// The plan for the page's state: see the props at the top.
Plan.prototype.render = function (props) {
    const { run, found, marked, view, box, picked, linked, held } = props;
    const layout = props.layout || null;
    if (run !== this.run || layout !== this.layout) {
        if (!this.run || run.walls !== this.run.walls || layout !== this.layout) {
            this.shape = layout ? shapeOf(run, layout) : NO_SHAPE;
            this.bounds = boundsOf(this.shape.x, this.shape.y, this.shape.count);
        }
        if (!this.run || run.sprites !== this.run.sprites || layout !== this.layout) {
            this.sprites = spritesOf(run, layout);
        }
        this.run = run;
        this.layout = layout;
    }
    this.found = found;
    this.marked = marked;
    this.held = held;
    this.matchedWalls = props.matchedWalls || null;
    this.matchedSprites = props.matchedSprites || null;
    this.pickedObject = props.pickedObject || null;
    this.picked = picked !== null && found.has(picked) ? picked : null;
    this.setBox(box);
    this.at = transform(view, this.bounds, this.box);
    const ringKey = marked.placed.join();
    if (ringKey !== this.ringKey) {
        this.ringKey = ringKey;
        if (this.marksKey) {
            // Stand-ins for another set of sectors stand for none of these.
            this.marks.textContent = '';
            this.ringPicked = null;
            this.rings = new Map();
            this.marksKey = '';
        }
    }
    this.linked = this.picked !== null ? linked : [];
    this.paint();
    if (!held) {
        this.showMarks();
    }
};

// Every part drawn again where what it is drawn from changed.
Plan.prototype.paint = function () {
    if (!this.colours) {
        this.readColours();
    }
    this.drawWalls();
    this.drawPoints();
    this.paintPicked();
    this.drawLinks();
    this.placeLabels();
    // The legend follows the first frame of a plan shown anew, as the labels do.
    if (!this.held) {
        this.showLegend();
    }
};

// No map: nothing drawn and nothing to point at.
Plan.prototype.clear = function () {
    this.run = null;
    this.shape = NO_SHAPE;
    this.sprites = NO_SPRITES;
    this.found = new results.Found(0, []);
    this.marked = marking(this.found, null, null, 0);
    this.matchedWalls = null;
    this.matchedSprites = null;
    this.pickedObject = null;
    this.picked = null;
    this.held = false;
    this.ringKey = '';
    this.marksKey = '';
    this.marks.textContent = '';
    this.ringPicked = null;
    this.rings = new Map();
    this.linked = [];
    this.paint();
};

// The canvases' size: the box's, as sharp as the screen allows within MOST_PIXELS.
Plan.prototype.setBox = function (box) {
    const ratio = Math.min(box.ratio || 1, 0.99 * Math.sqrt(MOST_PIXELS / Math.max(box.width * box.height, 1)));
    const width = Math.max(Math.round(box.width * ratio), 1);
    const height = Math.max(Math.round(box.height * ratio), 1);
    if (box.width === this.box.width && box.height === this.box.height && width === this.canvas.width && height === this.canvas.height) {
        return;
    }
    this.box = { width: box.width, height: box.height, ratio };
    for (const canvas of this.canvases) {
        canvas.width = width;
        canvas.height = height;
    }
    // A canvas given a size is blank: each is drawn again.
    this.keys = {};
    // The box's shape, which the print sheet keeps: the SVG's viewBox.
    dom.setAttr(this.svg, 'viewBox', '0 0 ' + box.width + ' ' + box.height);
};

// The anchor of a sector's ring, as a wall index (-1: none).
Plan.prototype.anchorFor = function (sector) {
    const anchors = this.marked.anchorOf;
    return sector !== null && sector >= 0 && sector < anchors.length ? anchors[sector] : -1;
};

// A wall's point in map units, as the plan last drew it; null for none.
Plan.prototype.wallPoint = function (wall) {
    return wall >= 0 && wall < this.shape.count ? [this.shape.x[wall], this.shape.y[wall]] : null;
};

// A wall's point in the box's CSS pixels.
Plan.prototype.toScreen = function (wall) {
    return [this.at.x0 + this.shape.x[wall] * this.at.scale, this.at.y0 + this.shape.y[wall] * this.at.scale];
};

// The view as the key of what is drawn from it.
Plan.prototype.viewKey = function () {
    return this.box.width + ' ' + this.box.height + ' ' + this.canvas.width + ' ' + this.at.scale + ' ' + this.at.cx + ' ' + this.at.cy + ' ' + this.style;
};

// Whether `name`'s canvas must be drawn again for `key` (and the objects
// it was drawn from, compared by identity): it is then taken as drawn.
Plan.prototype.stale = function (name, key, from) {
    const last = this.keys[name];
    if (last && last.key === key && last.from.length === from.length && last.from.every((one, i) => one === from[i])) {
        return false;
    }
    this.keys[name] = { key, from };
    return true;
};

// The walls' and sprites' points in the canvases' pixels, for this view.
Plan.prototype.screenPoints = function () {
    const key = this.viewKey();
    if (this.screen.key === key && this.screen.shape === this.shape && this.screen.sprites === this.sprites) {
        return this.screen;
    }
    const ratio = this.canvas.width / (this.box.width || 1);
    const scale = this.at.scale * ratio;
    const x0 = this.at.x0 * ratio;
    const y0 = this.at.y0 * ratio;
    const place = (xs, ys, count) => {
        const px = new Float32Array(count);
        const py = new Float32Array(count);
        for (let i = 0; i < count; ++i) {
            // Far off the picture is as good as anywhere off it, and keeps the numbers a canvas takes.
            px[i] = Math.min(Math.max(x0 + xs[i] * scale, -FAR), FAR);
            py[i] = Math.min(Math.max(y0 + ys[i] * scale, -FAR), FAR);
        }
        return [px, py];
    };
    const [x, y] = place(this.shape.x, this.shape.y, this.shape.count);
    const [sx, sy] = place(this.sprites.x, this.sprites.y, this.sprites.count);
    this.screen = { key, shape: this.shape, sprites: this.sprites, ratio, x, y, sx, sy };
    return this.screen;
};

// The map's walls, written into a picture of their own, which new answers
// leave as it is: outer walls full, lines between two sectors thinner and
// lighter. What the searches found is drawn over a copy of it.
Plan.prototype.drawWalls = function () {
    const shown = this.run && this.box.width && this.box.height;
    if (!this.stale('walls', shown ? this.viewKey() : '', [this.shape])) {
        return;
    }
    const width = this.canvas.width;
    const height = this.canvas.height;
    if (!this.walls || this.walls.width !== width || this.walls.height !== height) {
        this.walls = new raster.Pixels(width, height);
    }
    const pixels = this.walls;
    pixels.clear();
    if (shown) {
        const { x, y, ratio } = this.screenPoints();
        const { next, inner, count } = this.shape;
        for (const between of [1, 0]) {
            const thickness = (between ? INNER_WALL : OUTER_WALL) * ratio;
            const colour = between ? this.words.inner : this.words[0];
            for (let i = 0; i < count; ++i) {
                const to = next[i];
                if (to >= 0 && inner[i] === between) {
                    pixels.line(x[i], y[i], x[to], y[to], thickness, colour, null);
                }
            }
        }
    }
};

// What the searches found: the sectors' outlines, the walls and sprites
// that carry the value, and the rings, each search in its colour and
// shape, written into the canvas's pixels.
Plan.prototype.drawPoints = function () {
    const shown = this.run && this.box.width && this.box.height;
    const key = shown ? this.viewKey() + ' ' + this.ringKey : '';
    const last = this.keys.points ? this.keys.points.box : null;
    if (!this.stale('points', key, [this.walls, this.keys.walls, this.marked, this.found, this.matchedWalls, this.matchedSprites])) {
        return;
    }
    const pixels = this.buffer();
    pixels.copy(this.walls);
    if (shown) {
        const points = this.screenPoints();
        const ratio = points.ratio;
        const words = this.words;
        const stamps = this.stampsAt(ratio);
        const { x, y } = points;
        const next = this.shape.next;
        const wallBits = this.marked.wallBits;
        for (let i = 0; i < this.shape.count; ++i) {
            const to = next[i];
            if (to >= 0 && wallBits[i]) {
                pixels.line(x[i], y[i], x[to], y[to], FOUND_WALL * ratio, words[wallBits[i]], null);
            }
        }
        // The walls that carry the value: thick, dashed by search.
        const walls = this.matchedWalls;
        if (walls) {
            const dashes = {};
            for (const bits of SEARCHES) {
                dashes[bits] = WALL_DASH[bits] && WALL_DASH[bits].map((length) => length * ratio);
            }
            for (let i = 0; i < this.shape.count; ++i) {
                const to = next[i];
                const bits = walls[i] & BY_BOTH;
                if (to >= 0 && bits) {
                    pixels.line(x[i], y[i], x[to], y[to], WALL_MARK * ratio, words[bits], dashes[bits]);
                }
            }
        }
        // The sprites that carry it: their search's shape, filled, edged in
        // the plan's ground so that one over a line stands out.
        const sprites = this.matchedSprites;
        if (sprites) {
            const { sx, sy } = points;
            for (let i = 0; i < this.sprites.count; ++i) {
                const bits = sprites[i] & BY_BOTH;
                if (bits) {
                    pixels.stamp(sx[i], sy[i], stamps.edge[bits], words.back);
                    pixels.stamp(sx[i], sy[i], stamps.sprite[bits], words[bits]);
                }
            }
        }
        // The rings: each search's shape, hollow, at its sectors' anchors.
        for (const sector of this.marked.placed) {
            const anchor = this.marked.anchorOf[sector];
            pixels.stamp(x[anchor], y[anchor], stamps.ring[this.found.bits[sector]], words[this.found.bits[sector]]);
        }
    }
    this.keys.points.box = putPixels(this.context, pixels, last);
};

// A line from the picked sector's first wall to each linked sector's,
// drawn on a canvas of their own (a path of a thousand lines, which a
// tag that every sector carries gives, takes the browser far longer to
// draw as SVG) and listed in the path that stands for them.
Plan.prototype.drawLinks = function () {
    const from = this.picked !== null && this.run && this.layout ? this.sectorAnchor(this.picked) : -1;
    const key = from < 0 || !this.box.width ? '' : this.viewKey() + ' ' + this.picked + ' ' + this.linked.join();
    if (!this.stale('links', key, [this.shape])) {
        return;
    }
    const context = this.linksContext;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, this.linksCanvas.width, this.linksCanvas.height);
    let path = '';
    if (key !== '') {
        const ratio = this.linksCanvas.width / this.box.width;
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
        context.strokeStyle = this.colours.text;
        context.globalAlpha = 0.6;
        context.lineWidth = 1;
        context.beginPath();
        const [x0, y0] = this.toScreen(from);
        for (const sector of this.linked) {
            const to = this.sectorAnchor(sector);
            if (to >= 0) {
                const [x, y] = this.toScreen(to);
                context.moveTo(x0, y0);
                context.lineTo(x, y);
                path += 'M' + x0.toFixed(1) + ' ' + y0.toFixed(1) + 'L' + x.toFixed(1) + ' ' + y.toFixed(1);
            }
        }
        context.stroke();
        context.globalAlpha = 1;
    }
    dom.setAttr(this.links, 'd', path);
};

// Any loaded sector's anchor, as its ring would have it.
Plan.prototype.sectorAnchor = function (sector) {
    const S = this.layout.sector;
    const at = sector * S.stride;
    return anchorOf(this.run.sectors[at + S.firstWall], this.run.sectors[at + S.wallCount], this.shape.count);
};

// The picked sector's walls, outlined with a dot at each wall's point,
// and its ring; or the picked wall or sprite, ringed. Only the part of the
// canvas that held the last picture or holds this one is written.
Plan.prototype.paintPicked = function () {
    const shown = this.run && this.layout && this.box.width && this.box.height;
    const S = shown ? this.layout.sector : null;
    const range = shown && this.picked !== null ? wallRange(this.run.sectors[this.picked * S.stride + S.firstWall], this.run.sectors[this.picked * S.stride + S.wallCount], this.shape.count) : null;
    const object = shown ? this.pickedObject : null;
    const key = range || object ? this.viewKey() + ' ' + (range ? range.low + '-' + range.high : '') + ' ' + (object ? object.kind + object.index : '') : '';
    const anchor = range ? this.anchorFor(this.picked) : -1;
    if (anchor >= 0) {
        const [x, y] = this.toScreen(anchor);
        dom.setAttr(this.pickedRing, 'cx', Math.round(x));
        dom.setAttr(this.pickedRing, 'cy', Math.round(y));
        dom.setAttr(this.pickedRing, 'visibility', 'visible');
    } else {
        dom.setAttr(this.pickedRing, 'visibility', 'hidden');
    }
    // Nothing picked hides the canvas and keeps what it holds, which the
    // next pick of the same walls shows again as it is.
    this.pickedShown = key !== '';
    dom.setStyle(this.pickedCanvas, 'visibility', this.pickedShown ? 'visible' : 'hidden');
    const last = this.keys.picked ? this.keys.picked.box : null;
    if (key === '' || !this.stale('picked', key, [this.shape, this.sprites])) {
        dom.setAttr(this.pickedWalls, 'd', key === '' ? '' : this.pickedPath);
        return;
    }
    const pixels = this.blank();
    const points = this.screenPoints();
    const ratio = points.ratio;
    const stamps = this.stampsAt(ratio);
    const colour = this.words.text;
    const { x, y } = points;
    const next = this.shape.next;
    let path = '';
    if (range) {
        for (let i = range.low; i < range.high; ++i) {
            if (next[i] >= 0) {
                pixels.line(x[i], y[i], x[next[i]], y[next[i]], PICKED_WALL * ratio, colour, null);
            }
        }
        for (let i = range.low; i < range.high; ++i) {
            pixels.stamp(x[i], y[i], stamps.dot, colour);
            // A zero-length stroke with round caps is a dot.
            path += 'M' + (x[i] / ratio).toFixed(1) + ' ' + (y[i] / ratio).toFixed(1) + 'h0';
        }
    }
    if (object && object.kind === 'wall' && object.index >= 0 && object.index < this.shape.count && next[object.index] >= 0) {
        const at = object.index;
        pixels.line(x[at], y[at], x[next[at]], y[next[at]], (WALL_MARK + 4) * ratio, colour, null);
    } else if (object && object.kind === 'sprite' && object.index >= 0 && object.index < this.sprites.count) {
        pixels.stamp(points.sx[object.index], points.sy[object.index], stamps.around, colour);
    }
    this.keys.picked.box = putPixels(this.pickedContext, pixels, last);
    this.pickedPath = path;
    dom.setAttr(this.pickedWalls, 'd', path);
};

// The width of a digit and the height of a line in the labels' font, as
// the style sheet sets it, measured on the canvas: a text in the SVG would
// have to be laid out to be measured.
Plan.prototype.measureDigits = function () {
    const probe = dom.makeSvg('text', { class: 'label' });
    this.labels.append(probe);
    const style = getComputedStyle(probe);
    const font = style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
    probe.remove();
    const context = document.createElement('canvas').getContext('2d');
    context.font = font;
    const metrics = context.measureText('0123456789');
    this.labelFont = font;
    this.digitWidth = metrics.width / 10 || 8;
    const ascent = metrics.fontBoundingBoxAscent || parseFloat(style.fontSize) * 0.9;
    const descent = metrics.fontBoundingBoxDescent || parseFloat(style.fontSize) * 0.25;
    this.labelHeight = ascent + descent;
    this.ascent = ascent;
};

// Labels where they fit: the picked sector's first, then the others in
// ascending order, each placed beside its ring where its box meets no
// label already placed; where the view holds far more rings than that,
// first one for each of MOST_LABELS equal parts of it, so that a crowded
// plan is labelled all over and not only at its top, then the rest. A
// sector left without one shows it when it, or its report line, is
// pointed at or chosen.
Plan.prototype.placeLabels = function () {
    // The same sectors in the same view get the same labels.
    const key = this.viewKey() + ' ' + this.picked + ' ' + this.ringKey + ' ' + this.held;
    if (!this.stale('labels', key, [this.shape])) {
        return;
    }
    const placed = [];
    const width = this.box.width;
    const height = this.box.height;
    if (this.run && this.marked.placed.length && width && height && !this.held) {
        if (!this.digitWidth) {
            this.measureDigits();
        }
        const cell = 48;
        const grid = new Map();
        const labelHeight = this.labelHeight;
        const overlaps = (x0, y0, x1, y1) => {
            for (let gx = Math.floor(x0 / cell); gx <= Math.floor(x1 / cell); ++gx) {
                for (let gy = Math.floor(y0 / cell); gy <= Math.floor(y1 / cell); ++gy) {
                    const boxes = grid.get(gx * 65536 + gy);
                    for (let k = 0; boxes && k < boxes.length; k += 4) {
                        if (x0 < boxes[k + 2] && boxes[k] < x1 && y0 < boxes[k + 3] && boxes[k + 1] < y1) {
                            return true;
                        }
                    }
                }
            }
            return false;
        };
        const add = (x0, y0, x1, y1) => {
            for (let gx = Math.floor(x0 / cell); gx <= Math.floor(x1 / cell); ++gx) {
                for (let gy = Math.floor(y0 / cell); gy <= Math.floor(y1 / cell); ++gy) {
                    const at = gx * 65536 + gy;
                    const boxes = grid.get(at);
                    if (boxes) {
                        boxes.push(x0, y0, x1, y1);
                    } else {
                        grid.set(at, [x0, y0, x1, y1]);
                    }
                }
            }
        };
        // Where a label of some width found no room beside a ring, a later
        // one as wide or wider at the same ring finds none either: many
        // sectors can share a first wall.
        const refused = new Uint8Array(this.shape.count);
        const part = Math.sqrt((width * height) / MOST_LABELS);
        const partsTaken = new Set();
        const labelled = new Set();
        const inBox = (x, y) => x >= 0 && y >= 0 && x <= width && y <= height;
        // `spread`: only where no label stands yet in the ring's part of the view.
        const tryLabel = (sector, spread) => {
            const anchor = this.anchorFor(sector);
            if (anchor < 0) {
                return;
            }
            const [x, y] = this.toScreen(anchor);
            if (!inBox(x, y)) {
                return;
            }
            const ownPart = Math.floor(x / part) * 65536 + Math.floor(y / part);
            if (spread && partsTaken.has(ownPart)) {
                return;
            }
            const digits = String(sector).length;
            const picked = sector === this.picked;
            if (!picked && refused[anchor] && refused[anchor] <= digits) {
                return;
            }
            const labelWidth = digits * this.digitWidth;
            // Up and to the right of the ring, or else to its other sides.
            for (let spot = 0; spot < 4; ++spot) {
                const left = spot % 2 ? x - RING - labelWidth : x + RING;
                const top = spot < 2 ? y - RING - labelHeight : y + RING;
                if (left < 0 || top < 0 || left + labelWidth > width || top + labelHeight > height) {
                    continue;
                }
                const x0 = left - LABEL_GAP;
                const y0 = top - LABEL_GAP;
                const x1 = left + labelWidth + LABEL_GAP;
                const y1 = top + labelHeight + LABEL_GAP;
                if (picked || !overlaps(x0, y0, x1, y1)) {
                    add(x0, y0, x1, y1);
                    placed.push({ sector, left, top, right: left + labelWidth, bottom: top + labelHeight });
                    partsTaken.add(ownPart);
                    labelled.add(sector);
                    return;
                }
            }
            if (!refused[anchor] || refused[anchor] > digits) {
                refused[anchor] = digits;
            }
        };
        if (this.picked !== null) {
            tryLabel(this.picked, false);
        }
        // Spread only where far more rings are in view than can be
        // labelled: a view zoomed in on a few labels them in order.
        const sorted = this.marked.placed;
        let inView = 0;
        for (const sector of sorted) {
            const [x, y] = this.toScreen(this.marked.anchorOf[sector]);
            inView += inBox(x, y) ? 1 : 0;
        }
        for (const spread of inView > 2 * MOST_LABELS ? [true, false] : [false]) {
            for (let i = 0; i < sorted.length && placed.length < MOST_LABELS; ++i) {
                if (!labelled.has(sorted[i])) {
                    tryLabel(sorted[i], spread);
                }
            }
        }
    }
    this.placedLabels = placed;
    this.showLabels(placed);
    dom.setAttr(this.svg, 'data-labels', placed.length);
};

// The labels placed, as elements: a plan shown anew writes them as
// markup at once, as it does the rings; a new placement in the same
// plan moves, adds and removes only the labels that differ. Their
// data-sector is for what reads the page: the pointer finds a label
// from the placement's numbers.
Plan.prototype.showLabels = function (placed) {
    const attributes = ({ sector, left, top }) => ({
        class: sector === this.picked ? 'label picked' : 'label',
        x: left.toFixed(1),
        y: (top + this.ascent).toFixed(1),
    });
    if (!this.labelOf.size || !placed.length) {
        this.labelOf = new Map();
        this.labels.innerHTML = placed
            .map((label) => {
                const { class: name, x, y } = attributes(label);
                return '<text class="' + name + '" x="' + x + '" y="' + y + '" data-sector="' + label.sector + '">' + label.sector + '</text>';
            })
            .join('');
        placed.forEach((label, i) => {
            const element = this.labels.children[i];
            const values = attributes(label);
            for (const name in values) {
                // Written already, in the markup: remembered as written.
                dom.setAttr(element, name, values[name]);
            }
            this.labelOf.set(label.sector, element);
        });
        return;
    }
    const next = new Map();
    for (const label of placed) {
        let element = this.labelOf.get(label.sector);
        if (element) {
            this.labelOf.delete(label.sector);
        } else {
            element = dom.makeSvg('text', { 'data-sector': label.sector });
            element.textContent = String(label.sector);
            this.labels.append(element);
        }
        const values = attributes(label);
        for (const name in values) {
            dom.setAttr(element, name, values[name]);
        }
        next.set(label.sector, element);
    }
    for (const element of this.labelOf.values()) {
        element.remove();
    }
    this.labelOf = next;
};

// The rings' stand-ins, one element each, kept from run to run. The
// ring's colour is painted on the canvas: a class per search would
// restyle a thousand elements whenever the answers change. A new set of
// sectors is written as markup at once: a thousand elements made one by
// one cost several times as much.
Plan.prototype.showMarks = function () {
    if (this.ringKey !== this.marksKey) {
        this.marksKey = this.ringKey;
        const placed = this.marked.placed;
        this.marks.innerHTML = placed.map((sector) => '<i class="match" data-sector="' + sector + '"></i>').join('');
        this.ringPicked = null;
        const rings = this.marks.children;
        this.rings = new Map(placed.map((sector, i) => [sector, rings[i]]));
    }
    // Only the ring picked before and the one picked now change.
    const ring = this.rings.get(this.picked);
    if (this.ringPicked && this.ringPicked !== ring) {
        dom.setClass(this.ringPicked, 'picked', false);
    }
    if (ring) {
        dom.setClass(ring, 'picked', true);
    }
    this.ringPicked = ring || null;
};

// The legend: one entry for each kind of thing drawn, with a swatch of its
// shape in the text's colour (a search's colour and shape are the caption's key).
Plan.prototype.showLegend = function () {
    if (!this.legend) {
        return;
    }
    // Found anew only from new walls, sectors or marks.
    const from = [this.run ? this.shape : null, this.marked, this.matchedWalls, this.matchedSprites];
    if (this.legendFrom && from.every((one, i) => one === this.legendFrom[i])) {
        return;
    }
    this.legendFrom = from;
    const has = (marks, count) => Boolean(marks) && marks.subarray(0, count).some((bits) => (bits & BY_BOTH) !== 0);
    const kinds = [];
    if (this.run) {
        if (this.shape.outer) kinds.push('outer-wall');
        if (this.shape.between) kinds.push('inner-wall');
        if (this.marked.placed.length) kinds.push('sector');
        if (has(this.matchedWalls, this.shape.count)) kinds.push('wall');
        if (has(this.matchedSprites, this.sprites.count)) kinds.push('sprite');
    }
    dom.setHidden(this.legend, kinds.length === 0);
    dom.setChildren(this.legend, kinds.join(), () => kinds.map((kind) => dom.make('li', { 'data-kind': kind }, [swatch(kind), ' ', wording.PLAN_LEGEND[kind]])));
};

// A small picture of a kind's mark, drawn in the text's colour.
function swatch(kind) {
    const svg = dom.makeSvg('svg', { class: 'swatch', viewBox: '0 0 24 14', width: 24, height: 14, 'aria-hidden': 'true' });
    const shapes = {
        'outer-wall': [['line', { x1: 1, y1: 7, x2: 23, y2: 7, 'stroke-width': 2 }]],
        'inner-wall': [['line', { x1: 1, y1: 7, x2: 23, y2: 7, 'stroke-width': 1, opacity: INNER_ALPHA }]],
        sector: [
            ['rect', { x: 6, y: 3, width: 16, height: 10, 'stroke-width': 1.5 }],
            ['circle', { cx: 6, cy: 3, r: 2.5, 'stroke-width': 1.5 }],
        ],
        wall: [['line', { x1: 1, y1: 7, x2: 23, y2: 7, 'stroke-width': WALL_MARK }]],
        sprite: [['circle', { cx: 12, cy: 7, r: SPRITE, fill: 'currentColor', stroke: 'none' }]],
    };
    for (const [tag, attributes] of shapes[kind]) {
        svg.append(dom.makeSvg(tag, Object.assign({ stroke: 'currentColor', fill: 'none' }, attributes)));
    }
    return svg;
}

// The plan as it is drawn, one picture: its ground, walls, marks, lines,
// picked walls and ring, and labels, at the canvases' pixels. Null where
// there is no plan to draw.
Plan.prototype.picture = function () {
    if (!this.run || !this.box.width || !this.box.height) {
        return null;
    }
    const width = this.canvas.width;
    const height = this.canvas.height;
    const ratio = width / this.box.width;
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    const context = picture.getContext('2d');
    context.fillStyle = this.colours.back;
    context.fillRect(0, 0, width, height);
    for (const canvas of this.canvases) {
        if (canvas !== this.pickedCanvas || this.pickedShown) {
            context.drawImage(canvas, 0, 0);
        }
    }
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    const anchor = this.picked !== null ? this.anchorFor(this.picked) : -1;
    if (anchor >= 0) {
        const [x, y] = this.toScreen(anchor);
        context.beginPath();
        context.arc(Math.round(x), Math.round(y), RING + 4, 0, 2 * Math.PI);
        context.strokeStyle = this.colours.text;
        context.lineWidth = 3;
        context.stroke();
    }
    if (this.placedLabels.length) {
        if (!this.digitWidth) {
            this.measureDigits();
        }
        context.font = this.labelFont;
        context.textBaseline = 'alphabetic';
        context.lineJoin = 'round';
        context.lineWidth = 3;
        context.strokeStyle = this.colours.back;
        context.fillStyle = this.colours.text;
        for (const { sector, left, top } of this.placedLabels) {
            context.strokeText(String(sector), left, top + this.ascent);
            context.fillText(String(sector), left, top + this.ascent);
        }
    }
    return picture;
};

// What lies under a point of the box: a label, else a ring, a sprite's
// mark or a wall's thick line, nearest first; null for none.
Plan.prototype.targetAt = function (x, y) {
    for (const label of this.placedLabels) {
        if (x >= label.left - LABEL_GAP && x <= label.right + LABEL_GAP && y >= label.top - LABEL_GAP && y <= label.bottom + LABEL_GAP) {
            return { kind: 'sector', index: label.sector };
        }
    }
    const ring = this.ringAt(x, y);
    if (ring !== null) {
        return { kind: 'sector', index: ring };
    }
    if (!this.run) {
        return null;
    }
    const scale = this.at.scale;
    const sprites = this.matchedSprites;
    let best = null;
    let bestDistance = (SPRITE + HIT_SLACK) ** 2;
    for (let i = 0; sprites && i < this.sprites.count; ++i) {
        if (sprites[i]) {
            const distance = (this.at.x0 + this.sprites.x[i] * scale - x) ** 2 + (this.at.y0 + this.sprites.y[i] * scale - y) ** 2;
            // The first of those as near, on a tie.
            if (distance < bestDistance || (best === null && distance === bestDistance)) {
                best = { kind: 'sprite', index: i };
                bestDistance = distance;
            }
        }
    }
    if (best) {
        return best;
    }
    const walls = this.matchedWalls;
    const { next } = this.shape;
    bestDistance = (WALL_MARK / 2 + HIT_SLACK) ** 2;
    for (let i = 0; walls && i < this.shape.count; ++i) {
        const to = next[i];
        if (walls[i] && to >= 0) {
            const [x0, y0] = this.toScreen(i);
            const [x1, y1] = this.toScreen(to);
            const distance = toSegment(x, y, x0, y0, x1, y1);
            if (distance < bestDistance || (best === null && distance === bestDistance)) {
                best = { kind: 'wall', index: i };
                bestDistance = distance;
            }
        }
    }
    return best;
};

// The rings by where they lie on screen, for the pointer to find: the
// same rings in the same view lie in the same cells. Found when the
// pointer first asks, not when the plan is drawn.
Plan.prototype.findRings = function () {
    const key = this.viewKey() + ' ' + this.ringKey;
    if (key === this.hitKey && this.hitShape === this.shape) {
        return;
    }
    this.hitKey = key;
    this.hitShape = this.shape;
    this.hits = new Map();
    if (!this.run) {
        return;
    }
    for (const sector of this.marked.placed) {
        const [x, y] = this.toScreen(this.marked.anchorOf[sector]);
        if (x > -RING && y > -RING && x < this.box.width + RING && y < this.box.height + RING) {
            const cell = Math.floor(x / HIT_CELL) * 65536 + Math.floor(y / HIT_CELL);
            if (!this.hits.has(cell)) {
                this.hits.set(cell, []);
            }
            this.hits.get(cell).push([x, y, sector]);
        }
    }
};

// The listed sector whose ring is nearest to a point of the view, if the point is on it.
Plan.prototype.ringAt = function (x, y) {
    this.findRings();
    let best = null;
    let bestDistance = (RING + HIT_SLACK) ** 2;
    const cx = Math.floor(x / HIT_CELL);
    const cy = Math.floor(y / HIT_CELL);
    for (let gx = cx - 1; gx <= cx + 1; ++gx) {
        for (let gy = cy - 1; gy <= cy + 1; ++gy) {
            for (const [rx, ry, sector] of this.hits.get(gx * 65536 + gy) || []) {
                const distance = (rx - x) ** 2 + (ry - y) ** 2;
                if (distance <= bestDistance) {
                    best = sector;
                    bestDistance = distance;
                }
            }
        }
    }
    return best;
};

Plan.prototype.listen = function () {
    const view = this.view;
    const pointers = new Map();
    let moved = 0;
    const local = (event) => {
        const box = view.getBoundingClientRect();
        return [event.clientX - box.left, event.clientY - box.top];
    };
    view.addEventListener('wheel', (event) => {
        if (!this.run) {
            return;
        }
        event.preventDefault();
        const [x, y] = local(event);
        // A pinch on a touchpad comes as a wheel with the control key, in smaller steps.
        const step = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1;
        this.events.zoom(Math.exp(-event.deltaY * step * (event.ctrlKey ? 0.01 : 0.002)), x, y);
    }, { passive: false });
    view.addEventListener('pointerdown', (event) => {
        if (!this.run || (event.pointerType === 'mouse' && event.button !== 0)) {
            return;
        }
        pointers.set(event.pointerId, local(event));
        moved = 0;
        view.setPointerCapture(event.pointerId);
    });
    view.addEventListener('pointermove', (event) => {
        const last = pointers.get(event.pointerId);
        if (!last) {
            return;
        }
        const now = local(event);
        if (pointers.size === 1) {
            moved += Math.abs(now[0] - last[0]) + Math.abs(now[1] - last[1]);
            if (moved > 3) {
                view.classList.add('dragging');
                this.events.pan(now[0] - last[0], now[1] - last[1]);
            }
        } else if (pointers.size === 2) {
            // A pinch: the two fingers' distance scales the view about their midpoint.
            const [other] = [...pointers].filter(([id]) => id !== event.pointerId).map(([, at]) => at);
            const before = Math.hypot(last[0] - other[0], last[1] - other[1]);
            const after = Math.hypot(now[0] - other[0], now[1] - other[1]);
            moved += 10;
            if (before > 0) {
                this.events.zoom(after / before, (now[0] + other[0]) / 2, (now[1] + other[1]) / 2);
            }
        }
        pointers.set(event.pointerId, now);
    });
    const release = (event) => {
        pointers.delete(event.pointerId);
        if (!pointers.size) {
            view.classList.remove('dragging');
        }
    };
    view.addEventListener('pointerup', release);
    view.addEventListener('pointercancel', release);
    const under = (event) => {
        const [x, y] = local(event);
        return this.targetAt(x, y);
    };
    view.addEventListener('click', (event) => {
        // The end of a drag is no click on a mark.
        if (moved > 3) {
            event.stopPropagation();
            return;
        }
        const target = under(event);
        if (target !== null) {
            this.events.clicked(target);
        }
    }, true);
    view.addEventListener('keydown', (event) => {
        const step = 40;
        const keys = {
            '+': () => this.events.zoom(1.5),
            '=': () => this.events.zoom(1.5),
            '-': () => this.events.zoom(1 / 1.5),
            _: () => this.events.zoom(1 / 1.5),
            0: () => this.events.fit(),
            ArrowLeft: () => this.events.pan(step, 0),
            ArrowRight: () => this.events.pan(-step, 0),
            ArrowUp: () => this.events.pan(0, step),
            ArrowDown: () => this.events.pan(0, -step),
        };
        if (event.key in keys && !event.altKey && !event.ctrlKey && !event.metaKey) {
            keys[event.key]();
            event.preventDefault();
        }
    });
    let pointedAt = null;
    view.addEventListener('pointermove', (event) => {
        if (pointers.size || !this.run) {
            return;
        }
        const target = under(event);
        if (!sameTarget(target, pointedAt)) {
            pointedAt = target;
            this.events.pointed(target);
        }
        view.classList.toggle('on-mark', target !== null);
    });
    view.addEventListener('pointerleave', () => {
        pointedAt = null;
        this.events.pointed(null);
    });
};

export { Plan, marking, boundsOf, shapeOf, transform, zoomed, panned, revealed, fittedTo };
