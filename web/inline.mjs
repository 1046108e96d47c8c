// Builds the page that is shipped: index.html with each of its scripts
// and its style sheet written into it, and the content security policy
// naming each by its hash, so that the page runs exactly its own code and
// is styled by its own style sheet alone. (Opened from disk, a page cannot
// have the browser check an external file's hash, and allowing file: would
// admit any script or style sheet on the disk.)
//
//   node inline.mjs TEMPLATE OUTPUT DIR...
//
// Each <script src="NAME"></script> of TEMPLATE is replaced by the script
// NAME found in the first DIR that holds it, and each
// <link rel="stylesheet" href="NAME"> by that style sheet; PAGE_SCRIPTS in
// the policy by the scripts' hashes, PAGE_STYLES by the style sheets'.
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
for (const placeholder of ['PAGE_SCRIPTS', 'PAGE_STYLES']) {
    if (!page.includes(placeholder)) {
        fail(`${template} has no ${placeholder} in its policy`);
    }
}

// The file NAME, from the first folder that holds it.
const read = (name) => {
    const folder = folders.find((one) => existsSync(join(one, name)));
    if (!folder) {
        fail(`no ${name} in ${folders.join(', ')}`);
    }
    return readFileSync(join(folder, name), 'utf8');
};
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// Each written into an element `tag`, inside which nothing may close it or
// open a comment that the parser would honour.
const written = (tag, pattern, template) => {
    const hashes = [];
    page = page.replace(pattern, (_, name) => {
        const text = read(name);
        if (new RegExp(`</${tag}|<!--`, 'i').test(text)) {
            fail(`${name} holds a sequence that would end its ${tag} element`);
        }
        hashes.push(hash(text));
        return `<${tag}>${text}</${tag}>`;
    });
    if (!hashes.length) {
        fail(`${template} names no ${tag === 'script' ? 'script' : 'style sheet'}`);
    }
    return hashes.join(' ');
};
const styles = written('style', /<link rel="stylesheet" href="([^"]+)">/g, template);
const scripts = written('script', /<script src="([^"]+)"><\/script>/g, template);
writeFileSync(output, page.replace('PAGE_SCRIPTS', scripts).replace('PAGE_STYLES', styles));
