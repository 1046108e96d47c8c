// The plan: every wall of the loaded table as a point at its x, y (y growing
// downward), the walls of the listed sectors in the colour of the search
// that listed them, and a ring at each listed sector's first wall. The
// points and rings are stamped into a canvas's pixels from the numbers
// alone: nothing is measured per point. Over it a second canvas holds the
// picked sector's walls, and an SVG the labels that fit at the current zoom
// (class label) and the picked sector's ring; one element per ring (class
// match) stands for it, not drawn, and the pointer finds a ring from its
// numbers. No lines join the points: the tool reads no order of walls, and
// the plan invents none.
//
// The view (fitted, or a scale and a centre) is the page's state: the
// wheel or a pinch, a drag, the keys + - and the arrows on the focused
// plan, and the zoom buttons ask for a new one (events.view), which the
// page renders.

import * as dom from './dom.js';
import * as results from './results.js';

const { BY_LOTAG, BY_HITAG } = results;
// Room around the fitted map, in CSS pixels, for the rings and labels at its edge.
const MARGIN = 24;
// The radii, in CSS pixels, of a wall's dot, a marked wall's, a ring
// and a picked sector's wall's, and a ring's thickness.
const PLAIN_DOT = 1.6;
const MARKED_DOT = 2;
const RING = 7;
const RING_WIDTH = 2;
const PICKED_DOT = 4.5;
// The size of the cells by which the pointer finds the rings.
const HIT_CELL = 24;
// The most labels drawn at once, however far the view is zoomed out.
const MOST_LABELS = 100;
const LABEL_GAP = 2;
// How far the view zooms: from a quarter of the fitted scale to 4,096 times it.
const LEAST_ZOOM = 1 / 4;
const MOST_ZOOM = 4096;

function boundsOf(walls, count) {
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    for (let i = 0; i < count; ++i) {
        const x = walls[2 * i];
        const y = walls[2 * i + 1];
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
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

// The view fitted to the box that holds the given map points, with the margin.
function fittedTo(bounds, box, points) {
    const around = boundsOf(points, points.length / 2);
    const scale = Math.min(fitScale(around, box), fitScale(bounds, box) * MOST_ZOOM);
    return { fitted: false, scale, cx: (around.minX + around.maxX) / 2, cy: (around.minY + around.maxY) / 2 };
}

function Plan(elements, events) {
    this.view = elements.view;
    this.svg = elements.svg;
    this.canvas = elements.points;
    this.pickedCanvas = elements.picked;
    this.linksCanvas = elements.links;
    this.linksContext = this.linksCanvas.getContext('2d');
    this.events = events;
    this.context = this.canvas.getContext('2d');
    this.pickedContext = this.pickedCanvas.getContext('2d');
    this.painter = null;
    this.box = { width: 0, height: 0, ratio: 1 };
    this.run = null;
    this.found = new results.Found(0, []);
    this.marked = { wallBits: new Uint8Array(0), anchorOf: new Int32Array(0), placed: [], unplaced: [] };
    this.bounds = boundsOf([], 0);
    this.at = transform({ fitted: true }, this.bounds, this.box);
    this.picked = null;
    this.held = false;
    this.colours = null;
    this.digitWidth = 0;
    this.drawKey = null;
    this.ringKey = '';
    this.marksKey = '';
    this.labelKey = null;
    // One element per listed sector with a ring, for what reads the page:
    // never shown (the canvas shows the rings), and plain HTML, which
    // costs less to make than a thousand SVG elements.
    this.marks = dom.make('div', { class: 'marks', hidden: '' });
    this.rings = new Map();
    // The picked sector's walls, listed as dots for what reads the page:
    // stamped on a canvas of their own over the points, since a path of
    // thousands of round dots takes the compositor tens of milliseconds
    // to draw, during which the page cannot show its next frame.
    this.pickedWalls = dom.makeSvg('path', { class: 'picked-walls', d: '' });
    this.pickedBox = null;
    this.pickedKey = '';
    this.pickedPath = '';
    // The picked sector's ring, drawn over the canvas's, and its lines to
    // the sectors it shares a tag with.
    this.pickedRing = dom.makeSvg('circle', { class: 'picked-ring', r: RING + 1, visibility: 'hidden' });
    this.links = dom.makeSvg('path', { class: 'links', d: '' });
    this.linked = [];
    this.hits = new Map();
    this.hitKey = null;
    this.labels = dom.makeSvg('g', { class: 'labels' });
    // The label shown per sector, kept so that a new placement changes only the labels that moved.
    this.labelOf = new Map();
    this.svg.append(this.links, this.pickedWalls, this.pickedRing, this.labels);
    this.svg.after(this.marks);
    this.listen();
    matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => {
        this.colours = null;
        this.drawKey = null;
        this.pickedKey = null;
        this.linksKey = null;
        this.draw();
        this.drawPickedWalls();
        this.drawLinks();
    });
    // The colours and the labels' font are read while the page is idle, before a map needs them.
    setTimeout(() => {
        if (!this.colours) {
            this.readColours();
        }
        if (!this.digitWidth) {
            this.measureDigits();
        }
    }, 0);
    new ResizeObserver((entries) => {
        const box = entries[entries.length - 1].contentRect;
        this.events.box(box.width, box.height);
    }).observe(this.view);
}

// The colours of the style sheet as the pixels hold them (RGBA in memory
// order), by the searches' bits: 0 a plain wall, then lotag, hitag, both.
Plan.prototype.readColours = function () {
    const style = getComputedStyle(this.view);
    const probe = this.context;
    const pixel = (name) => {
        probe.fillStyle = '#000';
        probe.fillStyle = style.getPropertyValue(name).trim();
        const hex = /^#([0-9a-f]{6})$/i.exec(probe.fillStyle);
        const value = hex ? parseInt(hex[1], 16) : 0x808080;
        const r = (value >> 16) & 255;
        const g = (value >> 8) & 255;
        const b = value & 255;
        return ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
    };
    this.linkColour = style.getPropertyValue('--text').trim();
    this.colours = { 0: pixel('--wall'), [BY_LOTAG]: pixel('--lotag'), [BY_HITAG]: pixel('--hitag'), [BY_LOTAG | BY_HITAG]: pixel('--both'), picked: pixel('--text') };
};

// The plan for the page's state: `run` (with its walls), `found` and
// `marked` (marking()), `view`, `box`, the sector picked out (null for
// none), the sectors linked to it, and `held`, true while a plan shown
// anew shows only its points and rings.
Plan.prototype.render = function ({ run, found, marked, view, box, picked, linked, held }) {
    if (run !== this.run) {
        if (!this.run || run.walls !== this.run.walls) {
            this.bounds = boundsOf(run.walls, run.wallCount);
        }
        this.run = run;
    }
    this.found = found;
    this.marked = marked;
    this.held = held;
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
    this.draw();
    if (!held) {
        this.showMarks();
    }
    this.drawPickedWalls();
    this.drawLinks();
    this.placeLabels();
};

// A line from the picked sector's first wall to each linked sector's,
// drawn on a canvas of their own (a path of a thousand lines, which a
// tag that every sector carries gives, takes the browser far longer to
// draw) and listed in the path that stands for them.
Plan.prototype.drawLinks = function () {
    const from = this.picked !== null && this.run ? this.sectorAnchor(this.picked) : -1;
    const key = from < 0 || !this.box.width ? '' : this.viewKey() + ' ' + this.picked + ' ' + this.linked.join();
    if (key === this.linksKey) {
        return;
    }
    this.linksKey = key;
    const context = this.linksContext;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, this.linksCanvas.width, this.linksCanvas.height);
    let path = '';
    if (key !== '') {
        if (!this.colours) {
            this.readColours();
        }
        const ratio = this.linksCanvas.width / this.box.width;
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
        context.strokeStyle = this.linkColour;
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
    }
    dom.setAttr(this.links, 'd', path);
};

// Any loaded sector's anchor, as its ring would have it.
Plan.prototype.sectorAnchor = function (sector) {
    const { firstWall, wallCount } = results.sectorOf(this.run, this.painter, sector);
    return anchorOf(firstWall, wallCount, this.run.wallCount);
};

// No map: nothing drawn and nothing to point at.
Plan.prototype.clear = function () {
    this.run = null;
    this.found = new results.Found(0, []);
    this.marked = marking(this.found, null, null, 0);
    this.picked = null;
    this.ringKey = '';
    this.marksKey = '';
    this.marks.textContent = '';
    this.ringPicked = null;
    this.rings = new Map();
    this.drawKey = null;
    this.linked = [];
    this.draw();
    this.drawPickedWalls();
    this.drawLinks();
    this.placeLabels();
};

// The canvases' size: the box's, as sharp as the screen allows within
// the most pixels the core draws (a little under, so that rounding the
// sides stays within it).
Plan.prototype.setBox = function (box) {
    const most = this.painter ? this.painter.mostPixels : Infinity;
    const ratio = Math.min(box.ratio || 1, 0.99 * Math.sqrt(most / Math.max(box.width * box.height, 1)));
    const width = Math.max(Math.round(box.width * ratio), 1);
    const height = Math.max(Math.round(box.height * ratio), 1);
    if (box.width === this.box.width && box.height === this.box.height && width === this.canvas.width && height === this.canvas.height) {
        return;
    }
    this.box = { width: box.width, height: box.height, ratio };
    for (const canvas of [this.canvas, this.pickedCanvas, this.linksCanvas]) {
        canvas.width = width;
        canvas.height = height;
    }
    this.pickedBox = null;
    this.pickedKey = '';
    this.drawKey = null;
    this.linksKey = null;
    dom.setAttr(this.svg, 'viewBox', '0 0 ' + box.width + ' ' + box.height);
};

// The anchor of a sector's ring, as a wall index (-1: none).
Plan.prototype.anchorFor = function (sector) {
    const anchors = this.marked.anchorOf;
    return sector !== null && sector >= 0 && sector < anchors.length ? anchors[sector] : -1;
};

Plan.prototype.toScreen = function (wall) {
    const walls = this.run.walls;
    return [this.at.x0 + walls[2 * wall] * this.at.scale, this.at.y0 + walls[2 * wall + 1] * this.at.scale];
};

// The view as the key of what is drawn from it.
Plan.prototype.viewKey = function () {
    return this.box.width + ' ' + this.box.height + ' ' + this.canvas.width + ' ' + this.at.scale + ' ' + this.at.cx + ' ' + this.at.cy;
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

Plan.prototype.draw = function () {
    const width = this.canvas.width;
    const height = this.canvas.height;
    if (!this.run || !this.painter || !this.box.width || !this.box.height) {
        // No map, or not laid out yet: the size observer asks again once it is.
        if (this.drawKey !== '') {
            this.drawKey = '';
            this.context.clearRect(0, 0, width, height);
        }
        return;
    }
    const rings = this.marked.placed;
    const key = this.viewKey() + ' ' + this.ringKey + ' ' + this.found.kinds.join() + ' ' + this.run.wallCount;
    if (key === this.drawKey && this.drawn === this.marked) {
        return;
    }
    this.drawKey = key;
    this.drawn = this.marked;
    if (!this.colours) {
        this.readColours();
    }
    // The points are written into the picture's pixels, each a stamp of
    // a few pixels, by the core's module: a path of thousands of dots
    // costs far more to fill, and a script's loop over them more to run
    // the first time.
    const ratio = width / this.box.width;
    const scale = this.at.scale * ratio;
    // The rings at the listed sectors' first walls, in their searches' colours.
    const ringTable = new Int32Array(2 * rings.length);
    for (let k = 0; k < rings.length; ++k) {
        ringTable[2 * k] = this.marked.anchorOf[rings[k]];
        ringTable[2 * k + 1] = this.found.bits[rings[k]];
    }
    const colours = [0, BY_LOTAG, BY_HITAG, BY_LOTAG | BY_HITAG].map((bits) => this.colours[bits]);
    const sizes = [PLAIN_DOT * ratio, MARKED_DOT * ratio, RING * ratio, RING_WIDTH * ratio];
    const image = this.painter.drawPlan(width, height, this.run.walls, this.marked.wallBits, this.run.wallCount, ringTable, this.at.x0 * ratio, this.at.y0 * ratio, scale, sizes, colours);
    if (image) {
        this.context.putImageData(image, 0, 0);
    } else {
        this.context.clearRect(0, 0, width, height);
    }
};

// The rings by where they lie on screen, for the pointer to find: the
// same rings in the same view lie in the same cells. Found when the
// pointer first asks, not when the plan is drawn.
Plan.prototype.findRings = function () {
    const key = this.viewKey() + ' ' + this.ringKey;
    if (key === this.hitKey) {
        return;
    }
    this.hitKey = key;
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
    let bestDistance = (RING + 3) ** 2;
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

// The picked sector's walls, stamped on their canvas, and its ring, in
// the SVG over the points. Only the part of the canvas that held the
// last sector's walls or holds this one's is cleared and written.
Plan.prototype.drawPickedWalls = function () {
    const shown = this.picked !== null && this.run && this.box.width && this.box.height;
    const sector = shown ? results.sectorOf(this.run, this.painter, this.picked) : null;
    const range = shown ? wallRange(sector.firstWall, sector.wallCount, this.run.wallCount) : null;
    const key = shown ? range.low + ' ' + range.high + ' ' + this.viewKey() : '';
    const anchor = shown ? this.anchorFor(this.picked) : -1;
    if (anchor >= 0) {
        const [x, y] = this.toScreen(anchor);
        dom.setAttr(this.pickedRing, 'cx', Math.round(x));
        dom.setAttr(this.pickedRing, 'cy', Math.round(y));
        dom.setAttr(this.pickedRing, 'visibility', 'visible');
    } else {
        dom.setAttr(this.pickedRing, 'visibility', 'hidden');
    }
    // Nothing picked hides the canvas and keeps what it holds, which the
    // next pick of a sector with the same walls shows again as it is.
    dom.setStyle(this.pickedCanvas, 'visibility', key === '' ? 'hidden' : 'visible');
    if (key === '' || key === this.pickedKey) {
        dom.setAttr(this.pickedWalls, 'd', key === '' ? '' : this.pickedPath);
        return;
    }
    this.pickedKey = key;
    const canvas = this.pickedCanvas;
    const width = canvas.width;
    const height = canvas.height;
    const old = this.pickedBox;
    let box = null;
    let image = null;
    this.pickedPath = '';
    if (this.painter) {
        if (!this.colours) {
            this.readColours();
        }
        const ratio = width / this.box.width;
        const drawn = this.painter.drawPicked(width, height, this.at.x0, this.at.y0, this.at.scale, ratio, PICKED_DOT * ratio, range.low, range.high, this.colours.picked);
        image = drawn.image;
        box = drawn.box;
        this.pickedPath = drawn.path;
    }
    dom.setAttr(this.pickedWalls, 'd', this.pickedPath);
    this.pickedBox = box;
    // What changed: the old box and the new one. Where the new picture
    // has no dots, the old box is cleared.
    const dirty = old && box ? [Math.min(old[0], box[0]), Math.min(old[1], box[1]), Math.max(old[2], box[2]), Math.max(old[3], box[3])] : old || box;
    if (dirty && dirty[2] > dirty[0] && dirty[3] > dirty[1]) {
        if (image) {
            this.pickedContext.putImageData(image, 0, 0, dirty[0], dirty[1], dirty[2] - dirty[0], dirty[3] - dirty[1]);
        } else {
            this.pickedContext.clearRect(dirty[0], dirty[1], dirty[2] - dirty[0], dirty[3] - dirty[1]);
        }
    }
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
    if (key === this.labelKey) {
        return;
    }
    this.labelKey = key;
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
        const refused = new Uint8Array(this.run.wallCount);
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
                    placed.push({ sector, left, top });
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
    this.showLabels(placed);
    dom.setAttr(this.svg, 'data-labels', placed.length);
};

// The labels placed, as elements: a plan shown anew writes them as
// markup at once, as it does the rings; a new placement in the same
// plan moves, adds and removes only the labels that differ.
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
    // What the pointer is on: a label, or else the nearest ring under it.
    const under = (event) => {
        const label = dom.closest(event, '[data-sector]', view);
        if (label) {
            return Number(label.dataset.sector);
        }
        const [x, y] = local(event);
        return this.ringAt(x, y);
    };
    view.addEventListener('click', (event) => {
        // The end of a drag is no click on a mark.
        if (moved > 3) {
            event.stopPropagation();
            return;
        }
        const sector = under(event);
        if (sector !== null) {
            this.events.clicked(sector);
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
        const sector = under(event);
        if (sector !== pointedAt) {
            pointedAt = sector;
            this.events.pointed(sector);
        }
        view.classList.toggle('on-mark', sector !== null);
    });
    view.addEventListener('pointerleave', () => {
        pointedAt = null;
        this.events.pointed(null);
    });
};

export { Plan, marking, boundsOf, transform, zoomed, panned, revealed, fittedTo };
