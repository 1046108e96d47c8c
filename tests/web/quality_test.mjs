// The page as a person sees it, in the real browser: what it shows before a
// map, a plan that zooms and whose labels never overlap, report lines that
// never wrap, the plan beside the report in the first screen, and axe-core's
// accessibility rules at two sizes, in both colour schemes, before a map,
// after a search and after a refused map.
//
//   node quality_test.mjs --page DIR/index.html --examples DIR [--browser chromium|firefox]
import assert from 'node:assert/strict';
import { readFileSync, mkdtempSync, writeFileSync, copyFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, checks, frames, layOutIn, pickMap, search, startsOrStops } from './browser.mjs';
import { fullMap, mapFile } from './maps.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' }, examples: { type: 'string' } } });
if (!options.page || !options.examples) {
    console.error('usage: node quality_test.mjs --page INDEX_HTML --examples DIR [--browser chromium|firefox]');
    process.exit(2);
}
options.page = resolve(options.page);

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const work = mkdtempSync(join(tmpdir(), 'tagfind-web-quality-'));
const example = join(work, 'example.map');
copyFileSync(join(resolve(options.examples), 'example.map'), example);
const full = join(work, 'full.map');
writeFileSync(full, fullMap());
const refused = join(work, 'old.map');
writeFileSync(refused, mapFile({ version: 6 }));

const SIZES = [
    { width: 1280, height: 800 },
    { width: 390, height: 844 },
];

const visible = (page, selector) => page.$eval(selector, (element) => element.checkVisibility());

// Where the labels stand: they move with the view.
async function ringPositions(page) {
    return page.$$eval('#plan .label', (labels) => labels.map((label) => [label.textContent, label.getAttribute('x'), label.getAttribute('y')].join(',')));
}

// Waits for the frame in which a zoom or pan is drawn.
const frame = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

const { check, close, report } = await checks(options.page, work, { size: SIZES[0], schemes: ['light', 'dark'] });
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    await check('before a map: one empty state that says what to do, no console or plan', async (page) => {
        assert.equal(await visible(page, '#empty'), true);
        assert.match(await page.$eval('#empty', (element) => element.textContent), /drop/i);
        for (const selector of ['#report', '#plan-view', '#status', '#results']) {
            assert.equal(await visible(page, selector), false, `${selector} shown before a map`);
        }
        await pickMap(page, example);
        assert.equal(await visible(page, '#empty'), false, 'the empty state stays after a map');
    });

    // Each visible control label: its text, its top, and the lines its text
    // takes (a block's own box is one however many lines its text takes;
    // the text's boxes are one per line).
    const controlLabels = (page) =>
        page.$$eval('.controls label', (labels) =>
            labels
                .filter((label) => label.checkVisibility())
                .map((label) => {
                    const text = document.createRange();
                    text.selectNodeContents(label);
                    const lines = new Set([...text.getClientRects()].map((box) => Math.round(box.top))).size;
                    return { text: label.textContent, top: label.getBoundingClientRect().top, lines };
                }),
        );

    await check('the control labels stand on one line', async (page) => {
        const labels = await controlLabels(page);
        assert.ok(labels.length >= 3);
        assert.ok(labels.every(({ top, lines }) => Math.abs(top - labels[0].top) < 1 && lines === 1), JSON.stringify(labels));
    });

    await check(
        'on a phone the control labels stand in rows of their own, each on one line',
        async (page) => {
            await page.select('#mode', 'both');
            const labels = await controlLabels(page);
            assert.equal(labels.length, 5);
            assert.ok(labels.every(({ lines }) => lines === 1), JSON.stringify(labels));
        },
        { size: SIZES[1] },
    );

    // A classic scrollbar, as Windows draws it, takes 17 of a window's pixels from the page.
    await check(
        'on a phone beside a classic scrollbar the control labels stand in rows of their own, each on one line',
        async (page) => {
            await page.select('#mode', 'both');
            await layOutIn(page, SIZES[1].width - 17, SIZES[1].height);
            await frames(page);
            const labels = await controlLabels(page);
            assert.equal(labels.length, 5);
            assert.ok(labels.every(({ lines }) => lines === 1), JSON.stringify(labels));
        },
        { size: SIZES[1] },
    );

    await check('at 1280×800 the controls stand in one row whichever the search, the folder field\'s text whole', async (page) => {
        for (const mode of ['lotag', 'hitag', 'both']) {
            await page.select('#mode', mode);
            await frames(page);
            const tops = await page.$$eval('.controls .field', (fields) => fields.filter((field) => field.checkVisibility()).map((field) => Math.round(field.getBoundingClientRect().top)));
            assert.equal(new Set(tops).size, 1, `${mode}: the controls stand in ${new Set(tops).size} rows`);
        }
        const folder = await page.$eval('#folder', (input) => [input.scrollWidth, input.clientWidth]);
        assert.ok(folder[0] <= folder[1], `the folder field's text is cut: ${folder[0]} > ${folder[1]}`);
    });

    for (const size of SIZES) {
        await check(`report lines never wrap and scroll sideways at ${size.width}×${size.height}`, async (page) => {
            await pickMap(page, example);
            await search(page, 'both', { lotag: '1', hitag: '5' });
            const lines = await page.$$eval('#report .line', (spans) =>
                // The line end that closes a line is a box of no width on its row; only boxes with text count.
                spans.map((span) => ({ rows: [...span.getClientRects()].filter((box) => box.width > 1).length, left: Math.round(span.getClientRects()[0].left) })),
            );
            assert.equal(lines.length, 6);
            assert.ok(lines.every((line) => line.rows === 1), 'a report line takes more than one row');
            // The lines that do not follow a prompt start in one column.
            const starts = new Set(lines.filter((_, i) => i !== 0 && i !== 3).map((line) => line.left));
            assert.equal(starts.size, 1, 'report lines out of their column');
            if (size.width < 600) {
                const report = await page.$eval('#report', (pre) => [pre.scrollWidth, pre.clientWidth]);
                assert.ok(report[0] > report[1], 'the report does not scroll sideways on a phone');
            }
            // The command line is shown whole.
            const command = await page.$eval('#command', (element) => [element.scrollWidth, element.clientWidth]);
            assert.ok(command[0] <= command[1], 'the command line is cut');
        }, { size });
    }

    await check('at 1280×800 the plan, its caption and its key are in the first screen beside the report', async (page) => {
        await pickMap(page, example);
        await search(page, 'lotag', { lotag: '1' });
        const boxes = await page.evaluate(() =>
            Object.fromEntries(
                ['#report', '#plan-view', '#plan-caption', '#plan-caption .key'].map((selector) => {
                    const box = document.querySelector(selector).getBoundingClientRect();
                    return [selector, { top: box.top, bottom: box.bottom, left: box.left, right: box.right }];
                }),
            ),
        );
        for (const [selector, box] of Object.entries(boxes)) {
            assert.ok(box.bottom <= 800 && box.bottom > box.top, `${selector} is not in the first screen: ${JSON.stringify(box)}`);
        }
        assert.ok(boxes['#plan-view'].left >= boxes['#report'].right, 'the plan is not beside the report');
    });

    await check('on a phone the plan is one switch away from a report line, which it keeps', async (page) => {
        await pickMap(page, example);
        await search(page, 'lotag', { lotag: '1' });
        await page.click('#report .line[data-sector="3"]');
        await page.click('#show-plan');
        await frames(page);
        assert.equal(await visible(page, '#plan-view'), true);
        const box = await (await page.$('#plan-view')).boundingBox();
        assert.ok(box.y < 844, 'the plan is not on the screen after the switch');
        assert.deepEqual(await page.$$eval('.match.picked', (marks) => marks.map((mark) => Number(mark.dataset.sector))), [3]);
        await page.click('#show-report');
        await frames(page);
        assert.equal(await page.$eval('#report .line[tabindex="0"]', (line) => line.dataset.sector), '3');
    }, { size: SIZES[1] });

    await check('the full map: 1,024 marks, labels that fit and never overlap, the others shown when chosen', async (page) => {
        await pickMap(page, full);
        await search(page, 'both', { lotag: '1', hitag: '1' });
        assert.equal(await page.$$eval('.match', (marks) => marks.length), 1024);
        const boxes = await page.$$eval('#plan .label', (labels) =>
            labels.map((label) => {
                const box = label.getBoundingClientRect();
                return [box.left, box.top, box.right, box.bottom, label.textContent];
            }),
        );
        assert.ok(boxes.length > 20 && boxes.length < 1024, `${boxes.length} labels`);
        // Spread over the whole plan, not only its first rows: some in each quarter of its height.
        const area = await (await page.$('#plan-view')).boundingBox();
        const quarters = new Set(boxes.map((box) => Math.min(3, Math.floor((4 * (box[1] - area.y)) / area.height))));
        assert.deepEqual([...quarters].sort(), [0, 1, 2, 3], 'the labels keep to a part of the plan');
        for (let i = 0; i < boxes.length; ++i) {
            for (let j = i + 1; j < boxes.length; ++j) {
                const [a, b] = [boxes[i], boxes[j]];
                const overlap = a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
                assert.ok(!overlap, `labels ${a[4]} and ${b[4]} overlap`);
            }
        }
        // A sector without a label gets one when its report line is chosen, and the plan shows it.
        const labelled = new Set(boxes.map((box) => box[4]));
        const unlabelled = [...Array(1024).keys()].find((sector) => !labelled.has(String(sector)));
        await page.$eval(`#report .line[data-sector="${unlabelled}"]`, (line) => line.focus()).catch(async () => {
            // Not yet rendered: walk to it from the first line.
            await page.focus('#report .line');
            for (let i = 0; i < unlabelled; ++i) {
                await page.keyboard.press('ArrowDown');
            }
        });
        await frame(page);
        assert.deepEqual(await page.$$eval('#plan .label.picked', (labels) => labels.map((label) => label.textContent)), [String(unlabelled)]);
    });

    await check('the zoom buttons, the keys and the wheel change the view; reset fits the map again', async (page) => {
        await pickMap(page, example);
        await search(page, 'lotag', { lotag: '1' });
        const fitted = await ringPositions(page);
        await page.click('#zoom-in');
        await frame(page);
        const zoomed = await ringPositions(page);
        assert.notDeepEqual(zoomed, fitted, 'zoom in changed nothing');
        await page.click('#zoom-reset');
        await frame(page);
        assert.deepEqual(await ringPositions(page), fitted, 'reset does not fit the map');
        await page.click('#zoom-out');
        await frame(page);
        assert.notDeepEqual(await ringPositions(page), fitted, 'zoom out changed nothing');
        await page.click('#zoom-reset');
        await frame(page);
        await page.focus('#plan-view');
        await page.keyboard.press('+');
        await page.keyboard.press('ArrowLeft');
        await frame(page);
        assert.notDeepEqual(await ringPositions(page), fitted, 'the keys changed nothing');
        await page.click('#zoom-reset');
        await frame(page);
        const box = await (await page.$('#plan-view')).boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.wheel({ deltaY: -300 });
        await frame(page);
        assert.notDeepEqual(await ringPositions(page), fitted, 'the wheel changed nothing');
        // A drag pans.
        const before = await ringPositions(page);
        await page.mouse.down();
        await page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2 + 30, { steps: 4 });
        await page.mouse.up();
        await frame(page);
        assert.notDeepEqual(await ringPositions(page), before, 'a drag changed nothing');
    });

    await check('a sector chosen from a report line is panned into view', async (page) => {
        await pickMap(page, full);
        await search(page, 'lotag', { lotag: '1' });
        for (let i = 0; i < 5; ++i) {
            await page.click('#zoom-in');
        }
        await frame(page);
        await page.focus('#report .line[data-sector="0"]');
        await frame(page);
        const inView = await page.evaluate(() => {
            const view = document.querySelector('#plan-view').getBoundingClientRect();
            const ring = document.querySelector('#plan .picked-ring').getBoundingClientRect();
            return ring.left >= view.left && ring.right <= view.right && ring.top >= view.top && ring.bottom <= view.bottom;
        });
        assert.ok(inView, 'the chosen sector is outside the plan');
    });

    for (const scheme of ['light', 'dark']) {
        await check(`focus rings stand out at least 3:1 from what surrounds them, ${scheme}`, async (page) => {
            await pickMap(page, example);
            await search(page, 'lotag', { lotag: '1' });
            // Tab from the answer reaches the first report line; the plan and a button follow.
            const rings = [];
            for (const selector of ['#lotag', '#report .line', '#plan-view', '#zoom-in']) {
                await page.focus('#mode');
                await page.$eval(selector, (element) => element.focus({ focusVisible: true }));
                rings.push(
                    await page.$eval(selector, (element) => {
                        const colour = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
                        // The ground around the ring: the nearest ancestor with a background of its own.
                        let ground = element.parentElement;
                        while (ground && getComputedStyle(ground).backgroundColor.replace(/\s/g, '') === 'rgba(0,0,0,0)') {
                            ground = ground.parentElement;
                        }
                        const style = getComputedStyle(element);
                        return {
                            selector: element.id || element.className,
                            visible: element.matches(':focus-visible') && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
                            ring: colour(style.outlineColor),
                            ground: colour(getComputedStyle(ground || document.body).backgroundColor),
                        };
                    }),
                );
            }
            const luminance = ([r, g, b]) => {
                const linear = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
                return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
            };
            for (const { selector, visible, ring, ground } of rings) {
                assert.ok(visible, `${selector} shows no focus ring`);
                const [light, dark] = [luminance(ring), luminance(ground)].sort((a, b) => b - a);
                const contrast = (light + 0.05) / (dark + 0.05);
                assert.ok(contrast >= 3, `${selector}: its focus ring's contrast is ${contrast.toFixed(2)}:1`);
            }
        }, { scheme });
    }

    for (const size of SIZES) {
        for (const scheme of ['light', 'dark']) {
            await check(`axe-core finds nothing at ${size.width}×${size.height}, ${scheme}, before a map, after a search and after a refused map`, async (page) => {
                // axe-core runs in the page as the test's own code, which the page's policy does not govern.
                await page.evaluate(axeSource);
                const audit = async (state) => {
                    const result = await page.evaluate(() => self.axe.run(document, { resultTypes: ['violations'], preload: false }));
                    const found = result.violations.map((v) => `${state}: ${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join('; ')}`);
                    assert.deepEqual(found, []);
                };
                await audit('before a map');
                await pickMap(page, example);
                await search(page, 'both', { lotag: '1', hitag: '5' });
                await audit('after a search');
                if (size.width < 600) {
                    await page.click('#show-plan');
                    await audit('the plan on a phone');
                    await page.click('#show-report');
                }
                await pickMap(page, refused);
                await audit('after a refused map');
            }, { size, scheme });
        }
    }
} finally {
    await close();
}
report();
