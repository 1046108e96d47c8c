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
// The view zooms and pans: the wheel or a pinch, a drag, the keys + - and
// the arrows on the focused plan, and the zoom buttons; reset fits the map.
'use strict';

var tagfindPage = self.tagfindPage || (self.tagfindPage = {});

(function (page) {
    const SVG = 'http://www.w3.org/2000/svg';
    const BY_LOTAG = 1;
    const BY_HITAG = 2;
    const KINDS = { 1: 'by-lotag', 2: 'by-hitag', 3: 'by-both' };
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

    // An attribute set to the value it has costs a style recalculation all
    // the same; most of a thousand rings keep theirs from run to run.
    // The values set are kept beside the element: reading an attribute back costs more than the test.
    function setIfChanged(element, name, value) {
        const held = element.held || (element.held = {});
        if (held[name] !== value) {
            held[name] = value;
            element.setAttribute(name, value);
        }
    }

    function bounds(walls, count) {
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

    // The sectors a run lists, each with the searches that listed it (a bit
    // each), kept by sector number: a run adds its lines' sectors, then
    // finish() lists them in ascending order.
    function Found(sectorCount) {
        this.bits = new Uint8Array(Math.max(sectorCount, 0));
        this.sorted = [];
        this.kinds = new Set();
        this.size = 0;
    }

    Found.prototype.add = function (sector, bit) {
        this.bits[sector] |= bit;
    };

    Found.prototype.finish = function () {
        const bits = this.bits;
        const sorted = [];
        let kinds = 0;
        for (let sector = 0; sector < bits.length; ++sector) {
            if (bits[sector]) {
                sorted.push(sector);
                kinds |= 1 << bits[sector];
            }
        }
        this.sorted = sorted;
        this.size = sorted.length;
        this.kinds = new Set([1, 2, 3].filter((kind) => kinds & (1 << kind)));
        return this;
    };

    Found.prototype.has = function (sector) {
        return sector >= 0 && sector < this.bits.length && this.bits[sector] !== 0;
    };

    Found.prototype.get = function (sector) {
        return this.has(sector) ? this.bits[sector] : undefined;
    };

    function svgElement(name, attributes) {
        const element = document.createElementNS(SVG, name);
        for (const [key, value] of Object.entries(attributes || {})) {
            element.setAttribute(key, value);
        }
        return element;
    }

    function Plan(view, svg, canvas, pickedCanvas, events) {
        this.view = view;
        this.svg = svg;
        this.canvas = canvas;
        this.pickedCanvas = pickedCanvas;
        this.events = events;
        this.context = canvas.getContext('2d');
        this.pickedContext = pickedCanvas.getContext('2d');
        this.width = 0;
        this.height = 0;
        this.run = null;
        this.found = new Found(0);
        this.sorted = [];
        this.wallBits = new Uint8Array(0);
        // Per sector, the wall its ring is at (-1: none in the plan), and
        // the sectors with a ring, in ascending order.
        this.anchorOf = new Int32Array(0);
        this.placed = [];
        this.scale = 1;
        this.cx = 0;
        this.cy = 0;
        this.fitted = true;
        this.picked = null;
        this.frame = 0;
        this.colours = null;
        this.digitWidth = 0;
        // One element per listed sector with a ring, for what reads the page:
        // never shown (the canvas shows the rings), and plain HTML, which
        // costs less to make than a thousand SVG elements.
        this.marks = document.createElement('div');
        this.marks.className = 'marks';
        this.marks.hidden = true;
        // The picked sector's walls, listed as dots for what reads the page:
        // stamped on a canvas of their own over the points, since a path of
        // thousands of round dots takes the compositor tens of milliseconds
        // to draw, during which the page cannot show its next frame.
        this.pickedWalls = svgElement('path', { class: 'picked-walls', d: '' });
        this.pickedBox = null;
        this.pickedKey = '';
        // The picked sector's ring, drawn over the canvas's.
        this.pickedRing = svgElement('circle', { class: 'picked-ring', r: RING + 1, visibility: 'hidden' });
        this.hits = new Map();
        this.labels = svgElement('g', { class: 'labels' });
        // The label shown per sector, kept so that a new placement changes only the labels that moved.
        this.labelOf = new Map();
        this.labelsHeld = false;
        this.rings = [];
        this.ringOf = new Map();
        svg.append(this.pickedWalls, this.pickedRing, this.labels);
        svg.after(this.marks);
        this.listen();
        const schemes = matchMedia('(prefers-color-scheme: dark)');
        schemes.addEventListener('change', () => {
            this.colours = null;
            this.pickedKey = null;
            this.requestDraw();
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
            this.resize(box.width, box.height);
        }).observe(view);
    }

    // The colours of the style sheet as the pixels hold them (RGBA in memory order).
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
        this.colours = { 0: pixel('--wall'), 1: pixel('--lotag'), 2: pixel('--hitag'), 3: pixel('--both'), picked: pixel('--text') };
    };

    Plan.prototype.resize = function (width, height) {
        if (width === this.width && height === this.height) {
            return;
        }
        // As sharp as the screen allows, within the most pixels the core draws.
        const most = this.painter ? this.painter.mostPixels : Infinity;
        // (a little under that, so that rounding the sides stays within it).
        const ratio = Math.min(window.devicePixelRatio || 1, 0.99 * Math.sqrt(most / Math.max(width * height, 1)));
        this.width = width;
        this.height = height;
        for (const canvas of [this.canvas, this.pickedCanvas]) {
            canvas.width = Math.max(Math.round(width * ratio), 1);
            canvas.height = Math.max(Math.round(height * ratio), 1);
        }
        this.pickedBox = null;
        this.pickedKey = '';
        this.svg.setAttribute('viewBox', '0 0 ' + width + ' ' + height);
        if (this.fitted) {
            this.fit();
        }
        this.draw();
    };

    Plan.prototype.clear = function () {
        this.run = null;
        this.found = new Found(0);
        this.sorted = [];
        this.anchorOf = new Int32Array(0);
        this.picked = null;
        // No sector is marked: no ring stands for one.
        this.marks.textContent = '';
        this.rings = [];
        this.ringOf = new Map();
        this.placed = [];
        this.ringKey = '';
        this.marksKey = '';
        this.labelKey = null;
        this.draw();
    };

    // The walls of a sector that lie in the table the map declares:
    // first_wall up to first_wall + wall_count - 1, cut to 0 .. walls - 1.
    Plan.prototype.wallRange = function (sector) {
        const first = this.run.sectors[4 * sector];
        const count = this.run.sectors[4 * sector + 1];
        const low = Math.max(first, 0);
        const high = Math.min(first + Math.max(count, 0), this.run.wallCount);
        return { first, count, low, high: Math.max(high, low) };
    };

    // A new run: the sectors it lists (sector to search bits), in ascending order.
    Plan.prototype.show = function (run, found, sameMap) {
        this.run = run;
        this.found = found;
        const sorted = found.sorted;
        this.sorted = sorted;
        const walls = run.walls;
        const count = run.wallCount;
        const sectors = run.sectors;
        // Which searches mark each wall, from the ranges' ends alone, so that
        // the work grows with the walls and sectors, not with the sum of the
        // ranges (1,024 sectors of 8,192 walls each are 8M).
        const lotagStarts = new Int32Array(count + 1);
        const hitagStarts = new Int32Array(count + 1);
        const anchorOf = new Int32Array(found.bits.length).fill(-1);
        const placed = [];
        this.unplaced = [];
        for (let k = 0; k < sorted.length; ++k) {
            const sector = sorted[k];
            const bits = found.bits[sector];
            // wallRange's, written out: this runs for every listed sector.
            const first = sectors[4 * sector];
            const wallCount = sectors[4 * sector + 1];
            const low = first > 0 ? first : 0;
            let high = first + (wallCount > 0 ? wallCount : 0);
            if (high > count) {
                high = count;
            }
            if (low < high) {
                if (bits & BY_LOTAG) {
                    lotagStarts[low] += 1;
                    lotagStarts[high] -= 1;
                }
                if (bits & BY_HITAG) {
                    hitagStarts[low] += 1;
                    hitagStarts[high] -= 1;
                }
                // The ring goes at the first wall, or at the first one in the table where that is not.
                anchorOf[sector] = first >= 0 && first < count ? first : low;
                placed.push(sector);
            } else {
                this.unplaced.push(sector);
            }
        }
        const wallBits = new Uint8Array(count);
        let lotag = 0;
        let hitag = 0;
        for (let i = 0; i < count; ++i) {
            lotag += lotagStarts[i];
            hitag += hitagStarts[i];
            wallBits[i] = (lotag > 0 ? BY_LOTAG : 0) | (hitag > 0 ? BY_HITAG : 0);
        }
        this.wallBits = wallBits;
        this.anchorOf = anchorOf;
        this.placed = placed;
        // The same map has the same walls: their bounds are kept.
        if (!sameMap || !this.bounds) {
            this.mapNumber = (this.mapNumber || 0) + 1;
            this.bounds = bounds(walls, count);
        }
        if (!sameMap || this.fitted) {
            this.fit();
        }
        if (this.picked !== null && !found.has(this.picked)) {
            this.picked = null;
        }
        this.placeRings();
        this.draw();
    };

    Plan.prototype.anchorFor = function (sector) {
        return sector >= 0 && sector < this.anchorOf.length ? this.anchorOf[sector] : -1;
    };

    Plan.prototype.fitScale = function () {
        const { minX, minY, maxX, maxY } = this.bounds || { minX: 0, minY: 0, maxX: 0, maxY: 0 };
        const usableX = Math.max(this.width - 2 * MARGIN, 1);
        const usableY = Math.max(this.height - 2 * MARGIN, 1);
        return Math.min(usableX / (maxX - minX || 1), usableY / (maxY - minY || 1));
    };

    Plan.prototype.fit = function () {
        const { minX, minY, maxX, maxY } = this.bounds || { minX: 0, minY: 0, maxX: 0, maxY: 0 };
        this.scale = this.fitScale();
        this.cx = (minX + maxX) / 2;
        this.cy = (minY + maxY) / 2;
        this.fitted = true;
    };

    Plan.prototype.toScreen = function (x, y) {
        return [this.width / 2 + (x - this.cx) * this.scale, this.height / 2 + (y - this.cy) * this.scale];
    };

    // One ring per listed sector that has a wall in the plan, in ascending
    // sector order. The canvas draws them and the pointer finds them from
    // the numbers; the elements that stand for them (showMarks) may follow.
    Plan.prototype.placeRings = function () {
        this.ringKey = this.placed.join();
        if (this.ringKey !== this.marksKey && this.rings.length) {
            // Stand-ins for another set of sectors stand for none of these.
            this.marks.textContent = '';
            this.rings = [];
            this.ringOf = new Map();
            this.marksKey = '';
        }
    };

    // The rings' stand-ins, one element each, kept from run to run. The
    // ring's colour is painted on the canvas: a class per search would
    // restyle a thousand elements whenever the answers change. A new set of
    // sectors is written as markup at once: a thousand elements made one by
    // one cost several times as much.
    Plan.prototype.showMarks = function () {
        if (this.ringKey !== this.marksKey) {
            this.marksKey = this.ringKey;
            this.marks.innerHTML = (this.placed || []).map((sector) => '<i class="match" data-sector="' + sector + '"></i>').join('');
            this.rings = Array.from(this.marks.children);
            this.ringOf = new Map(this.placed.map((sector, i) => [sector, this.rings[i]]));
        }
        const ring = this.picked !== null ? this.ringOf.get(this.picked) : null;
        if (ring && !ring.classList.contains('picked')) {
            ring.classList.add('picked');
        }
    };

    Plan.prototype.requestDraw = function () {
        if (!this.frame) {
            this.frame = requestAnimationFrame(() => {
                this.frame = 0;
                this.draw();
            });
        }
    };

    Plan.prototype.draw = function () {
        if (this.frame) {
            cancelAnimationFrame(this.frame);
            this.frame = 0;
        }
        const width = this.canvas.width;
        const height = this.canvas.height;
        if (!this.run || !this.painter) {
            this.context.clearRect(0, 0, width, height);
            this.drawPickedWalls();
            this.placeLabels();
            return;
        }
        if (!this.colours) {
            this.readColours();
        }
        // The points are written into the picture's pixels, each a stamp of
        // a few pixels, by the core's module: a path of thousands of dots
        // costs far more to fill, and a script's loop over them more to run
        // the first time.
        if (!this.width || !this.height) {
            // Not laid out yet: the size observer draws it once it is.
            return;
        }
        const ratio = width / this.width;
        const walls = this.run.walls;
        const scale = this.scale * ratio;
        const offsetX = width / 2 - this.cx * scale;
        const offsetY = height / 2 - this.cy * scale;
        // The rings at the listed sectors' first walls, in their searches' colours.
        const placed = this.placed;
        const rings = new Int32Array(2 * placed.length);
        for (let k = 0; k < placed.length; ++k) {
            rings[2 * k] = this.anchorOf[placed[k]];
            rings[2 * k + 1] = this.found.bits[placed[k]];
        }
        const colours = [this.colours[0], this.colours[1], this.colours[2], this.colours[3]];
        const sizes = [PLAIN_DOT * ratio, MARKED_DOT * ratio, RING * ratio, RING_WIDTH * ratio];
        const image = this.painter.drawPlan(width, height, walls, this.wallBits, this.run.wallCount, rings, offsetX, offsetY, scale, sizes, colours);
        if (image) {
            this.context.putImageData(image, 0, 0);
        } else {
            this.context.clearRect(0, 0, width, height);
        }

        this.drawPickedWalls();
        this.placeLabels();
    };

    // The view as a key: what is drawn from it is drawn again only when it changes.
    Plan.prototype.viewKey = function () {
        return this.width + ' ' + this.height + ' ' + this.scale + ' ' + this.cx + ' ' + this.cy + ' ' + this.mapNumber;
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
        const walls = this.run.walls;
        const viewScale = this.scale;
        const viewX = this.width / 2 - this.cx * viewScale;
        const viewY = this.height / 2 - this.cy * viewScale;
        for (const sector of this.placed) {
            const anchor = this.anchorOf[sector];
            const x = viewX + walls[2 * anchor] * viewScale;
            const y = viewY + walls[2 * anchor + 1] * viewScale;
            if (x > -RING && y > -RING && x < this.width + RING && y < this.height + RING) {
                const key = Math.floor(x / HIT_CELL) * 65536 + Math.floor(y / HIT_CELL);
                if (!this.hits.has(key)) {
                    this.hits.set(key, []);
                }
                this.hits.get(key).push([x, y, sector]);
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
        const shown = this.picked !== null && this.run && this.found.has(this.picked) && this.width && this.height;
        const range = shown ? this.wallRange(this.picked) : null;
        const key = shown ? range.low + ' ' + range.high + ' ' + this.viewKey() : '';
        const anchor = shown ? this.anchorFor(this.picked) : -1;
        if (anchor >= 0) {
            const [x, y] = this.toScreen(this.run.walls[2 * anchor], this.run.walls[2 * anchor + 1]);
            setIfChanged(this.pickedRing, 'cx', String(Math.round(x)));
            setIfChanged(this.pickedRing, 'cy', String(Math.round(y)));
            setIfChanged(this.pickedRing, 'visibility', 'visible');
        } else {
            setIfChanged(this.pickedRing, 'visibility', 'hidden');
        }
        // Nothing picked hides the canvas and keeps what it holds, which the
        // next pick of a sector with the same walls shows again as it is.
        const hidden = key === '' ? 'hidden' : 'visible';
        if (this.pickedCanvas.style.visibility !== hidden) {
            this.pickedCanvas.style.visibility = hidden;
        }
        if (key === '' || key === this.pickedKey) {
            setIfChanged(this.pickedWalls, 'd', key === '' ? '' : this.pickedPath);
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
        if (shown && this.painter) {
            if (!this.colours) {
                this.readColours();
            }
            const scale = this.scale;
            const ratio = width / this.width;
            const drawn = this.painter.drawPicked(width, height, this.width / 2 - this.cx * scale, this.height / 2 - this.cy * scale, scale, ratio, PICKED_DOT * ratio, range.low, range.high, this.colours.picked);
            image = drawn.image;
            box = drawn.box;
            this.pickedPath = drawn.path;
        }
        setIfChanged(this.pickedWalls, 'd', this.pickedPath);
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
        const probe = svgElement('text', { class: 'label' });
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
    // plan is labelled all over and not only at its top, then the rest. A sector left without one shows it when it, or
    // its report line, is pointed at or chosen.
    Plan.prototype.placeLabels = function () {
        // The same sectors in the same view get the same labels.
        const key = this.viewKey() + ' ' + this.picked + ' ' + this.ringKey + ' ' + this.labelsHeld;
        if (key === this.labelKey) {
            return;
        }
        this.labelKey = key;
        const placed = [];
        if (this.run && this.placed.length && this.width && this.height && !this.labelsHeld) {
            if (!this.digitWidth) {
                this.measureDigits();
            }
            const cell = 48;
            const grid = new Map();
            const walls = this.run.walls;
            const height = this.labelHeight;
            const fits = (x0, y0, x1, y1) => {
                for (let gx = Math.floor(x0 / cell); gx <= Math.floor(x1 / cell); ++gx) {
                    for (let gy = Math.floor(y0 / cell); gy <= Math.floor(y1 / cell); ++gy) {
                        const boxes = grid.get(gx * 65536 + gy);
                        for (let k = 0; boxes && k < boxes.length; k += 4) {
                            if (x0 < boxes[k + 2] && boxes[k] < x1 && y0 < boxes[k + 3] && boxes[k + 1] < y1) {
                                return false;
                            }
                        }
                    }
                }
                return true;
            };
            const add = (x0, y0, x1, y1) => {
                for (let gx = Math.floor(x0 / cell); gx <= Math.floor(x1 / cell); ++gx) {
                    for (let gy = Math.floor(y0 / cell); gy <= Math.floor(y1 / cell); ++gy) {
                        const key = gx * 65536 + gy;
                        const boxes = grid.get(key);
                        if (boxes) {
                            boxes.push(x0, y0, x1, y1);
                        } else {
                            grid.set(key, [x0, y0, x1, y1]);
                        }
                    }
                }
            };
            // Where a label of some width found no room beside a ring, a later
            // one as wide or wider at the same ring finds none either: many
            // sectors can share a first wall.
            const refused = new Uint8Array(this.run.wallCount);
            const scale = this.scale;
            const viewX = this.width / 2 - this.cx * scale;
            const viewY = this.height / 2 - this.cy * scale;
            const part = Math.sqrt((this.width * this.height) / MOST_LABELS);
            const partsTaken = new Set();
            const labelled = new Set();
            // `spread`: only where no label stands yet in the ring's part of the view.
            const tryLabel = (sector, spread) => {
                const anchor = this.anchorFor(sector);
                if (anchor < 0) {
                    return;
                }
                const x = viewX + walls[2 * anchor] * scale;
                const y = viewY + walls[2 * anchor + 1] * scale;
                if (x < 0 || y < 0 || x > this.width || y > this.height) {
                    return;
                }
                const ownPart = Math.floor(x / part) * 65536 + Math.floor(y / part);
                if (spread && partsTaken.has(ownPart)) {
                    return;
                }
                const digits = sector < 10 ? 1 : sector < 100 ? 2 : sector < 1000 ? 3 : String(sector).length;
                const picked = sector === this.picked;
                if (!picked && refused[anchor] && refused[anchor] <= digits) {
                    return;
                }
                const width = digits * this.digitWidth;
                // Up and to the right of the ring, or else to its other sides.
                for (let spot = 0; spot < 4; ++spot) {
                    const left = spot % 2 ? x - RING - width : x + RING;
                    const top = spot < 2 ? y - RING - height : y + RING;
                    if (left < 0 || top < 0 || left + width > this.width || top + height > this.height) {
                        continue;
                    }
                    const x0 = left - LABEL_GAP;
                    const y0 = top - LABEL_GAP;
                    const x1 = left + width + LABEL_GAP;
                    const y1 = top + height + LABEL_GAP;
                    if (picked || fits(x0, y0, x1, y1)) {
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
            let inView = 0;
            for (const sector of this.sorted) {
                const anchor = this.anchorFor(sector);
                if (anchor >= 0) {
                    const x = viewX + walls[2 * anchor] * scale;
                    const y = viewY + walls[2 * anchor + 1] * scale;
                    inView += x >= 0 && y >= 0 && x <= this.width && y <= this.height ? 1 : 0;
                }
            }
            for (const spread of inView > 2 * MOST_LABELS ? [true, false] : [false]) {
                for (let i = 0; i < this.sorted.length && placed.length < MOST_LABELS; ++i) {
                    if (!labelled.has(this.sorted[i])) {
                        tryLabel(this.sorted[i], spread);
                    }
                }
            }
        }
        this.showLabels(placed);
        setIfChanged(this.svg, 'data-labels', String(placed.length));
    };

    // The labels placed, as elements: a plan shown anew writes them as
    // markup at once, as it does the rings; a new placement in the same
    // plan moves, adds and removes only the labels that differ.
    Plan.prototype.showLabels = function (placed) {
        const ascent = this.labelAscent();
        const attributes = ({ sector, left, top }) => ({
            class: sector === this.picked ? 'label picked' : 'label',
            x: left.toFixed(1),
            y: (top + ascent).toFixed(1),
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
                element.held = attributes(label);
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
                element = svgElement('text', { 'data-sector': label.sector });
                element.textContent = String(label.sector);
                this.labels.append(element);
            }
            const values = attributes(label);
            for (const name in values) {
                setIfChanged(element, name, values[name]);
            }
            next.set(label.sector, element);
        }
        for (const element of this.labelOf.values()) {
            element.remove();
        }
        this.labelOf = next;
    };

    // A plan shown anew shows its points and rings first; its labels, a
    // hundred text elements to lay out, follow when released.
    Plan.prototype.holdLabels = function (held) {
        if (this.labelsHeld !== held) {
            this.labelsHeld = held;
            this.placeLabels();
        }
    };

    Plan.prototype.labelAscent = function () {
        return this.ascent;
    };

    // Picks out a sector (null: none); `reveal` pans it into view where it is outside.
    Plan.prototype.pick = function (sector, reveal) {
        this.picked = sector !== null && this.found.has(sector) ? sector : null;
        for (const ring of this.marks.querySelectorAll('.picked')) {
            ring.classList.remove('picked');
        }
        if (this.picked !== null && this.anchorFor(this.picked) >= 0) {
            const ring = this.ringOf.get(this.picked);
            if (ring) {
                ring.classList.add('picked');
            }
            if (reveal) {
                const anchor = this.anchorFor(this.picked);
                const [x, y] = this.toScreen(this.run.walls[2 * anchor], this.run.walls[2 * anchor + 1]);
                if (x < MARGIN || y < MARGIN || x > this.width - MARGIN || y > this.height - MARGIN) {
                    this.cx = this.run.walls[2 * anchor];
                    this.cy = this.run.walls[2 * anchor + 1];
                    this.fitted = false;
                    this.draw();
                    return;
                }
            }
        }
        this.drawPickedWalls();
        this.placeLabels();
    };

    // Zooms by `factor` about the point (x, y) of the view, its centre by default.
    Plan.prototype.zoom = function (factor, x, y) {
        if (!this.run) {
            return;
        }
        const fit = this.fitScale();
        const scale = Math.min(Math.max(this.scale * factor, fit / 4), fit * 4096);
        const px = x === undefined ? this.width / 2 : x;
        const py = y === undefined ? this.height / 2 : y;
        // The map point under (px, py) stays there.
        const mx = this.cx + (px - this.width / 2) / this.scale;
        const my = this.cy + (py - this.height / 2) / this.scale;
        this.scale = scale;
        this.cx = mx - (px - this.width / 2) / scale;
        this.cy = my - (py - this.height / 2) / scale;
        this.fitted = false;
        this.requestDraw();
    };

    Plan.prototype.pan = function (dx, dy) {
        if (!this.run) {
            return;
        }
        this.cx -= dx / this.scale;
        this.cy -= dy / this.scale;
        this.fitted = false;
        this.requestDraw();
    };

    Plan.prototype.reset = function () {
        if (this.run) {
            this.fit();
            this.draw();
        }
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
            this.zoom(Math.exp((-event.deltaY * step * (event.ctrlKey ? 0.01 : 0.002))), x, y);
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
                    this.pan(now[0] - last[0], now[1] - last[1]);
                }
            } else if (pointers.size === 2) {
                // A pinch: the two fingers' distance scales the view about their midpoint.
                const [other] = [...pointers].filter(([id]) => id !== event.pointerId).map(([, at]) => at);
                const before = Math.hypot(last[0] - other[0], last[1] - other[1]);
                const after = Math.hypot(now[0] - other[0], now[1] - other[1]);
                moved += 10;
                if (before > 0) {
                    this.zoom(after / before, (now[0] + other[0]) / 2, (now[1] + other[1]) / 2);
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
            const labelled = sectorOf(event.target);
            if (labelled !== null) {
                return labelled;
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
            this.events.clicked(under(event));
        }, true);
        view.addEventListener('keydown', (event) => {
            const step = 40;
            const keys = {
                '+': () => this.zoom(1.5),
                '=': () => this.zoom(1.5),
                '-': () => this.zoom(1 / 1.5),
                _: () => this.zoom(1 / 1.5),
                0: () => this.reset(),
                ArrowLeft: () => this.pan(step, 0),
                ArrowRight: () => this.pan(-step, 0),
                ArrowUp: () => this.pan(0, step),
                ArrowDown: () => this.pan(0, -step),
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

    function sectorOf(target) {
        const element = target instanceof Element ? target.closest('[data-sector]') : null;
        return element ? Number(element.dataset.sector) : null;
    }

    page.Plan = Plan;
    page.Found = Found;
    page.sectorOf = sectorOf;
    page.BY_LOTAG = BY_LOTAG;
    page.BY_HITAG = BY_HITAG;
    page.KINDS = KINDS;
})(tagfindPage);
