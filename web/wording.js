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

// The words for a search; `own` is its own answer as typed, `mode` the run's.
function searchWords(search, own, mode) {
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
    if (outcome === 'out-of-range') {
        return 'The ' + name + ' compared ' + search.value + ', outside −32768 to 32767: no sector can carry it.' + source;
    }
    if (outcome === 'none') {
        return 'The ' + name + ' for ' + search.value + ': no sector carries it.' + source;
    }
    return 'The ' + name + ' for ' + search.value + ' listed ' + countOf(search.lines, 'sector') + '.' + source;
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
function mapsTotal(maps, found, sectors, anyNumber) {
    if (!anyNumber) {
        return countOf(maps, 'map') + ' searched; no number read yet';
    }
    return grouped(found) + ' of ' + countOf(maps, 'map') + ', ' + countOf(sectors, 'sector');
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

// The heading of the picked sector's links (`count` of them).
function linksTitle(sector, count) {
    if (sector === null) {
        return '';
    }
    return count ? 'Sector ' + sector + ' shares a tag with' : 'Sector ' + sector + ' shares its tags with no other sector';
}

// The tags in use of the shown map or, `all`, of every map.
function tagsHint(all) {
    return all
        ? 'Every value that the sectors of every map read carry, with their sectors and maps; choose one to search every map for it.'
        : 'Every value that the loaded sectors carry, with its sector count; choose one to search for it.';
}

function freeWords(field, all) {
    return 'Lowest free ' + field + (all ? ' in every map' : '');
}

// A free value: a number, null where every one is taken, undefined where nothing is in scope.
function freeText(free) {
    return free === undefined ? '' : free === null ? 'none' : String(free);
}

function sortTitle(title) {
    return 'Sort by ' + title;
}

export {
    KIND_NAMES,
    PLAN_LEGEND,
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
    linksTitle,
    tagsHint,
    freeWords,
    freeText,
    sortTitle,
};
