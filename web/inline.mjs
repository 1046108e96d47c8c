// Builds the page that is shipped: index.html with each of its scripts
// written into it, and the content security policy naming each by its
// hash, so that the page runs exactly its own code. (Opened from disk, a
// page cannot have the browser check an external script's hash, and
// allowing file: would admit any script on the disk.)
//
//   node inline.mjs TEMPLATE OUTPUT DIR...
//
// Each <script src="NAME"></script> of TEMPLATE is replaced by the script
// NAME found in the first DIR that holds it; PAGE_SCRIPTS in the policy by
// the scripts' hashes.
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [template, output, ...folders] = process.argv.slice(2);
if (!template || !output || !folders.length) {
    console.error('usage: node inline.mjs TEMPLATE OUTPUT DIR...');
    process.exit(2);
}

const fail = (message) => {
    console.error(`inline.mjs: ${message}`);
    process.exit(1);
};

let page = readFileSync(template, 'utf8');
if (!page.includes('PAGE_SCRIPTS')) {
    fail(`${template} has no PAGE_SCRIPTS in its policy`);
}
const hashes = [];
page = page.replace(/<script src="([^"]+)"><\/script>/g, (_, name) => {
    const folder = folders.find((one) => existsSync(join(one, name)));
    if (!folder) {
        fail(`no ${name} in ${folders.join(', ')}`);
    }
    const script = readFileSync(join(folder, name), 'utf8');
    // Inside a script element nothing may close it or open a comment the parser would honour.
    if (/<\/script|<!--/i.test(script)) {
        fail(`${name} holds a sequence that would end its script element`);
    }
    hashes.push(`'sha256-${createHash('sha256').update(script, 'utf8').digest('base64')}'`);
    return `<script>${script}</script>`;
});
if (!hashes.length) {
    fail(`${template} names no script`);
}
writeFileSync(output, page.replace('PAGE_SCRIPTS', hashes.join(' ')));
