// What the page says, in words: one table per outcome (how a load ended,
// what a search did), the numbers as the page writes them, and every text
// the page writes, built from them; index.html holds only what is never
// written again. Nothing here reads or writes the page.

import { LOADED } from './core.js';

// A tag is a signed 16-bit number: what an answer outside this can match is nothing.
const TAG_MIN = -32768;
const TAG_MAX = 32767;

// 2,048 and not 2048; toLocaleString would do it at a hundred times the cost.
function grouped(n) {
    return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

function countOf(n, noun, plural) {
    return grouped(n) + ' ' + (n === 1 ? noun : plural || noun + 's');
}

// The time of day as 21:05:09: the locale's formatter takes a first call of tens of milliseconds.
function clock(date) {
    return [date.getHours(), date.getMinutes(), date.getSeconds()].map((part) => String(part).padStart(2, '0')).join(':');
}

// A negative value with the unsigned form that an editor may show for the same 16 bits.
function tagText(value) {
    return value < 0 ? '−' + -value + ' (' + (value + 65536) + ')' : String(value);
}

// The header fields a bad file can fail in, by the binding's names.
const FIELDS = { none: '', version: 'version', 'sector-count': 'sector count', 'wall-count': 'wall count' };

// How a load that refused the map ended, by the binding's names: in full
// under the console, and short in the list of maps.
const REFUSALS = {
    'cannot-open': {
        full: () => 'The file could not be read: the browser gave nothing to read (a folder, or a file it cannot open).',
        short: () => 'cannot be read',
    },
    'too-short': {
        full: (load) => 'Bad File: the file ends inside its ' + FIELDS[load.field] + ', before the map is complete.',
        short: () => 'refused: ends too soon',
    },
    'bad-version': {
        full: (load) => 'Bad File: the map is version ' + load.found + '; only 7 is read.',
        short: (load) => 'refused: version ' + load.found,
    },
    'over-capacity': {
        full: (load) => 'Bad File: its ' + FIELDS[load.field] + ' is ' + grouped(load.found) + '; a map holds at most ' + grouped(load.capacity) + '.',
        short: (load) => 'refused: ' + FIELDS[load.field] + ' ' + grouped(load.found),
    },
};

// Every way the core says a load can end has its words, and every field
// its name: checked when the core starts, so that a new one is not
// shown as nothing.
function check(names) {
    for (const outcome of names.load_status) {
        if (outcome !== LOADED && !REFUSALS[outcome]) {
            throw new Error('the page has no words for a map refused as ' + outcome);
        }
    }
    for (const field of names.map_field) {
        if (!(field in FIELDS)) {
            throw new Error('the page has no name for the map field ' + field);
        }
    }
}

function refusal(load, form) {
    return REFUSALS[load.outcome][form](load);
}

// What a search did: listed sectors, listed none, compared a number no
// sector can carry, or read no number at all.
function searchOutcome(search) {
    if (!search.hasValue) {
        return 'no-number';
    }
    if (search.value < TAG_MIN || search.value > TAG_MAX) {
        return 'out-of-range';
    }
    return search.lines ? 'listed' : 'none';
}

// The signed value that the same 16 bits hold, for an answer given in a tag's unsigned form.
function signedForm(search) {
    return search.hasValue && search.value > TAG_MAX && search.value <= 2 * TAG_MAX + 1 ? search.value - 65536 : null;
}

// The words for a search; `own` is its own answer as typed, `mode` the
// run's; `counts` ({ sector, wall, sprite }), where given, the objects of
// each kind that carry its value: the console lists sectors, the page
// every kind.
function searchWords(search, own, mode, counts) {
    const name = search.field + ' search';
    const outcome = searchOutcome(search);
    const typed = own.trim();
    if (outcome === 'no-number') {
        return 'The ' + name + ' read no number' + (typed ? ' (“' + typed.slice(0, 20) + '” does not begin with one)' : '') +
            ', and none was read before it, so it searched nothing.';
    }
    let source = '';
    if (search.hasValue && !search.readNumber) {
        source = ' It read no number of its own, so it searched the earlier answer, ' + search.value + ', again, as the console does.';
    } else if (search.field === 'lotag' && mode === 'both' && !typed) {
        source = ' The lotag field is blank, so the console read on to the next line: the number is the hitag field’s.';
    }
    const carriers = counts ? 'no sector, wall or sprite' : 'no sector';
    if (outcome === 'out-of-range') {
        return 'The ' + name + ' compared ' + search.value + ', outside −32768 to 32767: ' + carriers + ' can carry it.' + source;
    }
    const others = counts && (counts.wall || counts.sprite) ? ': ' + kindsCarry(search.field, search.value, counts) : '';
    if (outcome === 'none') {
        return 'The ' + name + ' for ' + search.value + (others ? ' listed no sector' + others : ': ' + carriers + ' carries it') + '.' + source;
    }
    return 'The ' + name + ' for ' + search.value + ' listed ' + countOf(search.lines, 'sector') + others + '.' + source;
}

function suggestionWords(search, signed) {
    return ' A tag shown as ' + search.value + ' is held as ' + signed + ' in the file. ';
}

const KIND_NAMES = { 1: 'lotag search', 2: 'hitag search', 3: 'both searches' };

// The kinds of marks the plan draws, as its legend names them.
const PLAN_LEGEND = Object.freeze({
    'outer-wall': 'outer wall',
    'inner-wall': 'wall between two sectors',
    sector: 'sector found: its walls outlined, its search’s shape at its first wall',
    wall: 'wall that carries the value: a thick line (lotag solid, hitag dashed, both dotted)',
    sprite: 'sprite that carries the value: its search’s shape, filled',
});

// The plan's caption: its walls, the sectors found and whether any is ringed.
function planCaption(wallCount, found, ringed) {
    let words = 'Plan of ' + countOf(wallCount, 'wall') + '; ' + countOf(found, 'sector') + ' found';
    if (!found) {
        return words + '.';
    }
    if (ringed === found) {
        words += ', each ringed at its first wall';
    } else if (ringed) {
        words += ', ' + grouped(ringed) + ' of them ringed at their first wall, the others listed under the plan';
    } else {
        words += ', none with a wall in the plan: they are listed under it';
    }
    return words + ', their positions listed under Matches.';
}

function unplacedWords(sector, sectorFields, wallCount) {
    return 'Sector ' + sector + ': lotag ' + sectorFields.lotag + ', hitag ' + sectorFields.hitag + ', ' +
        countOf(sectorFields.wallCount, 'wall') + ' from wall ' + sectorFields.firstWall +
        ': none of them is in the plan, which has ' + (wallCount ? 'walls 0 to ' + (wallCount - 1) : 'no walls') + '.';
}

// A word as a POSIX shell reads it back unchanged.
function shellWord(word) {
    return /^[A-Za-z0-9_./+-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
}

const OPTIONS = { lotag: '-lotag', hitag: '-hitag', both: '-lotag -hitag' };

// The command line the run stands for, as pieces: text and names by
// turns (the names at odd places, to be shown isolated).
function commandPieces(name, mode, answers) {
    const pieces = ["The same as: printf '%s\\n' " + answers.map(shellWord).join(' ') + ' | tagfind ', shellWord(name), ' ' + OPTIONS[mode]];
    if (!name.includes('.')) {
        // The console tool would add ".map" to this name; the page reads the file that was picked.
        pieces.push(' (here the picked file itself; given this name, the console tool opens ', name + '.map', ')');
    }
    return pieces;
}

// The list of maps' total: how many of the maps searched have a sector
// found, and how many sectors that is.
function mapsTotal(maps, found, sectors, anyNumber, kinds) {
    if (!anyNumber) {
        return countOf(maps, 'map') + ' searched; no number read yet';
    }
    const others = kinds && (kinds.walls || kinds.sprites) ? ' (and ' + kindsCounted({ wall: kinds.walls, sprite: kinds.sprites }) + ')' : '';
    return grouped(found) + ' of ' + countOf(maps, 'map') + ', ' + countOf(sectors, 'sector') + others;
}

function reading(done, total) {
    return 'reading ' + grouped(done) + ' of ' + countOf(total, 'map');
}

// The searches as a change lists them: "lotag 12", "lotag 12, hitag 5".
function searchedFor(values) {
    return values
        .filter((search) => search && search.hasValue)
        .map((search) => search.field + ' ' + search.value)
        .join(', ');
}

// What reading the maps again found: `before` and `after` the sectors
// found in the map (null where it was refused, undefined where it was not there).
function change(kind, name, searched, before, after) {
    const found = (count) => (count === null ? 'refused' : countOf(count, 'sector'));
    if (kind === 'added') {
        return name + ': added' + (searched ? ', ' + searched + ', ' + found(after) : '');
    }
    if (kind === 'removed') {
        return name + ': removed';
    }
    if (!searched) {
        return name + ': changed';
    }
    const counts = before !== null && after !== null ? grouped(before) + ' → ' + countOf(after, 'sector') : found(before) + ' → ' + found(after);
    return name + ': ' + searched + ', ' + counts;
}

// The kinds of object, as the page names them, one and many.
const KIND_WORDS = { sector: ['sector', 'sectors'], wall: ['wall', 'walls'], sprite: ['sprite', 'sprites'] };

// An object by its kind and index: "wall 12".
function objectName(kind, index) {
    return KIND_WORDS[kind][0] + ' ' + index;
}

// "a", "a and b", "a, b and c".
function listed(parts) {
    return parts.length < 2 ? parts.join('') : parts.slice(0, -1).join(', ') + ' and ' + parts[parts.length - 1];
}

// How many objects of each kind carry a value ({ sector, wall, sprite }),
// the kinds none of carry it left out: "3 sectors, 1 wall and 2 sprites";
// '' where none does.
function kindsCounted(counts) {
    return listed(Object.keys(KIND_WORDS).filter((kind) => counts[kind]).map((kind) => countOf(counts[kind], ...KIND_WORDS[kind])));
}

// "3 sectors, 1 wall and 2 sprites carry lotag 5"; "1 wall carries hitag 2".
function kindsCarry(field, value, counts) {
    const total = Object.keys(KIND_WORDS).reduce((sum, kind) => sum + (counts[kind] || 0), 0);
    return kindsCounted(counts) + (total === 1 ? ' carries ' : ' carry ') + field + ' ' + value;
}

// How a map's sprite table was read, where it was not read whole or
// found absent or empty: the table cut inside its records, or a count
// above the most a map holds (`count` the count the file holds,
// `records` the whole records read); null for a table read as it is.
function spriteTable(table, count, records, form) {
    if (table === 'cut') {
        return form === 'short'
            ? 'sprites cut: ' + grouped(records) + ' of ' + grouped(count)
            : 'The sprite table is cut short: the file ends inside its records, and holds ' + grouped(records) + ' whole of the ' + countOf(count, 'sprite') + ' its count names; the page reads those.';
    }
    if (table === 'over-capacity') {
        return form === 'short'
            ? 'sprites over 4,096: ' + grouped(count)
            : 'The sprite table’s count is ' + grouped(count) + ', over the 4,096 a map holds: the page reads the first ' + countOf(records, 'sprite') + ' and nothing after them.';
    }
    return null;
}

// A group of the picked object's links: a value and how many objects of
// the map carry it.
function linkGroup(field, value, carriers) {
    return field + ' ' + value + ', which ' + countOf(carriers, 'object') + ' carry';
}

function moreInGroup(count) {
    return 'and ' + grouped(count) + ' more';
}

function moreGroups(count) {
    return 'and ' + countOf(count, 'more value') + ' that more objects carry, not listed';
}

// The picked object's links' heading.
function linksTitle(kind, index, groups) {
    const name = objectName(kind, index);
    const own = kind === 'sector' ? ', its walls and the sprites in it' : '';
    return groups ? name[0].toUpperCase() + name.slice(1) + own + ' share tags with' : name[0].toUpperCase() + name.slice(1) + own + ' share no tag with any other object';
}

// A sector linked to the picked one by a tag they share.
function link(sector, field, value) {
    return 'sector ' + sector + ' (' + field + ' ' + value + ')';
}

function moreLinks(count) {
    return 'and ' + countOf(count, 'link') + ' more, neither listed nor drawn';
}

// What the last copy did ({ what, rows, done }, or null for none yet).
function copied(copy) {
    if (!copy) {
        return '';
    }
    if (!copy.done) {
        return 'The browser did not allow copying.';
    }
    return copy.what === 'link' ? 'Copied a link to this search.' : 'Copied ' + countOf(copy.rows, 'row') + ' and the header.';
}

// When the maps were last read, or that they cannot be read again.
function lastRead(note, date) {
    if (note === 'chooser') {
        return 'These files came from the file chooser, which does not let a page read them again: pick them again to search them as they are now, and the page lists what changed since it read them.';
    }
    if (note === 'kept') {
        return 'The browser kept these files through the reload; they were read again as they are now.';
    }
    return date ? 'Last read at ' + clock(date) + '.' : '';
}

function mapsSummary(maps, skipped) {
    return countOf(maps, 'map') + (skipped ? '; ' + countOf(skipped, 'other file') + ' in the folder skipped, not named .map' : '') + '.';
}

// A map's row in the list before it is read.
const NOT_READ = '…';

function version(version) {
    return version ? 'version ' + version : '';
}

// What stopped the page, and what stopped it at its start.
function failure(message) {
    return 'Something went wrong in this page: ' + message;
}

function notStarted(message) {
    return 'tagfind could not start: ' + message;
}

const NO_PLAN = 'No plan: tagfind refused the map.';

function suggestion(field, signed) {
    return 'Search ' + field + ' ' + signed;
}

// The words of a lowest free value: of a field, or ('any') of both.
function freeWords(field, all) {
    return (field === 'any' ? 'Lowest value free in both fields' : 'Lowest free ' + field) + (all ? ' in every map' : '');
}

// A free value: a number, null where every one is taken, undefined where nothing is in scope.
function freeText(free) {
    return free === undefined ? '' : free === null ? 'none' : String(free);
}

function sortTitle(title) {
    return 'Sort by ' + title;
}

function saved(rows) {
    return 'Saved ' + countOf(rows, 'row') + ' and the header.';
}

// The maps that an export of every map could not read again: gone, or
// changed since they were read.
function staleMaps(paths) {
    if (!paths.length) {
        return '';
    }
    const named = paths.slice(0, 3).join(', ') + (paths.length > 3 ? ' and ' + grouped(paths.length - 3) + ' more' : '');
    return ' The rows of ' + named + ' are left out: ' + (paths.length === 1 ? 'that file is' : 'those files are') + ' gone or changed since they were read; read the files again.';
}

// What the tags in use list, and what choosing one does.
function tagsHint(allMaps, single) {
    if (single) {
        return allMaps
            ? 'The values that a single object of a map carries, map by map (links never cross maps): a link with one end, often a mistake.'
            : 'The values that a single object carries, sector, wall or sprite: a link with one end, often a mistake.';
    }
    return allMaps
        ? 'Every value that the sectors, walls and sprites of every map read carry, with how many of each and the maps; choose one to search every map for it.'
        : 'Every value that the sectors, walls and sprites carry, with how many of each; choose one to search for it.';
}

export {
    KIND_NAMES,
    PLAN_LEGEND,
    KIND_WORDS,
    objectName,
    kindsCounted,
    kindsCarry,
    spriteTable,
    linkGroup,
    moreInGroup,
    moreGroups,
    linksTitle,
    grouped,
    countOf,
    clock,
    tagText,
    check,
    refusal,
    searchOutcome,
    signedForm,
    searchWords,
    suggestionWords,
    planCaption,
    unplacedWords,
    commandPieces,
    mapsTotal,
    reading,
    searchedFor,
    change,
    link,
    moreLinks,
    copied,
    lastRead,
    mapsSummary,
    NOT_READ,
    version,
    failure,
    notStarted,
    NO_PLAN,
    suggestion,
    tagsHint,
    freeWords,
    saved,
    staleMaps,
    freeText,
    sortTitle,
};
