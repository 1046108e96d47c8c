// Text and pictures out of the page: onto the clipboard, or saved as a file.

// Resolves true once the text is on the clipboard, false where the browser refused.
function copy(text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
        return navigator.clipboard.writeText(text).then(
            () => true,
            () => copyByHand(text),
        );
    }
    return Promise.resolve(copyByHand(text));
}

// Where the clipboard's interface is refused, a selected text area is copied.
function copyByHand(text) {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.className = 'offscreen';
    document.body.append(area);
    area.select();
    const copied = document.execCommand('copy');
    area.remove();
    return copied;
}

// The most bytes of a file's name that the page gives a download: what
// every common file system keeps, with room for the browser's own
// suffixes while it downloads (a longer name is cancelled, unsaid).
const MOST_NAME_BYTES = 200;

// `base` + `suffix`, the base cut at a character's end so that the whole
// is at most MOST_NAME_BYTES in UTF-8.
function fileName(base, suffix) {
    const encoder = new TextEncoder();
    const room = MOST_NAME_BYTES - encoder.encode(suffix).length;
    let kept = '';
    let size = 0;
    for (const character of base) {
        const bytes = encoder.encode(character).length;
        if (size + bytes > room) {
            break;
        }
        kept += character;
        size += bytes;
    }
    return kept + suffix;
}

// `content`: a text, or a Blob such as a picture's.
function download(name, content, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([content], { type }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

export { copy, fileName, download };
