// A name that a file or a folder gave, as the page shows it: as it is,
// but never able to pass for another name. Characters that show nothing,
// or that move the text around them, are shown as escapes (`\u202E`):
// controls and line ends, bidirectional marks, embeddings, overrides and
// isolates, zero-width and the other default-ignorable characters,
// spaces other than the plain one, private-use, unassigned and lone
// surrogate code points. So `bad\u202Egpj.exe.map` reads as that, and not
// as a name ending in ".jpg".
//
// Two names may also differ only in how their letters are composed (é as
// one character or as e and a combining accent): such names look alike.
// A name not in the composed form (NFC) shows as escapes the characters
// that make it differ from that form: its combining marks, its conjoining
// Hangul letters and any character that composing changes. A name in that
// form shows them as they are, so the two are told apart.
//
// A backslash followed by a `u` is itself shown as `\u005C`, so that every
// `\u` shown begins an escape. Only what is shown changes: the exports, the
// address and the page's hooks keep the name as it is.

// Shown as an escape wherever it is.
const HIDDEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Co}\p{Cn}\p{Cs}\p{Default_Ignorable_Code_Point}]|(?! )\p{Zs}/u;
// Shown as an escape in a name not in the composed form.
const COMPOSING = /[\p{M}\u1100-\u11FF\uA960-\uA97F\uD7B0-\uD7FF]/u;
// A name of printable ASCII without a backslash shows as it is: most do.
const PLAIN = /^[\x20-\x5B\x5D-\x7E]*$/;

function escape(character) {
    const code = character.codePointAt(0);
    const hex = code.toString(16).toUpperCase();
    return code > 0xffff ? '\\u{' + hex + '}' : '\\u' + hex.padStart(4, '0');
}

function shown(name) {
    const text = String(name);
    if (PLAIN.test(text)) {
        return text;
    }
    const uncomposed = text.normalize('NFC') !== text;
    const characters = [...text];
    let out = '';
    for (let i = 0; i < characters.length; ++i) {
        const character = characters[i];
        const escaped =
            HIDDEN.test(character) ||
            (character === '\\' && characters[i + 1] === 'u') ||
            (uncomposed && (COMPOSING.test(character) || character.normalize('NFC') !== character));
        out += escaped ? escape(character) : character;
    }
    return out;
}

export { shown };
