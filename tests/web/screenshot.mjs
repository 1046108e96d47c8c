// Pictures of the built page: the example map in a page of the given size and
// colour scheme, in one state, one PNG named after them
// (web-1280x800-light-search.png) in --dir, or the file --out.
//
//   node screenshot.mjs --page DIR/index.html --map examples/example.map
//       [--width 1280] [--height 800] [--scheme light|dark]
//       [--state before|search|refused|mod|all] [--whole] [--dir DIR | --out FILE.png]
//
// States: before a map; after the example search (lotag 1, then hitag 5),
// sector 1 chosen from the table of matches, with its links; after a
// refused map (a version-6 file); a small mod's folder, its switches and
// items too, searched for hitag 3, with the tags of every map; `all`
// writes each.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { frames, launch, openPage, pickMap, search } from './browser.mjs';
import { mapFile, writeMod } from './maps.mjs';

const { values: options } = parseArgs({
    options: {
        page: { type: 'string' },
        map: { type: 'string' },
        out: { type: 'string' },
        dir: { type: 'string', default: '.' },
        width: { type: 'string', default: '1280' },
        height: { type: 'string', default: '800' },
        scheme: { type: 'string', default: 'light' },
        state: { type: 'string', default: 'search' },
        // The whole page, tables included, rather than its first screen.
        whole: { type: 'boolean', default: false },
    },
});
const STATES = ['before', 'search', 'refused', 'mod'];
if (!options.page || !options.map || !['light', 'dark'].includes(options.scheme) || ![...STATES, 'all'].includes(options.state)) {
    console.error('usage: node screenshot.mjs --page INDEX_HTML --map EXAMPLE_MAP [--width W] [--height H] [--scheme light|dark] [--state before|search|refused|mod|all] [--dir DIR | --out PNG]');
    process.exit(2);
}
const width = Number(options.width);
const height = Number(options.height);
const work = mkdtempSync(join(tmpdir(), 'tagfind-web-shot-'));
const refused = join(work, 'old.map');
writeFileSync(refused, mapFile({ version: 6 }));
const mod = join(work, 'mymod');
writeMod(mod, 8, { kinds: true });

const session = await launch();
try {
    for (const state of options.state === 'all' ? STATES : [options.state]) {
        const { page, problems } = await openPage(session.browser, resolve(options.page), { width, height });
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: options.scheme }]);
        if (state === 'mod') {
            await search(page, 'hitag', { hitag: '3' });
            await (await page.$('#folder')).uploadFile(mod);
            await page.waitForFunction(() => document.querySelector('#maps').dataset.searched === 'all' && !document.querySelector('[aria-busy="true"]'));
            await page.select('#scope', 'all');
            await frames(page);
        } else if (state !== 'before') {
            await pickMap(page, resolve(options.map));
            await search(page, 'both', { lotag: '1', hitag: '5' });
            if (state === 'search') {
                // Sector 1 chosen from the table: its links, of every kind, listed by value.
                await page.click('#results tr[data-kind="sector"][data-index="1"]');
                await frames(page);
            }
        }
        if (state === 'refused') {
            await pickMap(page, refused);
        }
        // The answer field keeps the focus, as it would for someone typing, without its caret.
        await page.$eval('#hitag', (input) => {
            input.style.caretColor = 'transparent';
        });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        const path = options.out
            ? resolve(options.out)
            : join(resolve(options.dir), `web-${width}x${height}-${options.scheme}-${state}.png`);
        // The first screen, as it opens: what a person sees before scrolling.
        await page.screenshot({ path, fullPage: options.whole });
        console.log(path);
        if (problems.length) {
            throw new Error(problems.join('\n'));
        }
        await page.close();
    }
} finally {
    await session.close();
    rmSync(work, { recursive: true, force: true });
}
