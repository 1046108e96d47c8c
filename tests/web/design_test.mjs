// The page as a designer's daily tool, on a mod of 29 maps whose first
// carries 53 hitags: lists as tall as the window, their column heads in
// view while they scroll; printed, every row of every list and no button;
// on a phone and at 200% and 400% zoom, every column inside its box,
// targets a finger can tap, the folded controls' labels and the search's
// whole text; exports that a spreadsheet cannot run as formulas, with
// their numbers as numbers; names whose hidden characters are shown,
// never passing for another name; and a page of one file, styled by its
// own style sheet alone, which its policy names by its hash.
//
// Everything is read through the page's hooks and what it shows, and after
// an input only once the page has drawn a frame or two.
//
//   node design_test.mjs --page DIR/index.html
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

import { BROWSER_OPTION, ENGINE, POLICY_MESSAGE, checks, downloaded, frames, pickMap, search, startsOrStops, pickFolder, catchClipboard } from './browser.mjs';
import { mapFile, range, writeMod } from './maps.mjs';

const { values: options } = parseArgs({ options: { ...BROWSER_OPTION, page: { type: 'string' } } });
if (!options.page) {
    console.error('usage: node design_test.mjs --page INDEX_HTML');
    process.exit(2);
}
options.page = resolve(options.page);

const work = mkdtempSync(join(tmpdir(), 'tagfind-web-design-'));

// Four walls at the corners of a square of `side` whose top left is (x, y).
const square = (x, y, side = 64) => [{ x, y }, { x: x + side, y }, { x: x + side, y: y + side }, { x, y: y + side }];

// The mod: 27 maps of rooms (24 to 180 sectors) in episode folders, one
// refused, a note beside them, and first in the list a53/start.map, whose
// 53 sectors all carry lotag 1 and each its own hitag, 1 to 53.
const mod = join(work, 'mod');
writeMod(mod, 27);
mkdirSync(join(mod, 'a53'));
writeFileSync(join(mod, 'a53', 'start.map'), mapFile({
    sectors: range(53).map((i) => ({ firstWall: 4 * i, wallCount: 4, lotag: 1, hitag: i + 1 })),
    walls: range(53).flatMap((i) => square(-20000 + 2048 * (i % 8), -9000 + 2048 * Math.floor(i / 8))),
}));
const MOD_MAPS = 29;
// Its hitags in use: 1 to 53, and 0, which its walls carry; its lotags 1 and 0.
const START_HITAGS = 54;
const START_LOTAGS = 2;
// lotag 1 lists start.map's 53 sectors, hitag 3 its sector 2 once more.
const START_MATCHES = 54;

// A folder of maps named `names`, each of one sector of lotag -1 whose
// first wall is at -1, -1: every number of its report line negative.
function namedFolder(folder, names) {
    const root = join(work, folder);
    mkdirSync(root);
    for (const name of names) {
        writeFileSync(join(root, name), mapFile({ sectors: [{ firstWall: 0, wallCount: 4, lotag: -1 }], walls: square(-1, -1) }));
    }
    return root;
}

// The mod picked, both searches run and the tables below the first screen shown.
async function modShown(page) {
    await pickFolder(page, mod);
    await search(page, 'both', { lotag: '1', hitag: '3' });
    await page.waitForFunction((count) => document.querySelectorAll('#results tr[data-sector]').length > 0 && document.querySelector('#results').getAttribute('aria-rowcount') === String(count + 1), { timeout: 5000 }, START_MATCHES);
    await frames(page);
}

async function downloadOf(page, button) {
    const folder = mkdtempSync(join(work, 'downloads-'));
    const name = (await downloaded(page, button, folder)).toString('utf8');
    return readFileSync(join(folder, name), 'utf8');
}

// The lists, by the table's id: the boxes that scroll them.
const LISTS = ['maps', 'results', 'lotags', 'hitags'];

const SIZE = { width: 1280, height: 900 };
const PHONES = [{ width: 390, height: 844 }, { width: 360, height: 740 }];
// A window of 1280 × 900 at 200% and at 400%: as many CSS pixels as a
// window of half and a quarter the size, each two and four device pixels.
const ZOOMS = [
    { title: '200% zoom', width: 640, height: 450, deviceScaleFactor: 2 },
    { title: '400% zoom', width: 320, height: 225, deviceScaleFactor: 4 },
];

const { check, close, report } = await checks(options.page, work, { size: SIZE });
// Every check needs the page started: where it stops at once, the run ends with this first check.
await startsOrStops({ check, close, report });
try {
    // --- The lists at the window's height, their heads in view.

    await check('at 1280×900 each long list is as tall as the window allows, past the old boxes, its heads and rows in view at any scroll', async (page) => {
        await modShown(page);
        // The heights of the boxes that were: the list of maps 12rem, a tags table 14rem, the matches 20rem.
        const OLD = { maps: 192, results: 320, lotags: 224, hitags: 224 };
        const faults = [];
        for (const id of ['maps', 'results', 'hitags']) {
            for (const share of [0, 0.5, 1]) {
                const seen = await page.evaluate(
                    (id, share) => {
                        const table = document.getElementById(id);
                        const box = table.parentElement;
                        box.scrollIntoView({ block: 'start' });
                        box.scrollTop = Math.round(share * (box.scrollHeight - box.clientHeight));
                        return { height: box.clientHeight, long: box.scrollHeight > box.clientHeight + 1, wide: box.scrollWidth > box.clientWidth + 1 && `${box.scrollWidth} px wide in a box of ${box.clientWidth}`, window: innerHeight };
                    },
                    id,
                    share,
                );
                await frames(page);
                const shown = await page.evaluate((id) => {
                    const table = document.getElementById(id);
                    const box = table.parentElement.getBoundingClientRect();
                    const head = table.tHead.rows[0].cells[0].getBoundingClientRect();
                    // What lies a little above the box's bottom, and under its header.
                    const at = (y) => document.elementFromPoint(box.left + box.width / 2, y);
                    const low = at(box.bottom - 6);
                    const high = at(head.bottom + 6);
                    const row = (element) => Boolean(element && element.closest('tbody tr:not(.spacer)') && table.contains(element));
                    return { headTop: head.top - box.top, low: row(low), high: row(high) };
                }, id);
                if (share === 0) {
                    if (!(seen.height > OLD[id])) {
                        faults.push(`#${id}'s box is ${seen.height} px high, no more than the old ${OLD[id]}`);
                    }
                    if (!(seen.height >= seen.window - 160 && seen.height <= seen.window)) {
                        faults.push(`#${id}'s box is ${seen.height} px high in a window of ${seen.window}`);
                    }
                    if (!seen.long) {
                        faults.push(`#${id} is not longer than its box`);
                    }
                    // Beside a classic scrollbar too (Firefox draws one), which takes of the box's width.
                    if (seen.wide) {
                        faults.push(`#${id} is ${seen.wide}`);
                    }
                }
                if (Math.abs(shown.headTop) > 1.5) {
                    faults.push(`at ${share * 100}% #${id}'s heads are ${shown.headTop} px from its box's top`);
                }
                if (!shown.low || !shown.high) {
                    faults.push(`at ${share * 100}% #${id}'s box shows no row ${shown.high ? 'at its bottom' : 'under its heads'}`);
                }
            }
        }
        assert.deepEqual(faults, []);
    });

    // --- Printed: every row of the lists shown, no button.

    // Per list: the rows made, and whether its box shows them all.
    const printedLists = (page) =>
        page.evaluate((ids) => {
            const out = {};
            for (const id of ids) {
                const table = document.getElementById(id);
                const box = table.parentElement;
                out[id] = {
                    rows: table.querySelectorAll('tbody tr[data-map], tbody tr[data-field], tbody tr[data-sector]').length,
                    whole: box.scrollHeight <= box.clientHeight + 1 && getComputedStyle(box).overflowY === 'visible',
                };
            }
            return out;
        }, LISTS);
    const WHOLE = { maps: { rows: MOD_MAPS, whole: true }, results: { rows: START_MATCHES, whole: true }, lotags: { rows: START_LOTAGS, whole: true }, hitags: { rows: START_HITAGS, whole: true } };

    await check(`printed, the list of ${MOD_MAPS} maps, the ${START_MATCHES} matches and the ${START_HITAGS} hitags show every row, and no button; on screen again, a box's worth`, async (page) => {
        await modShown(page);
        const before = await printedLists(page);
        assert.ok(before.hitags.rows < START_HITAGS, `on screen #hitags made all its ${before.hitags.rows} rows`);
        await page.emulateMediaType('print');
        await frames(page);
        assert.deepEqual(await printedLists(page), WHOLE);
        const buttons = await page.$$eval('button', (all) => all.filter((button) => button.checkVisibility() && !button.classList.contains('sort')).map((button) => button.id || button.textContent));
        assert.deepEqual(buttons, [], 'buttons are printed');
        const fields = await page.$$eval('input, select', (all) => all.filter((field) => field.checkVisibility()).map((field) => field.id));
        assert.deepEqual(fields, [], 'fields are printed');
        await page.emulateMediaType(null);
        await frames(page);
        const after = await printedLists(page);
        assert.equal(after.hitags.rows, before.hitags.rows, 'on screen again #hitags keeps every row');
    });

    await check('the browser\'s print (beforeprint, afterprint) makes every row, and a box\'s worth again after', async (page) => {
        await modShown(page);
        const rows = () => page.$eval('#hitags', (table) => table.querySelectorAll('tbody tr[data-field]').length);
        const onScreen = await rows();
        await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
        assert.equal(await rows(), START_HITAGS, 'beforeprint did not make every row');
        await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
        await frames(page);
        assert.equal(await rows(), onScreen);
    });

    // --- On a phone: every column inside its box, targets a finger can tap.

    // Per list: the cells whose right edge lies past the box's inner edge,
    // and whether the box scrolls sideways.
    const pastTheEdge = (page) =>
        page.evaluate((ids) => {
            const faults = [];
            for (const id of ids) {
                const table = document.getElementById(id);
                const box = table.parentElement;
                if (!box.checkVisibility()) {
                    faults.push(`#${id} is not shown`);
                    continue;
                }
                box.scrollIntoView({ block: 'start' });
                const rect = box.getBoundingClientRect();
                const edge = rect.left + box.clientLeft + box.clientWidth;
                if (box.scrollWidth > box.clientWidth + 1) {
                    faults.push(`#${id} is ${box.scrollWidth} px wide in a box of ${box.clientWidth}`);
                }
                for (const cell of table.querySelectorAll('th, td')) {
                    const right = cell.getBoundingClientRect().right;
                    if (cell.checkVisibility() && !cell.closest('.spacer') && right > edge + 0.5) {
                        faults.push(`#${id}'s “${cell.textContent}” ends ${Math.round(right - edge)} px past its box`);
                    }
                }
            }
            return faults;
        }, LISTS);

    // What a finger can tap (buttons, choices, fields, the rows that act,
    // a check box's label) less than 44 CSS pixels across either way.
    const smallTargets = (page) =>
        page.evaluate(() =>
            [...document.querySelectorAll('button, select, input, label.check, tr[tabindex]')]
                .filter((element) => element.checkVisibility() && !(element.type === 'checkbox' && element.closest('label.check')))
                .map((element) => {
                    const box = element.getBoundingClientRect();
                    return { what: element.id || element.dataset.sort || element.dataset.map || element.dataset.value || element.textContent.trim().slice(0, 30), width: box.width, height: box.height };
                })
                .filter(({ width, height }) => width < 44 - 0.01 || height < 44 - 0.01)
                .map(({ what, width, height }) => `${what}: ${Math.round(width)}×${Math.round(height)}`),
        );

    for (const size of PHONES) {
        await check(`at ${size.width}×${size.height} no column of the maps, the matches or the tags lies past its box's edge, in this map or every map`, async (page) => {
            await modShown(page);
            const faults = await pastTheEdge(page);
            await page.select('#scope', 'all');
            await frames(page);
            faults.push(...(await pastTheEdge(page)).map((fault) => `every map: ${fault}`));
            assert.deepEqual(faults.slice(0, 12), [], `${faults.length} faults`);
        }, { size });

        await check(`at ${size.width}×${size.height} every target a finger taps is at least 44 pixels across, before a map, folded and open`, async (page) => {
            await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
            const faults = (await smallTargets(page)).map((fault) => `before a map: ${fault}`);
            await modShown(page);
            faults.push(...(await smallTargets(page)).map((fault) => `folded: ${fault}`));
            await page.click('#controls-toggle');
            await frames(page);
            faults.push(...(await smallTargets(page)).map((fault) => `open: ${fault}`));
            assert.deepEqual(faults.slice(0, 12), [], `${faults.length} targets too small`);
        }, { size });
    }

    // --- Folded, zoomed or on a phone: every field's label and the search's whole text.

    // The visible fields of the controls: whether each label can be read
    // (shown, not clipped to nothing, inside the window and its own box),
    // and the widths of the search's choice and of its chosen text.
    const foldedControls = (page) =>
        page.evaluate(() => {
            const select = document.querySelector('#mode');
            // The choice as wide as its chosen option needs, beside it.
            const probe = document.createElement('select');
            probe.append(new Option(select.selectedOptions[0].text));
            probe.className = select.className;
            probe.style.position = 'absolute';
            probe.style.width = 'auto';
            probe.style.minWidth = '0';
            probe.style.maxWidth = 'none';
            select.after(probe);
            const needed = probe.getBoundingClientRect().width;
            probe.remove();
            const labels = [...document.querySelectorAll('#controls .field')]
                .filter((field) => field.checkVisibility())
                .map((field) => {
                    const label = field.querySelector('label');
                    const box = label.getBoundingClientRect();
                    return {
                        label: label.textContent,
                        readable: label.checkVisibility() && box.width >= 20 && box.height >= 10 && box.left >= 0 && box.right <= innerWidth + 0.5 &&
                            label.scrollWidth <= label.clientWidth + 1 && label.scrollHeight <= label.clientHeight + 1 && getComputedStyle(label).clipPath === 'none',
                    };
                });
            return {
                folded: document.querySelector('#controls').classList.contains('folded'),
                labels,
                choice: { width: select.getBoundingClientRect().width, needed },
                pageWidth: document.documentElement.scrollWidth,
                window: innerWidth,
            };
        });

    const foldedSizes = [...ZOOMS, ...PHONES.map((size) => ({ ...size, title: `${size.width}×${size.height}` }))];
    const ANSWERS = { lotag: { lotag: '1' }, hitag: { hitag: '3' }, both: { lotag: '1', hitag: '3' } };
    for (const { title, ...size } of foldedSizes) {
        await check(`at ${title} the folded controls show every field's label and the search's whole text, for each search`, async (page) => {
            await page.setViewport({ deviceScaleFactor: 1, ...size });
            await pickMap(page, join(mod, 'a53', 'start.map'));
            const faults = [];
            for (const mode of ['both', 'lotag', 'hitag']) {
                await search(page, mode, ANSWERS[mode]);
                const shown = await foldedControls(page);
                if (!shown.folded) {
                    faults.push(`${mode}: the controls are not folded`);
                }
                const fields = shown.labels.map((one) => one.label);
                const wanted = ['Search', ...(mode === 'hitag' ? [] : ['Lotag to search for']), ...(mode === 'lotag' ? [] : ['Hitag to search for'])];
                if (JSON.stringify(fields) !== JSON.stringify(wanted)) {
                    faults.push(`${mode}: the fields shown are ${JSON.stringify(fields)}`);
                }
                faults.push(...shown.labels.filter((one) => !one.readable).map((one) => `${mode}: “${one.label}” cannot be read`));
                // A choice's own width is rounded to a whole pixel.
                if (shown.choice.width + 1 < shown.choice.needed) {
                    faults.push(`${mode}: the search's choice is ${Math.round(shown.choice.width)} px wide, its text needs ${Math.round(shown.choice.needed)}`);
                }
                if (shown.pageWidth > shown.window + 0.5) {
                    faults.push(`${mode}: the page is ${shown.pageWidth} px wide in a window of ${shown.window}`);
                }
            }
            assert.deepEqual(faults, []);
        });
    }

    // --- Exports a spreadsheet reads as text and numbers, never as formulas.

    const FORMULAS = ['=HYPERLINK("x","click").map', '+a.map', '-b.map', '@c.map', '\tt.map', '\rr.map'];
    const formulas = namedFolder('formulas', [...FORMULAS, 'plain.map']);
    // Each map's report line: lotag -1 searched, found in sector 0 of 4 walls at -1, -1.
    const NUMBERS = ['lotag', 'sector', '0', '0', '4', '-1', '-1', '-1', '0'];
    const quoted = (text) => '"' + text.replace(/"/g, '""') + '"';

    await check('every map\'s CSV and copy begin a formula-like name with a quote mark inside its quotes, and write the numbers as numbers', async (page) => {
        await pickFolder(page, formulas);
        await search(page, 'lotag', { lotag: '-1' });
        const copied = await catchClipboard(page);
        const wanted = (separator) =>
            [
                ['map', 'search', 'kind', 'index', 'sector', 'walls', 'x', 'y', 'lotag', 'hitag'].join(separator),
                ...[...FORMULAS, 'plain.map'].sort().map((name) => [FORMULAS.includes(name) ? quoted("'" + name) : name, ...NUMBERS].join(separator)),
            ];
        const csv = await downloadOf(page, '#csv-all');
        assert.deepEqual(csv.split('\r\n'), [...wanted(','), '']);
        const text = await copied('#copy-all');
        assert.deepEqual(text.split('\n'), [...wanted('\t'), '']);
        // The map's own: its numbers as they are.
        assert.equal(await copied('#copy'), ['search\tkind\tindex\tsector\twalls\tx\ty\tlotag\thitag', NUMBERS.join('\t'), ''].join('\n'));
    });

    // --- Names shown with what would hide in them.

    const NAMES = [
        // A right-to-left override: as it is, it reads "bad" then "gpj.exe.map" backwards.
        ['bad\u202Egpj.exe.map', 'bad\\u202Egpj.exe.map'],
        ['two\nlines.map', 'two\\u000Alines.map'],
        ['zero\u200Bwidth.map', 'zero\\u200Bwidth.map'],
        ['iso\u2066late\u2069.map', 'iso\\u2066late\\u2069.map'],
        // é as one character, and as e and a combining accent.
        ['caf\u00E9.map', 'caf\u00E9.map'],
        ['cafe\u0301.map', 'cafe\\u0301.map'],
    ];
    const names = namedFolder('names', NAMES.map(([name]) => name));
    // Controls, combining marks, zero-width characters, bidirectional marks, overrides and isolates.
    const HIDDEN = /[\p{Cc}\p{M}\u200B-\u200F\u202A-\u202E\u2066-\u2069]/u;

    await check('a name\'s controls, line ends, bidirectional overrides and isolates, zero-width characters and combining accents are shown as escapes in #maps and #command, and kept in the hooks, the exports and the link', async (page) => {
        await pickFolder(page, names);
        await search(page, 'lotag', { lotag: '-1' });
        const cells = await page.$$eval('#maps tr[data-map]', (rows) => rows.map((row) => [row.dataset.map, row.cells[0].textContent]));
        // Each name inside the folder, and as the page shows it, without the folder's name.
        const shownOf = new Map(cells.map(([map, text]) => [map.replace(/^names\//, ''), text.replace(/^names\//, '')]));
        assert.deepEqual([...shownOf.keys()].sort(), NAMES.map(([name]) => name).sort(), 'data-map does not keep the names as they are');
        for (const [name, shown] of NAMES) {
            assert.equal(shownOf.get(name), shown, `${JSON.stringify(name)} is shown as ${JSON.stringify(shownOf.get(name))}`);
            assert.doesNotMatch(shownOf.get(name), HIDDEN);
        }
        // The two cafés do not look alike, composed or not.
        const [composed, decomposed] = [shownOf.get('caf\u00E9.map'), shownOf.get('cafe\u0301.map')];
        assert.notEqual(composed.normalize('NFC'), decomposed.normalize('NFC'));
        // Shown, the override's map names itself as it is in #command.
        await page.click('#maps tr[data-map$="gpj.exe.map"]');
        await page.waitForFunction(() => document.querySelector('#command').textContent.includes('gpj.exe.map') && !document.querySelector('[aria-busy="true"]'), { timeout: 10000 });
        const command = await page.$eval('#command', (element) => element.textContent);
        assert.ok(command.includes('bad\\u202Egpj.exe.map'), `#command: ${JSON.stringify(command)}`);
        assert.doesNotMatch(command, HIDDEN);
        // The exports and the link keep the name as it is.
        const copied = await catchClipboard(page);
        const text = await copied('#copy-all');
        assert.ok(text.includes('\nbad\u202Egpj.exe.map\t'), 'the copy does not hold the name as it is');
        const link = await copied('#copy-link');
        assert.equal(new URLSearchParams(new URL(link).hash.slice(1)).get('map'), 'bad\u202Egpj.exe.map');
    });

    // A folder's paths come with a backslash turned into a slash: a file picked alone keeps it.
    const backslash = join(work, 'back\\u202E.map');
    writeFileSync(backslash, mapFile({ sectors: [{ firstWall: 0, wallCount: 4, lotag: -1 }], walls: square(-1, -1) }));

    await check('a backslash that would begin an escape is shown as one itself', async (page) => {
        await pickMap(page, backslash);
        const command = await page.$eval('#command', (element) => element.textContent);
        assert.ok(command.includes("'back\\u005Cu202E.map'"), `#command: ${JSON.stringify(command)}`);
    });

    // --- One file, styled by its own style sheet alone.

    const html = readFileSync(options.page, 'utf8');
    const styles = [...html.matchAll(/<style>([^]*?)<\/style>/g)].map((match) => match[1]);
    const policy = html.match(/http-equiv="Content-Security-Policy"\s+content="([^"]*)"/)[1];
    const intruder = join(work, 'intruder.css');
    writeFileSync(intruder, 'body { background: rgb(255, 0, 0) !important; }\n');

    await check('the page is index.html alone, its one style sheet in it, which its policy\'s style-src names by its hash and nothing else', async (page) => {
        assert.deepEqual(readdirSync(dirname(options.page)), ['index.html'], 'the page\'s folder holds more than index.html');
        assert.doesNotMatch(html, /<link[^>]*stylesheet/i, 'the page links a style sheet');
        assert.equal(styles.length, 1, 'the page holds no style sheet of its own');
        const directive = policy.split(';').map((part) => part.trim().split(/\s+/)).find((words) => words[0] === 'style-src');
        const hash = `'sha256-${createHash('sha256').update(styles[0], 'utf8').digest('base64')}'`;
        assert.deepEqual(directive, ['style-src', hash]);
        const applied = await page.evaluate(() => ({
            sheets: [...document.styleSheets].map((sheet) => [sheet.ownerNode.localName, sheet.href]),
            maxWidth: getComputedStyle(document.body).maxWidth,
        }));
        assert.deepEqual(applied, { sheets: [['style', null]], maxWidth: '1440px' });
    });

    // Firefox does not hold a file: page's file: style sheets to its policy,
    // as it does not its file: scripts and images (README's security note
    // says so); each browser is held to what it enforces, so that a change
    // in either is seen.
    const intruders = [
        ['a style sheet from a file beside the maps', 'file', 'style-src-elem', { firefox: 'applies it' }],
        ['a style sheet from a data: address', 'data', 'style-src-elem', {}],
        ['a style element added by a script', 'element', 'style-src-elem', {}],
        ['a style attribute written into markup', 'attribute', 'style-src-attr', {}],
    ];
    for (const [title, kind, directive, gaps] of intruders) {
        const gap = gaps[ENGINE];
        // Chromium tells of the data: sheet as a request too, which the
        // harness aborts: the violation the check asks for is the policy's.
        const allowed = new RegExp(`${POLICY_MESSAGE.source}|Refused to (load|apply)${kind === 'data' ? '|^request for data:text/css,' : ''}`);
        await check(gap ? `the page's policy in ${ENGINE} does not refuse ${title}: ${ENGINE} ${gap}` : `the page's policy refuses ${title}`, async (page) => {
            await page.waitForFunction(() => document.querySelector('#version').textContent !== '');
            await page.evaluate((kind, href) => {
                window.violations = [];
                document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.effectiveDirective));
                const red = 'background: rgb(255, 0, 0) !important';
                if (kind === 'file' || kind === 'data') {
                    const link = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: kind === 'file' ? href : `data:text/css,${encodeURIComponent(`body { ${red} }`)}` });
                    // Loaded or refused, the link says so.
                    for (const type of ['load', 'error']) {
                        link.addEventListener(type, () => {
                            window.linked = type;
                        });
                    }
                    document.head.append(link);
                } else if (kind === 'element') {
                    document.head.append(Object.assign(document.createElement('style'), { textContent: `body { ${red} }` }));
                } else {
                    document.body.insertAdjacentHTML('beforeend', `<div id="intruder" style="${red}; position: fixed; inset: 0"></div>`);
                }
            }, kind, pathToFileURL(intruder).href);
            await page.waitForFunction(() => window.violations.length > 0 || window.linked === 'load', { timeout: 5000 }).catch(() => {});
            await frames(page);
            const { red, violations } = await page.evaluate(() => ({
                red: [document.body, document.querySelector('#intruder')].some((element) => element && getComputedStyle(element).backgroundColor === 'rgb(255, 0, 0)'),
                violations: window.violations,
            }));
            if (gap) {
                assert.deepEqual({ red, violations }, { red: true, violations: [] }, `${ENGINE} now refuses it: README's security note is to say so`);
            } else {
                assert.equal(red, false, 'the intruding style applies');
                assert.ok(violations.includes(directive), `violations: ${JSON.stringify(violations)}`);
            }
        }, { allowed });
    }

    await check('the page\'s own scripts style it through its policy: no violation through a mod, a phone\'s layout and print', async (page) => {
        await page.evaluate(() => {
            window.violations = [];
            document.addEventListener('securitypolicyviolation', (event) => window.violations.push(`${event.effectiveDirective} ${event.sample}`));
        });
        await modShown(page);
        await page.click('#maps tr[data-map$="e1m2.map"]');
        await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1 });
        await frames(page);
        await page.click('#show-plan');
        await page.emulateMediaType('print');
        await frames(page);
        await page.emulateMediaType(null);
        await frames(page);
        assert.deepEqual(await page.evaluate(() => window.violations), []);
    });
} finally {
    await close();
}
report();
