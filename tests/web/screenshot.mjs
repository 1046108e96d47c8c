// Writes README's picture of the page: the example search in the built page.
//
//   node screenshot.mjs --page DIR/index.html --map examples/example.map --out doc/web-page.png
import { resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { launch, openPage, screenshotExample } from './browser.mjs';

const { values: options } = parseArgs({
    options: { page: { type: 'string' }, map: { type: 'string' }, out: { type: 'string' }, width: { type: 'string', default: '1000' } },
});
if (!options.page || !options.map || !options.out) {
    console.error('usage: node screenshot.mjs --page INDEX_HTML --map EXAMPLE_MAP --out PNG [--width PIXELS]');
    process.exit(2);
}

const session = await launch();
try {
    const { page, problems } = await openPage(session.browser, resolve(options.page));
    await screenshotExample(page, resolve(options.map), resolve(options.out), Number(options.width));
    if (problems.length) {
        throw new Error(problems.join('\n'));
    }
} finally {
    await session.close();
}
