// The plan as a map editor's 2D view: each wall a line to its next wall,
// none for a wall in no loop or whose next wall lies outside the table,
// walls between two sectors lighter and thinner than outer ones, the
// sectors found outlined in their search's colour; each search's marks told
// apart by shape as well as colour, on the plan and in its key, in forced
// colours too; Save the plan as the PNG of what is drawn, named after the
// map and the search; the plan at the page's width in print; and, on the
// plan alone (web/plan.js in a page of its own), the walls and sprites
// that carry the value, each kind of its own shape, the pointer on each
// given as a value, nothing drawn but when the page renders, and no
// attribute the plan wrote read back.
//
//   node plan_test.mjs [--browser firefox] --page DIR/index.html --examples DIR
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { inflateSync } from 'node:zlib';

import { BROWSER_OPTION, checks, downloaded, forceColours, frames, launch, pickMap, search, startsOrStops, switchScheme } from './browser.mjs';
import { mapFile } from './maps.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' }, examples: { type: 'string' } } });
if (!options.page || !options.examples) {
    console.error('usage: node plan_test.mjs [--browser chromium|firefox] --page INDEX_HTML --examples DIR');
    process.exit(2);
}
options.page = resolve(options.page);
const WEB = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-plan-'));
const write = (name, bytes) => {
    const path = join(work, name);
    writeFileSync(path, bytes);
    return path;
};
const example = join(work, 'example.map');
copyFileSync(join(resolve(options.examples), 'example.map'), example);

// A square of four walls from (x, y), each given its next wall from `next`
// (indices into the whole table) and the sector on its other side.
const square = (x, y, next, otherSector = -1, side = 1000) =>
    [[x, y], [x + side, y], [x + side, y + side], [x, y + side]].map(([px, py], k) => ({ x: px, y: py, nextWall: next[k], otherSector }));
// Two squares side by side, sector 0 on the left (walls 0-3, one loop) and
// sector 1 on the right (walls 4-7, linked as `right` says), both lotag 5.
const twoSquares = (right, otherSector = -1) =>
    mapFile({
        sectors: [
            { firstWall: 0, wallCount: 4, lotag: 5 },
            { firstWall: 4, wallCount: 4, lotag: 5 },
        ],
        walls: [...square(0, 0, [1, 2, 3, 0]), ...square(2000, 0, right, otherSector)],
    });

// The pixels of a canvas of the page that are drawn (not transparent),
// counted in the left and right halves of it, and the colours drawn in
// each half, as 'r,g,b' with their counts.
const drawnHalves = (page, selector) =>
    page.$eval(selector, (canvas) => {
        const copy = document.createElement('canvas');
        copy.width = canvas.width;
        copy.height = canvas.height;
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.drawImage(canvas, 0, 0);
        const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
        const halves = [{ count: 0, colours: {} }, { count: 0, colours: {} }];
        for (let i = 0; i < pixels.length; i += 4) {
            if (pixels[i + 3] > 0) {
                const half = halves[(i / 4) % copy.width < copy.width / 2 ? 0 : 1];
                half.count += 1;
                const colour = [pixels[i], pixels[i + 1], pixels[i + 2]].join();
                half.colours[colour] = (half.colours[colour] || 0) + 1;
            }
        }
        return halves;
    });

// A style sheet colour of #plan-view as 'r,g,b'.
const cssColour = (page, name) =>
    page.evaluate((name) => {
        const probe = document.createElement('canvas').getContext('2d');
        probe.fillStyle = getComputedStyle(document.querySelector('#plan-view')).getPropertyValue(name).trim();
        const hex = probe.fillStyle;
        return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join();
    }, name);

// The connected groups of drawn pixels of an RGBA picture, each as its
// box and its pixels' mask within the box (1 drawn, 0 not), largest first.
function shapes(pixels, width, height, drawn) {
    const seen = new Uint8Array(width * height);
    const found = [];
    for (let start = 0; start < width * height; ++start) {
        if (seen[start] || !drawn(pixels, start * 4)) {
            continue;
        }
        const members = [];
        const stack = [start];
        seen[start] = 1;
        while (stack.length) {
            const at = stack.pop();
            members.push(at);
            const x = at % width;
            const y = Math.floor(at / width);
            for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]]) {
                const nx = x + dx;
                const ny = y + dy;
                const next = ny * width + nx;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height && !seen[next] && drawn(pixels, next * 4)) {
                    seen[next] = 1;
                    stack.push(next);
                }
            }
        }
        const xs = members.map((at) => at % width);
        const ys = members.map((at) => Math.floor(at / width));
        const box = { x: Math.min(...xs), y: Math.min(...ys), width: Math.max(...xs) - Math.min(...xs) + 1, height: Math.max(...ys) - Math.min(...ys) + 1 };
        const mask = new Uint8Array(box.width * box.height);
        for (const at of members) {
            mask[(Math.floor(at / width) - box.y) * box.width + (at % width) - box.x] = 1;
        }
        found.push({ box, mask, size: members.length });
    }
    return found.sort((a, b) => b.size - a.size);
}

// How much two shapes differ, whatever their size: the share of the cells
// of a 16 x 16 grid laid over each one's box that one holds and the other
// does not, of those that either holds.
function difference(a, b) {
    const cells = 16;
    const sample = (shape, x, y) => shape.mask[Math.floor(((y + 0.5) / cells) * shape.box.height) * shape.box.width + Math.floor(((x + 0.5) / cells) * shape.box.width)];
    let differ = 0;
    let either = 0;
    for (let y = 0; y < cells; ++y) {
        for (let x = 0; x < cells; ++x) {
            differ += sample(a, x, y) !== sample(b, x, y) ? 1 : 0;
            either += sample(a, x, y) || sample(b, x, y) ? 1 : 0;
        }
    }
    return differ / Math.max(either, 1);
}

// A canvas's pixels, as the page holds them.
const canvasPixels = (page, selector) =>
    page.$eval(selector, (canvas) => {
        const copy = document.createElement('canvas');
        copy.width = canvas.width;
        copy.height = canvas.height;
        const context = copy.getContext('2d', { willReadFrequently: true });
        context.drawImage(canvas, 0, 0);
        return { width: copy.width, height: copy.height, data: Array.from(context.getImageData(0, 0, copy.width, copy.height).data) };
    });

// A PNG's size and pixels, as RGBA (8 bits, RGB or RGBA, no interlace: what a canvas writes).
function decodePng(bytes) {
    assert.equal(bytes.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'not a PNG');
    let at = 8;
    let header = null;
    const data = [];
    while (at < bytes.length) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + length;
    }
    assert.ok(header && header.depth === 8 && (header.colour === 2 || header.colour === 6) && header.interlace === 0, `a PNG this test does not read: ${JSON.stringify(header)}`);
    const channels = header.colour === 6 ? 4 : 3;
    const raw = inflateSync(Buffer.concat(data));
    const stride = header.width * channels;
    const out = new Uint8Array(header.width * header.height * 4);
    let previous = new Uint8Array(stride);
    for (let y = 0; y < header.height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = Uint8Array.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? line[i - channels] : 0;
            const up = previous[i];
            const corner = i >= channels ? previous[i - channels] : 0;
            const p = left + up - corner;
            const nearest = Math.abs(p - left) <= Math.abs(p - up) && Math.abs(p - left) <= Math.abs(p - corner) ? left : Math.abs(p - up) <= Math.abs(p - corner) ? up : corner;
            line[i] = (line[i] + [0, left, up, (left + up) >> 1, nearest][filter]) & 255;
        }
        for (let x = 0; x < header.width; ++x) {
            out.set([line[x * channels], line[x * channels + 1], line[x * channels + 2], channels === 4 ? line[x * channels + 3] : 255], (y * header.width + x) * 4);
        }
        previous = line;
    }
    return { width: header.width, height: header.height, data: out };
}

const SIZE = { width: 1280, height: 800 };
const { check, close, report } = await checks(options.page, work, { size: SIZE });
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
let harnessFailed = false;
try {
    // --- The walls as lines.

    await check('each wall of a loop is a line to its next wall; a wall in no loop, or whose next wall is outside the table, draws none', async (page) => {
        const counts = {};
        const cases = [
            ['both loops', [5, 6, 7, 4]],
            // The right square's last wall leads outside the table: none of its walls comes back.
            ['next wall outside the table', [5, 6, 7, 9000]],
            ['next wall -1', [5, 6, 7, -1]],
            // The right square's walls lead into the left square's loop: on no loop of their own.
            ['leading into another loop', [5, 6, 7, 0]],
        ];
        for (const [k, [title, right]] of cases.entries()) {
            await pickMap(page, write(`lines${k}.map`, twoSquares(right)));
            // A value no sector carries: the walls alone on the plan.
            await search(page, 'lotag', { lotag: '9' });
            await frames(page);
            counts[title] = await drawnHalves(page, '#plan-points');
            // Nothing else breaks: both sectors listed, each ringed at its first wall.
            await search(page, 'lotag', { lotag: '5' });
            assert.equal(await page.$$eval('.match', (marks) => marks.length), 2, `${title}: the two sectors are not both marked`);
        }
        const full = counts['both loops'];
        assert.ok(full[0].count > 100 && Math.abs(full[0].count - full[1].count) <= full[0].count * 0.05, `two loops of the same size drawn unlike: ${full[0].count} and ${full[1].count} pixels`);
        for (const title of ['next wall outside the table', 'next wall -1', 'leading into another loop']) {
            assert.equal(counts[title][1].count, 0, `${title}: the right square is drawn`);
            assert.equal(counts[title][0].count, full[0].count, `${title}: the left square is not drawn as it was`);
        }
    });

    await check('a wall with a sector on its other side is drawn thinner and lighter than an outer wall', async (page) => {
        await pickMap(page, write('sides.map', twoSquares([5, 6, 7, 4], 0)));
        await frames(page);
        const [outer, inner] = await drawnHalves(page, '#plan-points');
        const wall = (await cssColour(page, '--wall')).split(',').map(Number);
        const back = (await cssColour(page, '--back')).split(',').map(Number);
        const distance = (colour) => colour.split(',').map(Number).reduce((sum, value, k) => sum + Math.abs(value - back[k]), 0);
        assert.ok(inner.count > 0 && inner.count < outer.count, `the inner walls are not thinner: ${inner.count} pixels against ${outer.count}`);
        assert.deepEqual(Object.keys(outer.colours), [wall.join()], 'the outer walls are not in --wall');
        for (const colour of Object.keys(inner.colours)) {
            assert.ok(distance(colour) < distance(wall.join()), `an inner wall's pixel ${colour} is not lighter than --wall ${wall}`);
        }
    });

    await check('the sectors found are outlined in their search\'s colour, the others not', async (page) => {
        const map = mapFile({
            sectors: [
                { firstWall: 0, wallCount: 4, lotag: 5 },
                { firstWall: 4, wallCount: 4, hitag: 5 },
            ],
            walls: [...square(0, 0, [1, 2, 3, 0]), ...square(2000, 0, [5, 6, 7, 4])],
        });
        await pickMap(page, write('found.map', map));
        for (const [mode, answers, colour, outlined] of [['lotag', { lotag: '5' }, '--lotag', 0], ['hitag', { hitag: '5' }, '--hitag', 1]]) {
            await search(page, mode, answers);
            await frames(page);
            const halves = await drawnHalves(page, '#plan-points');
            const searches = await Promise.all(['--lotag', '--hitag', '--both'].map((name) => cssColour(page, name)));
            const own = await cssColour(page, colour);
            // The outline's pixels far outnumber a ring's.
            assert.ok((halves[outlined].colours[own] || 0) > 200, `the ${mode} search's sector is not outlined in ${colour}: ${JSON.stringify(halves[outlined].colours)}`);
            const marked = Object.keys(halves[1 - outlined].colours).filter((one) => searches.includes(one));
            assert.deepEqual(marked, [], `the ${mode} search marks the other sector`);
        }
    });

    await check('the legend names the kinds of walls drawn, and a refused map after it leaves none', async (page) => {
        await pickMap(page, write('legend.map', twoSquares([5, 6, 7, 4], 0)));
        await search(page, 'lotag', { lotag: '5' });
        await frames(page, 6);
        await page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
        await frames(page);
        const kinds = () => page.$$eval('#plan-legend li', (items) => items.filter((item) => item.checkVisibility()).map((item) => item.dataset.kind));
        assert.deepEqual(await kinds(), ['outer-wall', 'inner-wall', 'sector']);
        await pickMap(page, write('refused.map', mapFile({ version: 6 })));
        await frames(page);
        assert.deepEqual(await kinds(), [], 'the legend of the map before stays');
    });

    // --- Shapes.

    // Three sectors far apart, found by lotag alone, hitag alone and both;
    // their walls on no loop, so that the plan's marks are the rings alone.
    const threeKinds = write('kinds.map', mapFile({
        sectors: [
            { firstWall: 0, wallCount: 1, lotag: 5, hitag: 0 },
            { firstWall: 1, wallCount: 1, lotag: 0, hitag: 5 },
            { firstWall: 2, wallCount: 1, lotag: 5, hitag: 5 },
        ],
        walls: [{ x: 0, y: 0 }, { x: 3000, y: 0 }, { x: 1500, y: 2500 }],
    }));
    for (const forced of [false, true]) {
        await check(`each search's ring has a shape of its own on the plan${forced ? ', in forced colours' : ''}`, async (page) => {
            if (forced) {
                await forceColours(page);
            }
            await pickMap(page, threeKinds);
            await search(page, 'both', { lotag: '5', hitag: '5' });
            await frames(page);
            const { width, height, data } = await canvasPixels(page, '#plan-points');
            const rings = shapes(data, width, height, (pixels, at) => pixels[at + 3] > 0);
            assert.equal(rings.length, 3, `the plan holds ${rings.length} marks, not three rings`);
            for (let i = 0; i < 3; ++i) {
                for (let k = i + 1; k < 3; ++k) {
                    const share = difference(rings[i], rings[k]);
                    assert.ok(share > 0.3, `two rings are of one shape: ${Math.round(100 * share)}% of their pixels differ`);
                }
            }
        });
        await check(`the key tells the searches apart by shape${forced ? ' in forced colours, where they share one colour' : ''}`, async (page) => {
            if (forced) {
                await forceColours(page);
            }
            // Four pixels a CSS pixel, so that a swatch's shape is not lost to where it falls between pixels.
            await page.setViewport({ ...SIZE, deviceScaleFactor: 4 });
            await pickMap(page, threeKinds);
            await search(page, 'both', { lotag: '5', hitag: '5' });
            await frames(page);
            const keys = await page.$$eval('#plan-caption .key', (elements) =>
                elements.map((key) => {
                    const box = key.getBoundingClientRect();
                    // The swatch is the key's first 0.75 em, its words from 1.1 em on.
                    const em = parseFloat(getComputedStyle(key).fontSize);
                    return { colour: getComputedStyle(key).color, x: box.left - 0.15 * em, y: box.top, width: 1.1 * em, height: box.height };
                }),
            );
            assert.equal(keys.length, 3, 'the caption does not key three searches');
            if (forced) {
                assert.equal(new Set(keys.map((key) => key.colour)).size, 1, `in forced colours the keys are not of one colour, so this shows nothing: ${keys.map((key) => key.colour)}`);
            }
            const swatches = [];
            for (const key of keys) {
                const picture = decodePng(Buffer.from(await page.screenshot({ clip: { x: key.x, y: key.y, width: key.width, height: key.height }, type: 'png' })));
                const ground = picture.data.slice(0, 3);
                const far = (pixels, at) => Math.abs(pixels[at] - ground[0]) + Math.abs(pixels[at + 1] - ground[1]) + Math.abs(pixels[at + 2] - ground[2]) > 120;
                const [swatch] = shapes(picture.data, picture.width, picture.height, far);
                assert.ok(swatch, 'a key has no swatch');
                swatches.push(swatch);
            }
            for (let i = 0; i < 3; ++i) {
                for (let k = i + 1; k < 3; ++k) {
                    const share = difference(swatches[i], swatches[k]);
                    assert.ok(share > 0.2, `two keys' swatches are of one shape: ${Math.round(100 * share)}% of their pixels differ`);
                }
            }
        });
    }

    // --- Save the plan and print it.

    await check('Save the plan writes the plan as drawn, rings, labels and the picked ring, as MAP-lotag-1.png', async (page) => {
        await pickMap(page, example);
        await search(page, 'lotag', { lotag: '1' });
        await page.focus('#report .line[data-sector="2"]');
        await frames(page);
        mkdirSync(join(work, 'saved'));
        const name = await downloaded(page, '#save-plan', join(work, 'saved'));
        assert.equal(name.toString(), 'example-lotag-1.png');
        const png = decodePng(readFileSync(join(work, 'saved', name.toString())));
        const drawn = await page.evaluate(() => {
            const canvas = document.querySelector('#plan-points');
            const labels = [...document.querySelectorAll('#plan .label')].map((label) => {
                const box = label.getBBox();
                return { sector: label.textContent, x: box.x, y: box.y, width: box.width, height: box.height };
            });
            const ring = document.querySelector('#plan .picked-ring');
            return { width: canvas.width, height: canvas.height, ratio: canvas.width / document.querySelector('#plan-view').clientWidth, labels, ring: [Number(ring.getAttribute('cx')), Number(ring.getAttribute('cy'))] };
        });
        assert.deepEqual([png.width, png.height], [drawn.width, drawn.height], 'the picture is not the plan\'s size');
        const points = await canvasPixels(page, '#plan-points');
        // What lies over the marks: the picked sector's walls, its links and the labels.
        const over = [await canvasPixels(page, '#plan-picked'), await canvasPixels(page, '#plan-links')];
        const underLabel = (at) => {
            const x = (at / 4) % points.width;
            const y = Math.floor(at / 4 / points.width);
            return drawn.labels.some((label) => x >= (label.x - 3) * drawn.ratio && x <= (label.x + label.width + 3) * drawn.ratio && y >= (label.y - 3) * drawn.ratio && y <= (label.y + label.height + 3) * drawn.ratio);
        };
        // And the picked ring, which the picture draws over them as the page's ring lies over them.
        const underRing = (at) => {
            const x = (at / 4) % points.width;
            const y = Math.floor(at / 4 / points.width);
            return Math.hypot(x / drawn.ratio - drawn.ring[0], y / drawn.ratio - drawn.ring[1]) <= 14;
        };
        const lotag = (await cssColour(page, '--lotag')).split(',').map(Number);
        const text = (await cssColour(page, '--text')).split(',').map(Number);
        const near = (data, at, colour) => Math.abs(data[at] - colour[0]) + Math.abs(data[at + 1] - colour[1]) + Math.abs(data[at + 2] - colour[2]) <= 6;
        // Every pixel of the rings and outlines is in the picture as drawn.
        let marks = 0;
        let kept = 0;
        for (let at = 0; at < points.data.length; at += 4) {
            if (points.data[at + 3] === 255 && near(points.data, at, lotag) && over.every((canvas) => canvas.data[at + 3] === 0) && !underLabel(at) && !underRing(at)) {
                marks += 1;
                kept += near(png.data, at, lotag) ? 1 : 0;
            }
        }
        assert.ok(marks > 100 && kept === marks, `${kept} of the ${marks} pixels of the marks are in the picture`);
        // Each label's box holds the text's colour.
        assert.ok(drawn.labels.length >= 3, `${drawn.labels.length} labels on the plan`);
        for (const label of drawn.labels) {
            let inked = 0;
            for (let y = Math.floor(label.y * drawn.ratio); y < (label.y + label.height) * drawn.ratio; ++y) {
                for (let x = Math.floor(label.x * drawn.ratio); x < (label.x + label.width) * drawn.ratio; ++x) {
                    inked += near(png.data, (y * png.width + x) * 4, text) ? 1 : 0;
                }
            }
            assert.ok(inked >= 5, `label ${label.sector} is not in the picture`);
        }
        // The picked sector's ring, in the text's colour, about its first wall.
        let ringed = 0;
        for (let angle = 0; angle < 360; angle += 10) {
            const x = Math.round((drawn.ring[0] + 11 * Math.cos((angle * Math.PI) / 180)) * drawn.ratio);
            const y = Math.round((drawn.ring[1] + 11 * Math.sin((angle * Math.PI) / 180)) * drawn.ratio);
            ringed += near(png.data, (y * png.width + x) * 4, text) ? 1 : 0;
        }
        assert.ok(ringed >= 24, `the picked ring is not in the picture: ${ringed} of 36 points on it`);
    });

    await check('Save the plan names a both search by both values', async (page) => {
        await pickMap(page, write('e1m3.map', twoSquares([5, 6, 7, 4])));
        await search(page, 'both', { lotag: '5', hitag: '3' });
        mkdirSync(join(work, 'both'));
        const name = await downloaded(page, '#save-plan', join(work, 'both'));
        assert.equal(name.toString(), 'e1m3-lotag-5-hitag-3.png');
    });

    await check('printed, the plan is as wide as the page, of its shape on screen, without its buttons', async (page) => {
        await pickMap(page, example);
        await search(page, 'lotag', { lotag: '1' });
        await frames(page);
        const measure = () =>
            page.evaluate(() => {
                const box = document.querySelector('#plan-view').getBoundingClientRect();
                const results = document.querySelector('#results-area').getBoundingClientRect();
                const shown = (selector) => [...document.querySelectorAll(selector)].some((element) => element.checkVisibility());
                return { width: box.width, height: box.height, page: results.width, buttons: shown('.plan .zoom button') || shown('#save-plan') };
            });
        const screen = await measure();
        await page.emulateMediaType('print');
        const printed = await measure();
        assert.ok(printed.width >= printed.page - 40 && printed.width > screen.width * 1.5, `the printed plan is ${printed.width} pixels wide on a page of ${printed.page}`);
        assert.ok(Math.abs(printed.width / printed.height - screen.width / screen.height) < 0.02, `printed, the plan is not of its shape: ${JSON.stringify([screen, printed])}`);
        assert.equal(printed.buttons, false, 'the plan\'s buttons are printed');
        assert.equal(screen.buttons, true, 'the plan\'s buttons are not shown on screen');
    });
} finally {
    await close();
}

// --- The plan alone: web/plan.js in a page of its own, served from the
// sources, rendered with the props a test gives it.

const HARNESS = `<!doctype html><html><head><meta charset="utf-8"><link rel="stylesheet" href="style.css">
<style>#plan-view { width: 400px; height: 300px; }</style></head>
<body><figure><div id="plan-view"><canvas id="plan-points"></canvas><canvas id="plan-links"></canvas><canvas id="plan-picked"></canvas><svg id="plan"></svg></div>
<ul id="plan-legend"></ul></figure>
<script type="module">
import { Plan, marking } from './plan.js';
import * as results from './results.js';
const byId = (id) => document.getElementById(id);
window.events = [];
const record = (type) => (...values) => window.events.push({ type, values });
const plan = new Plan({ view: byId('plan-view'), svg: byId('plan'), points: byId('plan-points'), picked: byId('plan-picked'), links: byId('plan-links'), legend: byId('plan-legend') },
    { box: record('box'), zoom: record('zoom'), pan: record('pan'), fit: record('fit'), pointed: record('pointed'), clicked: record('clicked'), restyled: record('restyled') });
const fields = (names) => Object.assign({ stride: names.length }, ...names.map((name, at) => ({ [name]: at })));
const layout = { wall: fields(['x', 'y', 'nextWall', 'otherSector', 'inLoop']), sector: fields(['firstWall', 'wallCount', 'lotag', 'hitag']), sprite: fields(['x', 'y']) };
// A map given as walls ({ x, y, next }, each on a loop where next says so),
// sectors ({ firstWall, wallCount }), sprites ({ x, y }) and the lines that
// list sectors ({ sector, search }), with the props besides.
window.show = ({ walls, sectors, sprites = [], lines = [], matchedWalls = null, matchedSprites = null, picked = null, pickedObject = null }) => {
    const table = (rows, names, L) => Int32Array.from(rows.flatMap((row) => names.map((name) => row[name] ?? 0)));
    const run = {
        walls: table(walls.map((wall) => ({ x: wall.x, y: wall.y, nextWall: wall.next ?? -1, otherSector: -1, inLoop: wall.next === undefined ? 0 : 1 })), ['x', 'y', 'nextWall', 'otherSector', 'inLoop']),
        wallCount: walls.length,
        sectors: table(sectors, ['firstWall', 'wallCount', 'lotag', 'hitag']),
        sectorCount: sectors.length,
        sprites: table(sprites, ['x', 'y']),
        spriteCount: sprites.length,
    };
    const found = new results.Found(sectors.length, lines);
    const marked = marking(found, run.sectors, layout.sector, run.wallCount);
    plan.render({ run, found, marked, view: { fitted: true }, box: { width: 400, height: 300, ratio: 1 }, picked, linked: [], held: false, layout,
        matchedWalls: matchedWalls && Uint8Array.from(matchedWalls), matchedSprites: matchedSprites && Uint8Array.from(matchedSprites), pickedObject });
};
window.pixels = (id) => {
    const canvas = byId(id);
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    return { width: copy.width, height: copy.height, data: Array.from(context.getImageData(0, 0, copy.width, copy.height).data) };
};
window.ready = true;
</script></body></html>`;

// Three horizontal walls one above the other, each from (0, 1000k) to
// (3000, 1000k) and back (a loop of two walls); three sprites far apart
// under them; and three sectors of one wall each at the bottom corners, so
// that the map's extent is the same whatever is marked.
const PROPS_MAP = {
    walls: [
        { x: 0, y: 0, next: 1 }, { x: 3000, y: 0, next: 0 },
        { x: 0, y: 1000, next: 3 }, { x: 3000, y: 1000, next: 2 },
        { x: 0, y: 2000, next: 5 }, { x: 3000, y: 2000, next: 4 },
        { x: 0, y: 4000 }, { x: 3000, y: 4000 },
    ],
    sectors: [{ firstWall: 6, wallCount: 1 }, { firstWall: 7, wallCount: 1 }],
    sprites: [{ x: 500, y: 3200 }, { x: 1500, y: 3200 }, { x: 2500, y: 3200 }],
};

async function harnessChecks() {
    const session = await launch();
    const failures = [];
    const run = async (title, body) => {
        const page = await session.browser.newPage();
        const problems = [];
        page.on('pageerror', (error) => problems.push(error.message));
        page.on('console', (message) => ['error', 'warn'].includes(message.type()) && problems.push(message.text()));
        await page.setViewport({ width: 600, height: 500, deviceScaleFactor: 1 });
        await page.setRequestInterception(true);
        page.on('request', (request) => {
            const url = new URL(request.url());
            if (url.origin !== 'http://plan.test') {
                problems.push(`request for ${request.url()}`);
                request.abort();
            } else if (url.pathname === '/favicon.ico') {
                request.respond({ status: 204, body: '' });
            } else if (url.pathname === '/') {
                request.respond({ contentType: 'text/html', body: HARNESS });
            } else {
                const types = { '.js': 'text/javascript', '.css': 'text/css' };
                try {
                    request.respond({ contentType: types[extname(url.pathname)] || 'application/octet-stream', body: readFileSync(join(WEB, url.pathname.slice(1))) });
                } catch {
                    request.respond({ status: 404, body: '' });
                }
            }
        });
        try {
            await page.goto('http://plan.test/', { waitUntil: 'load' });
            await page.waitForFunction(() => window.ready === true);
            await body(page);
            assert.deepEqual(problems, [], 'the plan logged an error or asked for something');
            console.log(`ok    plan alone: ${title}`);
        } catch (error) {
            failures.push(title);
            console.log(`FAIL  plan alone: ${title}\n${[error.message, ...problems].join('\n').replace(/^/gm, '      ')}`);
        } finally {
            await page.close();
        }
    };
    // The search's colours, as 'r,g,b'.
    const searchColours = (page) =>
        page.evaluate(() => {
            const style = getComputedStyle(document.querySelector('#plan-view'));
            const probe = document.createElement('canvas').getContext('2d');
            return ['--lotag', '--hitag', '--both'].map((name) => {
                probe.fillStyle = style.getPropertyValue(name).trim();
                return [1, 3, 5].map((at) => parseInt(probe.fillStyle.slice(at, at + 2), 16)).join();
            });
        });
    const rowsOf = (picture, band, only) => {
        // The pixels in the rows from band[0] to band[1] of the colours
        // `only` names, by colour, and the rows and columns they span.
        const colours = {};
        const rows = new Set();
        const columns = new Set();
        for (let y = band[0]; y < band[1]; ++y) {
            for (let x = 0; x < picture.width; ++x) {
                const at = (y * picture.width + x) * 4;
                if (picture.data[at + 3] > 0 && only.includes(picture.data.slice(at, at + 3).join())) {
                    const colour = picture.data.slice(at, at + 3).join();
                    colours[colour] = (colours[colour] || 0) + 1;
                    rows.add(y);
                    columns.add(x);
                }
            }
        }
        return { colours, rows: rows.size, columns: columns.size };
    };
    // The plan's transform for PROPS_MAP in a 400 x 300 box: its extent is
    // 3000 x 4000 units, fitted within 24 pixels of room on each side.
    const scale = Math.min((400 - 48) / 3000, (300 - 48) / 4000);
    const toScreen = (x, y) => [200 + (x - 1500) * scale, 150 + (y - 2000) * scale];
    try {
        await run('with no walls or sprites given, none is drawn, and the pointer finds none', async (page) => {
            await page.evaluate((map) => window.show(map), PROPS_MAP);
            const picture = await page.evaluate(() => window.pixels('plan-points'));
            const [, top] = toScreen(0, 0);
            const [, bottom] = toScreen(0, 3400);
            assert.deepEqual(rowsOf(picture, [Math.floor(top) - 8, Math.ceil(bottom) + 8], await searchColours(page)).colours, {}, 'the plan marks walls or sprites it was not given');
            const [x, y] = toScreen(1500, 1000);
            await page.mouse.move(x + 100, y + 100);
            await page.mouse.move(x, y);
            assert.deepEqual(await page.evaluate(() => window.events.filter((event) => event.type === 'pointed').map((event) => event.values[0])).then((values) => values.filter(Boolean)), [], 'the pointer found a mark on a plain wall');
        });

        await run('walls that carry the value: thick lines in their search\'s colour, solid, dashed or dotted by search; sprites: their search\'s shape, filled', async (page) => {
            await page.evaluate((map) => window.show({ ...map, matchedWalls: [1, 1, 2, 2, 3, 3, 0, 0], matchedSprites: [1, 2, 3] }), PROPS_MAP);
            const picture = await page.evaluate(() => window.pixels('plan-points'));
            const colours = await searchColours(page);
            const lines = [0, 1000, 2000].map((y) => {
                const [, sy] = toScreen(0, y);
                return rowsOf(picture, [Math.round(sy) - 6, Math.round(sy) + 7], colours);
            });
            lines.forEach((line, k) => {
                assert.deepEqual(Object.keys(line.colours), [colours[k]], `the wall found by search ${k + 1} is not in its colour alone: ${JSON.stringify(line.colours)}`);
                assert.ok(line.rows >= 4, `the wall found by search ${k + 1} is ${line.rows} pixels thick`);
            });
            // Solid, dashed, dotted: ever fewer of the line's columns drawn.
            const along = lines.map((line) => line.columns);
            assert.ok(along[0] > along[1] && along[1] > along[2] && along[2] > 0, `the searches' walls are not solid, dashed and dotted: ${along} columns drawn`);
            // The sprites: one filled mark each, of three shapes, none of them the shape of a ring.
            const [, spriteY] = toScreen(0, 3200);
            const band = picture.data.slice((Math.round(spriteY) - 12) * picture.width * 4, (Math.round(spriteY) + 12) * picture.width * 4);
            const marks = shapes(band, picture.width, 24, (pixels, at) => pixels[at + 3] > 0 && colours.includes(pixels.slice(at, at + 3).join()));
            assert.equal(marks.length, 3, `${marks.length} sprite marks`);
            for (const mark of marks) {
                // Filled: its middle drawn.
                assert.equal(mark.mask[Math.floor(mark.box.height / 2) * mark.box.width + Math.floor(mark.box.width / 2)], 1, 'a sprite\'s mark is hollow, as a ring is');
            }
            for (let i = 0; i < 3; ++i) {
                for (let k = i + 1; k < 3; ++k) {
                    assert.ok(difference(marks[i], marks[k]) > 0.15, 'two sprites of different searches have one shape');
                }
            }
            const legend = await page.$$eval('#plan-legend li', (items) => items.map((item) => item.dataset.kind));
            assert.ok(legend.includes('wall') && legend.includes('sprite'), `the legend does not name walls and sprites: ${legend}`);
        });

        await run('the pointer on a wall\'s line, a sprite\'s mark, a ring or a label reports its kind and index as a value', async (page) => {
            await page.evaluate((map) => window.show({ ...map, matchedWalls: [1, 1, 2, 2, 3, 3, 0, 0], matchedSprites: [1, 2, 3], lines: [{ sector: 1, search: 'lotag' }] }), PROPS_MAP);
            const targets = [
                [toScreen(1500, 1000), { kind: 'wall', index: 2 }],
                [toScreen(2500, 3200), { kind: 'sprite', index: 2 }],
                [toScreen(3000, 4000), { kind: 'sector', index: 1 }],
            ];
            const label = await page.$eval('#plan .label', (element) => {
                const box = element.getBoundingClientRect();
                return [box.left + box.width / 2, box.top + box.height / 2];
            });
            const view = await page.$eval('#plan-view', (element) => [element.getBoundingClientRect().left, element.getBoundingClientRect().top]);
            for (const [[x, y], expected] of targets) {
                await page.mouse.move(view[0] + 5, view[1] + 5);
                await page.evaluate(() => (window.events = []));
                await page.mouse.move(view[0] + x, view[1] + y);
                await page.mouse.click(view[0] + x, view[1] + y);
                const got = await page.evaluate(() => window.events.filter((event) => ['pointed', 'clicked'].includes(event.type)).map((event) => [event.type, event.values[0]]));
                assert.deepEqual(got, [['pointed', expected], ['clicked', expected]], `at ${x}, ${y}`);
            }
            // A label is read from what the plan placed, not from the attribute it wrote.
            await page.$eval('#plan .label', (element) => element.setAttribute('data-sector', '999'));
            await page.mouse.move(view[0] + 5, view[1] + 5);
            await page.evaluate(() => (window.events = []));
            await page.mouse.move(label[0], label[1]);
            await page.mouse.click(label[0], label[1]);
            const got = await page.evaluate(() => window.events.filter((event) => ['pointed', 'clicked'].includes(event.type)).map((event) => [event.type, event.values[0]]));
            assert.deepEqual(got, [['pointed', { kind: 'sector', index: 1 }], ['clicked', { kind: 'sector', index: 1 }]], 'a label reports what its attribute says, not what the plan placed');
        });

        await run('a picked wall or sprite is picked out on the plan', async (page) => {
            const picked = async (pickedObject) => {
                await page.evaluate((map, pickedObject) => window.show({ ...map, matchedWalls: [1, 1, 2, 2, 3, 3, 0, 0], matchedSprites: [1, 2, 3], pickedObject }), PROPS_MAP, pickedObject);
                return page.evaluate(() => {
                    const canvas = document.querySelector('#plan-picked');
                    return canvas.style.visibility === 'hidden' ? [] : window.pixels('plan-picked').data;
                });
            };
            const drawnNear = (data, [x, y], reach) => {
                let count = 0;
                for (let dy = -reach; dy <= reach; ++dy) {
                    for (let dx = -reach; dx <= reach; ++dx) {
                        count += data[((Math.round(y) + dy) * 400 + Math.round(x) + dx) * 4 + 3] > 0 ? 1 : 0;
                    }
                }
                return count;
            };
            assert.ok(drawnNear(await picked({ kind: 'wall', index: 2 }), toScreen(1500, 1000), 6) > 20, 'the picked wall is not picked out');
            assert.ok(drawnNear(await picked({ kind: 'sprite', index: 1 }), toScreen(1500, 3200), 10) > 20, 'the picked sprite is not picked out');
            assert.deepEqual(await picked(null), [], 'a plan with nothing picked shows a pick');
        });

        await run('a new colour scheme is drawn by the next render, not before it', async (page) => {
            await switchScheme(page, 'light');
            const map = { ...PROPS_MAP, lines: [{ sector: 0, search: 'lotag' }] };
            await page.evaluate((map) => window.show(map), map);
            const before = await page.evaluate(() => window.pixels('plan-points').data.join());
            await page.evaluate(() => (window.events = []));
            await switchScheme(page, 'dark');
            await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
            assert.deepEqual(await page.evaluate(() => window.events.map((event) => event.type)), ['restyled'], 'the plan does not ask for a render in the new scheme');
            assert.equal(await page.evaluate(() => window.pixels('plan-points').data.join()), before, 'the plan drew on its own, outside a render');
            await page.evaluate((map) => window.show(map), map);
            assert.notEqual(await page.evaluate(() => window.pixels('plan-points').data.join()), before, 'the render did not draw the new scheme');
        });
    } finally {
        await session.close();
    }
    return failures;
}

const failed = await harnessChecks();
if (failed.length) {
    console.log(`${failed.length} of the plan's own checks failed: ${failed.join('; ')}`);
    harnessFailed = true;
}
if (harnessFailed) {
    report();
    process.exit(1);
}
report();
