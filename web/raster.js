// The plan's marks written straight into a picture's pixels: lines of a
// given thickness (solid or dashed) and stamps (a mark's pixels as offsets
// from its centre), in colours as the pixels hold them.
//
// Why the plan does not stroke them as paths on its canvases: measured in
// Chromium drawing in software (no GPU), on a full map (1,024 sectors of 8
// walls, 1 CSS pixel a pixel), stroking the 1,024 rings as circles or
// diamonds 2 pixels wide took 11-13 ms, the 8,192 walls 1.75 or 5 pixels
// wide 12 ms, and stamping 4,096 sprites' marks with drawImage 17 ms, where
// a keystroke's whole work has 16 ms. Lines of one pixel cost the canvas
// about 2 ms once it has drawn before, but 12 ms more on the pick of a
// page that had drawn none. Written here, once the code is compiled, the
// 8,192 lines take 0.7 ms and the 1,024 rings 0.2 ms.

// A picture of width x height pixels: its ImageData, its pixels as
// 32-bit words (RGBA in memory order), and the box its marks reached
// since it was last cleared ([x0, y0, x1, y1], x1 and y1 past the last).
function Pixels(width, height) {
    this.width = width;
    this.height = height;
    this.image = new ImageData(width, height);
    this.words = new Uint32Array(this.image.data.buffer);
    this.box = [width, height, 0, 0];
}

// Clears what the marks reached, and only that.
Pixels.prototype.clear = function () {
    const [x0, y0, x1, y1] = this.box;
    if (x0 === 0 && x1 === this.width) {
        this.words.fill(0, y0 * this.width, y1 * this.width);
    } else {
        for (let y = y0; y < y1; ++y) {
            this.words.fill(0, y * this.width + x0, y * this.width + x1);
        }
    }
    this.box = [this.width, this.height, 0, 0];
};

// The picture becomes a copy of `other`, of the same size.
Pixels.prototype.copy = function (other) {
    this.words.set(other.words);
    this.box = other.box.slice();
};

// Whether any mark reached the picture since it was cleared.
Pixels.prototype.touched = function () {
    return this.box[0] < this.box[2] && this.box[1] < this.box[3];
};

Pixels.prototype.reach = function (x0, y0, x1, y1) {
    const box = this.box;
    box[0] = Math.max(Math.min(box[0], x0), 0);
    box[1] = Math.max(Math.min(box[1], y0), 0);
    box[2] = Math.min(Math.max(box[2], x1 + 1), this.width);
    box[3] = Math.min(Math.max(box[3], y1 + 1), this.height);
};

// A stamp's pixels, each an offset (dx, dy) from its centre, and how far they reach.
function Stamp(offsets, reach) {
    this.offsets = Int32Array.from(offsets);
    this.reach = reach;
}

// A stamp of the pixels whose centres `inside(dx, dy)` takes, within `reach`.
function stampWhere(reach, inside) {
    const offsets = [];
    const most = Math.ceil(Math.min(Math.max(reach, 0), 64));
    for (let dy = -most; dy <= most; ++dy) {
        for (let dx = -most; dx <= most; ++dx) {
            if (inside(dx, dy)) {
                offsets.push(dx, dy);
            }
        }
    }
    return new Stamp(offsets, most);
}

// The shapes of the plan's marks, `size` their radius (a circle's, a
// square's half side, a diamond's half diagonal) and `thickness` a hollow
// one's line (0 for a filled one), in pixels.
function circle(size, thickness) {
    const outer = thickness ? size + thickness / 2 : size;
    const inner = thickness ? Math.max(size - thickness / 2, 0) : 0;
    return stampWhere(outer, (dx, dy) => {
        const distance = dx * dx + dy * dy;
        return distance <= outer * outer + 0.5 && distance >= inner * inner;
    });
}

function square(size, thickness) {
    const outer = thickness ? size + thickness / 2 : size;
    const inner = thickness ? size - thickness / 2 : -1;
    return stampWhere(outer, (dx, dy) => {
        const distance = Math.max(Math.abs(dx), Math.abs(dy));
        return distance <= outer && distance > inner;
    });
}

// A diamond's line, measured along the axes, is √2 times its thickness.
function diamond(size, thickness) {
    const half = thickness * Math.SQRT1_2;
    const outer = thickness ? size + half : size;
    const inner = thickness ? size - half : -1;
    return stampWhere(outer, (dx, dy) => {
        const distance = Math.abs(dx) + Math.abs(dy);
        return distance <= outer + 0.25 && distance > inner;
    });
}

Pixels.prototype.stamp = function (x, y, stamp, colour) {
    const cx = Math.round(x);
    const cy = Math.round(y);
    const reach = stamp.reach;
    const width = this.width;
    const height = this.height;
    if (!(cx >= -reach && cy >= -reach && cx < width + reach && cy < height + reach)) {
        return;
    }
    const offsets = stamp.offsets;
    const words = this.words;
    const inside = cx >= reach && cy >= reach && cx < width - reach && cy < height - reach;
    for (let k = 0; k < offsets.length; k += 2) {
        const px = cx + offsets[k];
        const py = cy + offsets[k + 1];
        if (inside || (px >= 0 && py >= 0 && px < width && py < height)) {
            words[py * width + px] = colour;
        }
    }
    this.reach(cx - reach, cy - reach, cx + reach, cy + reach);
};

// A line from (x0, y0) to (x1, y1), `thickness` pixels across its main
// direction, its last pixel left to the line that goes on from it; where
// `dash` is given ([on, off] in pixels), only its "on" stretches. Wholly
// off the picture, it costs nothing; far longer than the picture, only
// the part that can lie on it is walked.
Pixels.prototype.line = function (x0, y0, x1, y1, thickness, colour, dash) {
    // A dashed line from its leftmost (then topmost) end, so that the walls
    // of two sectors along one line, going either way, dash alike.
    if (dash && (x1 < x0 || (x1 === x0 && y1 < y0))) {
        return this.line(x1, y1, x0, y0, thickness, colour, dash);
    }
    const width = this.width;
    const height = this.height;
    const across = thickness >= 1 ? Math.round(thickness) : 1;
    if ((x0 < -across && x1 < -across) || (y0 < -across && y1 < -across) || (x0 >= width + across && x1 >= width + across) || (y0 >= height + across && y1 >= height + across)) {
        return;
    }
    let fromX = x0;
    let fromY = y0;
    let toX = x1;
    let toY = y1;
    if (Math.abs(x1 - x0) + Math.abs(y1 - y0) > 4 * (width + height)) {
        const part = clipT(x0, y0, x1, y1, width, height, across);
        if (!part) {
            return;
        }
        fromX = x0 + (x1 - x0) * part[0];
        fromY = y0 + (y1 - y0) * part[0];
        toX = x0 + (x1 - x0) * part[1];
        toY = y0 + (y1 - y0) * part[1];
    }
    let ax = Math.floor(fromX + 0.5);
    let ay = Math.floor(fromY + 0.5);
    const bx = Math.floor(toX + 0.5);
    const by = Math.floor(toY + 0.5);
    const dx = Math.abs(bx - ax);
    const dy = Math.abs(by - ay);
    const sx = ax < bx ? 1 : -1;
    const sy = ay < by ? 1 : -1;
    const major = dx >= dy;
    const steps = major ? dx : dy;
    const back = (across - 1) >> 1;
    // The box the line's pixels lie in, and whether it lies on the picture.
    const left = Math.min(ax, bx) - (major ? 0 : back);
    const top = Math.min(ay, by) - (major ? back : 0);
    const right = Math.max(ax, bx) + (major ? 0 : across - back);
    const bottom = Math.max(ay, by) + (major ? across - back : 0);
    const inside = left >= 0 && top >= 0 && right < width && bottom < height;
    const words = this.words;
    // Each pixel of the line's run across it, as a step in `words`.
    const stride = major ? width : 1;
    const on = dash ? dash[0] : 0;
    const period = dash ? dash[0] + dash[1] : 0;
    const stepLength = dash && steps ? Math.hypot(bx - ax, by - ay) / steps : 0;
    let phase = 0;
    let error = major ? 2 * dy - dx : 2 * dx - dy;
    // The last pixel is the next line's first, but for a line of one pixel.
    const end = steps === 0 ? 1 : steps;
    for (let step = 0; step < end; ++step) {
        if (!period || phase < on) {
            if (inside) {
                let at = (major ? (ay - back) * width + ax : ay * width + ax - back);
                for (let k = 0; k < across; ++k, at += stride) {
                    words[at] = colour;
                }
            } else {
                for (let k = -back; k < across - back; ++k) {
                    const px = major ? ax : ax + k;
                    const py = major ? ay + k : ay;
                    if (px >= 0 && py >= 0 && px < width && py < height) {
                        words[py * width + px] = colour;
                    }
                }
            }
        }
        if (period) {
            phase += stepLength;
            if (phase >= period) {
                phase -= period;
            }
        }
        if (major) {
            if (error > 0) {
                ay += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            ax += sx;
        } else {
            if (error > 0) {
                ax += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            ay += sy;
        }
    }
    this.reach(left, top, right, bottom);
};

// The part of the line from (x0, y0) to (x1, y1) that lies within the
// picture grown by `reach`, as the fractions of it [t0, t1]; null for none.
function clipT(x0, y0, x1, y1, width, height, reach) {
    let t0 = 0;
    let t1 = 1;
    const dx = x1 - x0;
    const dy = y1 - y0;
    for (const [p, q] of [[-dx, x0 + reach], [dx, width + reach - x0], [-dy, y0 + reach], [dy, height + reach - y0]]) {
        if (p === 0) {
            if (q < 0) {
                return null;
            }
        } else {
            const r = q / p;
            if (p < 0) {
                t0 = Math.max(t0, r);
            } else {
                t1 = Math.min(t1, r);
            }
        }
    }
    return t0 <= t1 ? [t0, t1] : null;
}

// A colour of the style sheet as the pixels hold it (RGBA in memory
// order), read through a canvas's context, which takes any CSS colour.
function colourWord(context, css) {
    context.fillStyle = '#000';
    context.fillStyle = css;
    const text = context.fillStyle;
    const hex = /^#([0-9a-f]{6})$/i.exec(text);
    const rgba = /^rgba?\(([^)]*)\)$/.exec(text);
    let r = 128;
    let g = 128;
    let b = 128;
    let a = 255;
    if (hex) {
        const value = parseInt(hex[1], 16);
        r = (value >> 16) & 255;
        g = (value >> 8) & 255;
        b = value & 255;
    } else if (rgba) {
        const parts = rgba[1].split(',').map(Number);
        [r, g, b] = parts;
        a = parts.length > 3 ? Math.round(parts[3] * 255) : 255;
    }
    return ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
}

// `over` laid on `under` at `alpha`, as a word.
function mix(over, under, alpha) {
    let word = 255 << 24;
    for (const shift of [0, 8, 16]) {
        const value = Math.round(((over >>> shift) & 255) * alpha + ((under >>> shift) & 255) * (1 - alpha));
        word |= value << shift;
    }
    return word >>> 0;
}

export { Pixels, Stamp, circle, square, diamond, colourWord, mix };
