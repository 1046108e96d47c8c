// The one render: the whole page derived from the state, once per frame,
// each part writing only what changed. What it derives is kept between
// frames by what it was derived from (the shown map's run for its bytes
// and the answers, every map's answer for the maps read and the answers),
// so that a frame in which only the pointer moved runs nothing again.
//
// A map shown anew shows first what the first screen holds: the console,
// the words and the plan's points and rings; the rest (the report lines'
// spans, the plan's labels and the rings' stand-ins, the tables of matches
// and of tags) follows in a task of its own once that frame is painted,
// the results area marked busy until then.

import * as dom from './dom.js';
import * as wording from './wording.js';
import * as columns from './columns.js';
import * as results from './results.js';
import * as tags from './tags.js';
import * as store from './state.js';
import { VirtualTable } from './table.js';
import { Transcript } from './transcript.js';
import { Plan, marking } from './plan.js';


// The most links listed and drawn at once: a tag that every sector of a
// full map carries links each to a thousand others, more than anyone
// reads or can tell apart on the plan, at a node and a line each.
const MOST_LINKS = 16;

// While a mod's maps are read, the list of maps and the tags of every map
// are shown again at most this often: each frame in between goes to reading.
const READING_REFRESH_MS = 250;

// How long the rest of a map shown anew waits: the compositor draws the
// first frame's pixels a while after the page is done with it, during
// which the page could already run its next tasks. (A timer, not an
// animation frame: those stop in a hidden page.)
const BELOW_DELAY_MS = 80;

// One line of standard input per search that runs, as `printf 'LOTAG\nHITAG\n' | tagfind ...` gives them.
function answersOf(mode, answers) {
    const typed = [];
    if (mode !== 'hitag') {
        typed.push(answers.lotag);
    }
    if (mode !== 'lotag') {
        typed.push(answers.hitag);
    }
    return typed;
}

function inputOf(mode, answers) {
    return answersOf(mode, answers).map((answer) => answer + '\n').join('');
}

// The scope of the tags in use: every map only where there are several.
function scopeOf(state) {
    return state.maps.length > 1 ? state.scope : 'map';
}

function create(ui, events) {
    let core = null;
    const transcript = new Transcript(ui.report, { chose: events.choseLine });
    const plan = new Plan({ view: ui.planView, svg: ui.plan, points: ui.points, picked: ui.pickedPoints, links: ui.linkLines, legend: ui.planLegend }, events.plan);
    const resultsTable = new VirtualTable(ui.resultsBox, ui.results, {
        sorted: events.sorted,
        decorate: (element, row) => {
            dom.setAttr(element, 'data-search', row.search);
            dom.setAttr(element, 'data-sector', row.sector);
            dom.setClass(element, 'picked', row.sector === picked);
        },
    });
    resultsTable.setColumns(columns.RESULTS);
    const tagTables = {};
    for (const field of tags.FIELDS) {
        tagTables[field] = new VirtualTable(ui[field + 'sBox'], ui[field + 's'], {
            sorted: events.sortedTags,
            decorate: (element, row) => {
                dom.setAttr(element, 'data-field', row.field);
                dom.setAttr(element, 'data-value', row.value);
                dom.setAttr(element, 'data-count', row.count);
                dom.setAttr(element, 'data-maps', row.maps);
                dom.setProperty(element, 'tabIndex', 0);
            },
        });
        tagTables[field].setColumns(columns.tagColumns(field, false));
    }
    const mapsTable = new VirtualTable(ui.mapsBox, ui.maps, {
        sorted: events.sortedMaps,
        decorate: (element, row) => {
            dom.setAttr(element, 'data-map', row.name);
            dom.setAttr(element, 'data-index', row.index);
            dom.setAttr(element, 'data-matches', row.matches);
            dom.setAttr(element, 'data-sectors', row.sectors === null ? 0 : row.sectors);
            dom.setAttr(element, 'data-outcome', row.outcome);
            dom.setProperty(element, 'tabIndex', 0);
            dom.setClass(element, 'shown', row.index === shownIndex);
            dom.setAttr(element, 'aria-selected', row.index === shownIndex);
        },
    });
    mapsTable.setColumns(columns.mapColumns('lotag'));

    // The panes' row heights, read from the style sheet before a map needs them.
    setTimeout(() => {
        transcript.measure(true);
        for (const table of [resultsTable, mapsTable, tagTables.lotag, tagTables.hitag]) {
            table.measure(true);
        }
    }, 0);

    // What the last frame showed, so that the next derives only what changed.
    let shown = null;
    let picked = null;
    let shownIndex = -1;
    let areaShown = false;
    let runs = 0;
    let belowFor = null;
    let belowTimer = 0;
    let heldInput = null;
    let focusDone = 0;
    const memo = {};

    // Keeps `derive()`'s value while what it is derived from, `key` (a
    // list), stays the same.
    function kept(name, key, derive) {
        const held = memo[name];
        if (held && held.key.length === key.length && held.key.every((part, i) => part === key[i])) {
            return held.value;
        }
        const value = derive();
        memo[name] = { key, value };
        return value;
    }

    // The shown map's run for the answers, with what is derived from it.
    function deriveShown(state, input) {
        const entry = state.maps[state.shown];
        if (!core || !entry || !state.shownBytes) {
            return null;
        }
        const bytes = state.shownBytes.bytes;
        if (shown && shown.bytes === bytes && shown.entry.name === entry.name && shown.mode === state.mode && shown.input === input) {
            shown.entry = entry;
            return shown;
        }
        // The same bytes load the same way whatever the answers: a map
        // shown and loaded before keeps its tables, and only the lines are copied.
        const sameMap = shown && shown.bytes === bytes && shown.entry.name === entry.name && shown.run.status === 0;
        const run = core.run(entry.name, bytes, state.mode, input, sameMap ? 'lines' : 'all');
        let index = null;
        if (sameMap) {
            Object.assign(run, { sectorCount: shown.run.sectorCount, sectors: shown.run.sectors, wallCount: shown.run.wallCount, walls: shown.run.walls, spriteCount: shown.run.spriteCount, sprites: shown.run.sprites });
            index = shown.index;
        } else if (run.status === 0) {
            // The shown map's tags, from the very run shown.
            index = new tags.MapIndex(run.sectors, run.sectorCount, core.layout.sector);
        }
        const lines = results.linesOf(run, core);
        const found = new results.Found(run.sectorCount || 0, lines);
        const marked = run.status === 0 ? marking(found, run.sectors, core.layout.sector, run.wallCount) : null;
        ++runs;
        return { entry, bytes, mode: state.mode, input, run, index, lines, found, marked };
    }

    // The values that the core compares for the answers, by field: those
    // of the shown map's run where it loaded (the same for every map that
    // loads), or else of a run on a map of no sectors.
    function valuesOf(state, input) {
        return kept('values', [state.mode, input, core, shown], () => {
            const values = {};
            const loaded = shown && shown.run.status === 0 && shown.input === input && shown.mode === state.mode;
            for (const search of loaded ? shown.run.searches : core ? core.values(state.mode, input) : []) {
                if (search) {
                    values[search.field] = search;
                }
            }
            return values;
        });
    }

    // A map's row in the list: what its index answers for the values
    // compared, or why it was refused.
    function mapRow(entry, index, values) {
        const refused = entry.read && !entry.read.index;
        const answer = entry.read && entry.read.index ? entry.read.index.answer(values) : null;
        const row = { index, name: entry.name, matches: answer ? answer.lines : 0, sectors: null, outcome: refused ? entry.read.load.outcome : null, refusal: null };
        if (refused) {
            row.refusal = wording.refusal(entry.read.load, 'short');
        } else if (!entry.read) {
            row.refusal = '…';
        }
        for (const field of tags.FIELDS) {
            row[field] = answer && answer.found[field] ? answer.found[field].length : null;
        }
        if (answer && (answer.found.lotag || answer.found.hitag)) {
            row.sectors = answer.sectors;
        }
        return row;
    }

    // Every map's row for the values compared: each made once, as its
    // map is read, and again only when the values change.
    function mapRows(state, values) {
        if (!memo.rowsFor || memo.rowsFor.values !== values) {
            memo.rowsFor = { values, rows: new WeakMap() };
        }
        const made = memo.rowsFor.rows;
        return kept('map-rows', [state.maps, values], () =>
            state.maps.map((entry, index) => {
                let row = made.get(entry);
                if (!row) {
                    row = mapRow(entry, index, values);
                    made.set(entry, row);
                }
                return row;
            }),
        );
    }

    // The tags in use across every map read, added to as the maps are
    // read, and made anew when a map read before is no longer among them
    // (a new pick, or a folder read again).
    function inventoryOf(state) {
        let held = memo.inventory;
        if (held && held.mapsRead === state.mapsRead) {
            return held;
        }
        const reads = new Set();
        for (const entry of state.maps) {
            if (entry.read && entry.read.index) {
                reads.add(entry.read);
            }
        }
        if (!held || [...held.added].some((read) => !reads.has(read))) {
            held = memo.inventory = { inventory: new tags.Inventory(), added: new Set() };
        }
        held.mapsRead = state.mapsRead;
        for (const read of reads) {
            if (!held.added.has(read)) {
                held.added.add(read);
                held.inventory.add(read.index);
            }
        }
        return held;
    }

    function renderControls(state) {
        dom.setProperty(ui.mode, 'value', state.mode);
        for (const field of tags.FIELDS) {
            const hidden = state.mode !== 'both' && state.mode !== field;
            dom.setHidden(ui[field + 'Field'], hidden);
            dom.setHidden(ui[field], hidden);
            dom.setProperty(ui[field], 'value', state.answers[field]);
        }
        dom.setText(ui.version, state.version ? 'version ' + state.version : '');
        // On a narrow screen, once a map is shown, the controls fold to the search and its answers.
        const foldable = state.shown >= 0;
        dom.setHidden(ui.controlsToggle, !foldable);
        dom.setClass(ui.controls, 'folded', foldable && !state.controlsOpen);
        dom.setAttr(ui.controlsToggle, 'aria-expanded', !foldable || state.controlsOpen);
        dom.setProperty(ui.scope, 'value', scopeOf(state));
        dom.setHidden(ui.scopeField, state.maps.length < 2);
        const reading = state.reading;
        dom.setHidden(ui.readingLine, !reading);
        if (reading) {
            const words = wording.reading(reading.done, reading.total);
            dom.setProperty(ui.progress, 'max', Math.max(reading.total, 1));
            dom.setProperty(ui.progress, 'value', reading.done);
            dom.setAttr(ui.progress, 'aria-valuetext', words);
            dom.setText(ui.progressText, words);
        }
    }

    // What the run did, in words, with the hooks for automation: one
    // child per search that ran, or the reason a map was refused.
    function renderStatus(state, run) {
        if (state.failure) {
            dom.setAttr(ui.status, 'data-status', 'error');
            dom.setAttr(ui.status, 'data-outcome', null);
            dom.setChildren(ui.status, 'failure ' + state.failure, () => ['Something went wrong in this page: ' + state.failure]);
            return;
        }
        dom.setAttr(ui.status, 'data-status', run.status);
        dom.setAttr(ui.status, 'data-outcome', run.load.outcome);
        if (run.load.outcome !== 'loaded') {
            const words = wording.refusal(run.load, 'full');
            dom.setChildren(ui.status, 'refused ' + words, () => [dom.make('p', {}, [words])]);
            return;
        }
        const parts = run.searches.filter(Boolean).map((search) => {
            const own = state.answers[search.field];
            const signed = wording.signedForm(search);
            return { search, outcome: wording.searchOutcome(search), words: wording.searchWords(search, own, state.mode), signed };
        });
        dom.setChildren(ui.status, JSON.stringify(parts), () =>
            parts.map(({ search, outcome, words, signed }) => {
                const item = dom.make('p', {
                    'data-search': search.field,
                    'data-outcome': outcome,
                    'data-value': search.hasValue ? search.value : '',
                    'data-lines': search.lines,
                    'data-carried': search.hasValue && !search.readNumber ? 'true' : null,
                }, [words]);
                // A tag known by its unsigned form: the same 16 bits as a signed number.
                if (outcome === 'out-of-range' && signed !== null) {
                    const suggest = dom.make('button', { type: 'button', 'data-suggest': signed, 'data-field': search.field }, ['Search ' + search.field + ' ' + signed]);
                    item.append(wording.suggestionWords(search, signed), suggest);
                }
                return item;
            }),
        );
    }

    function renderCommand(state, name) {
        const pieces = wording.commandPieces(name, state.mode, answersOf(state.mode, state.answers));
        dom.setChildren(ui.command, JSON.stringify(pieces), () => pieces.map((piece, i) => (i % 2 ? dom.isolated(piece) : piece)));
    }

    // The other sectors of the shown map that carry the picked one's
    // lotag or hitag (where that is not 0), per field.
    function linksOf(sector) {
        if (sector === null || !shown.index) {
            return [];
        }
        const links = [];
        for (const field of tags.FIELDS) {
            const value = shown.index[field === 'lotag' ? 'lotags' : 'hitags'][sector];
            if (value !== 0) {
                for (const other of shown.index.fields[field].sectorsOf(value)) {
                    if (other !== sector) {
                        links.push({ sector: other, field, value });
                    }
                }
            }
        }
        return links;
    }

    function renderPlan(state, held, links) {
        const { run, found, marked } = shown;
        if (run.status !== 0) {
            plan.clear();
            dom.setHidden(ui.planView, true);
            dom.setChildren(ui.caption, 'refused', () => ['No plan: tagfind refused the map.']);
            dom.setChildren(ui.unplaced, '', () => []);
            return;
        }
        dom.setHidden(ui.planView, false);
        // One line to each linked sector listed, whichever tags it shares.
        const linked = [...new Set(links.slice(0, MOST_LINKS).map((link) => link.sector))];
        plan.render({ run, found, marked, view: state.view, box: state.box, picked, linked, held, layout: core.layout });
        const words = wording.planCaption(run.wallCount, found.size, marked.placed.length);
        // The colours' key, for the searches that found something.
        dom.setChildren(ui.caption, words + found.kinds.join(), () => {
            const parts = [words];
            for (const bits of found.kinds) {
                parts.push(' ', dom.make('span', { class: 'key ' + results.KINDS[bits] }, [wording.KIND_NAMES[bits]]));
            }
            return parts;
        });
        dom.setChildren(ui.unplaced, marked.unplaced.join() + ' ' + run.wallCount, () => {
            memo.unplaced = new Map();
            return marked.unplaced.map((sector) => {
                const item = dom.make('li', { class: 'match ' + results.KINDS[found.get(sector)], 'data-sector': sector }, [
                    wording.unplacedWords(sector, results.sectorOf(run, core, sector), run.wallCount),
                ]);
                memo.unplaced.set(sector, item);
                return item;
            });
        });
        for (const [sector, item] of memo.unplaced) {
            dom.setClass(item, 'picked', sector === picked);
        }
        dom.setProperty(ui.zoomMatches, 'disabled', marked.placed.length === 0);
    }

    function renderLinks(links) {
        dom.setHidden(ui.linksArea, picked === null);
        const listed = links.slice(0, MOST_LINKS);
        dom.setChildren(ui.links, picked + ':' + links.length + ':' + listed.map((link) => link.field + link.sector).join(), () => {
            const items = listed.map((link) => dom.make('li', { 'data-sector': link.sector, 'data-field': link.field }, [wording.link(link.sector, link.field, link.value)]));
            if (links.length > listed.length) {
                items.push(dom.make('li', { class: 'more' }, [wording.moreLinks(links.length - listed.length)]));
            }
            return items;
        });
        dom.setText(ui.linksTitle, picked === null ? '' : links.length ? 'Sector ' + picked + ' shares a tag with' : 'Sector ' + picked + ' shares its tags with no other sector');
    }

    // The tags in use, of the shown map or of every map, and the lowest
    // free value per field.
    function renderTags(state, loaded) {
        const scope = scopeOf(state);
        const all = scope === 'all';
        const inventory = all ? inventoryOf(state) : null;
        const index = loaded ? shown.index : null;
        dom.setHidden(ui.tags, !all && !loaded);
        dom.setClass(ui.tags, 'every-map', all);
        dom.setProperty(ui.tagsSingle, 'checked', state.tagsSingle);
        dom.setText(ui.tagsHint, all ? 'Every value that the sectors of every map read carry, with their sectors and maps; choose one to search every map for it.' : 'Every value that the loaded sectors carry, with its sector count; choose one to search for it.');
        for (const field of tags.FIELDS) {
            const table = tagTables[field];
            table.setColumns(columns.tagColumns(field, all));
            const source = all ? inventory.inventory : index;
            const rows = kept('tags-' + field, [scope, all ? state.mapsRead : index, state.tagSort, state.tagsSingle], () => {
                let list = [];
                if (all) {
                    list = inventory.inventory.inUse(field);
                } else if (index) {
                    list = index.fields[field].inUse().map(([value, count]) => ({ field, value, count }));
                }
                if (state.tagsSingle) {
                    list = list.filter((row) => row.count === 1);
                }
                return columns.sortRows(list, table.columns, state.tagSort);
            });
            if (table.rows !== rows) {
                table.measure(true);
                table.show(rows, state.tagSort);
            }
            const free = !source ? null : all ? source.free(field) : source.fields[field].free();
            const name = field === 'lotag' ? 'Lotag' : 'Hitag';
            const element = ui['free' + name];
            dom.setText(ui['free' + name + 'Words'], 'Lowest free ' + field + (all ? ' in every map' : ''));
            dom.setText(element, source ? (free === null ? 'none' : free) : '');
            dom.setAttr(element, 'data-value', source && free !== null ? free : null);
        }
    }

    // The table of matches and the tags in use: below the first screen.
    function renderBelow(state, unlaid, everyMap) {
        const { run, lines } = shown;
        const loaded = run.status === 0;
        dom.setHidden(ui.matches, false);
        if (unlaid) {
            resultsTable.measure(true);
        }
        const rows = kept('results', [lines, state.sort], () => (loaded ? columns.sortRows(lines.slice(), columns.RESULTS, state.sort) : []));
        if (resultsTable.rows !== rows) {
            memo.tablePicked = picked;
            resultsTable.show(rows, state.sort);
        } else if (memo.tablePicked !== picked) {
            memo.tablePicked = picked;
            resultsTable.redecorate();
        }
        if (everyMap || scopeOf(state) === 'map') {
            renderTags(state, loaded);
        }
    }

    // The maps as a results table: each map's sectors found per search,
    // in the order chosen, and their total.
    function renderMaps(state, input) {
        const several = state.maps.length > 1;
        dom.setHidden(ui.mapsArea, !(several || state.skipped));
        if (ui.mapsArea.hidden) {
            return;
        }
        dom.setText(ui.mapsSummary, wording.countOf(state.maps.length, 'map') + (state.skipped ? '; ' + wording.countOf(state.skipped, 'other file') + ' in the folder skipped, not named .map' : '') + '.');
        const read = state.maps.filter((entry) => entry.read).length;
        dom.setAttr(ui.maps, 'data-searched', read === state.maps.length ? 'all' : read);
        const values = valuesOf(state, input);
        const all = mapRows(state, values);
        dom.setProperty(ui.mapsOnlyFound, 'checked', state.mapsOnlyFound);
        const mapColumns = columns.mapColumns(state.mode);
        mapsTable.setColumns(mapColumns);
        const rows = kept('map-order', [all, state.mode, state.mapsSort, state.mapsOnlyFound], () =>
            columns.sortRows(state.mapsOnlyFound ? all.filter((row) => row.sectors) : all.slice(), mapColumns, state.mapsSort),
        );
        if (mapsTable.rows !== rows || memo.mapsShown !== state.shown) {
            memo.mapsShown = state.shown;
            mapsTable.show(rows, state.mapsSort);
        }
        const searched = all.filter((row) => !row.refusal);
        const withSectors = searched.filter((row) => row.sectors);
        const sectors = withSectors.reduce((sum, row) => sum + row.sectors, 0);
        const anyNumber = Object.values(values).some((search) => search.hasValue);
        dom.setText(ui.mapsTotal, wording.mapsTotal(searched.length, withSectors.length, sectors, anyNumber));
        dom.setAttr(ui.mapsTotal, 'data-maps', searched.length);
        dom.setAttr(ui.mapsTotal, 'data-found', withSectors.length);
        dom.setAttr(ui.mapsTotal, 'data-sectors', sectors);
        dom.setProperty(ui.copyAll, 'disabled', read === 0);
        dom.setProperty(ui.csvAll, 'disabled', read === 0);
    }

    // What reading the maps again changed, with each changed map's
    // sectors found before and after for the answers.
    function renderChanges(state, input) {
        const values = valuesOf(state, input);
        const searched = wording.searchedFor(Object.values(values));
        const found = (read) => (!read || !read.index ? null : read.index.answer(values).sectors);
        dom.setHidden(ui.changes, state.changes.length === 0);
        dom.setChildren(ui.changes, state.changes.length ? JSON.stringify([state.changes.map((one) => one.name + one.change), state.mapsRead, searched, state.mode, input]) : '', () =>
            state.changes.map((one) =>
                dom.make('li', { 'data-map': one.name, 'data-change': one.change }, [wording.change(one.change, one.name, searched, found(one.before), found(one.after))]),
            ),
        );
    }

    function render(state) {
        const input = inputOf(state.mode, state.answers);
        // What every map gives: shown in every frame but while the maps are
        // read, when it is shown again every READING_REFRESH_MS (and once they all are).
        const now = performance.now();
        const everyMap = state.reading === null || !memo.everyMapAt || now - memo.everyMapAt >= READING_REFRESH_MS;
        if (everyMap) {
            memo.everyMapAt = state.reading === null ? 0 : now;
        }
        const next = deriveShown(state, input);
        const newRun = next !== shown;
        const newMap = next && (!shown || next.bytes !== shown.bytes || next.entry.name !== shown.entry.name);
        const firstShow = Boolean(next || state.failure) && !areaShown;
        // Every geometry the frame needs, read before anything changes,
        // so that the page lays itself out once, when the frame is
        // painted. A pane just shown has not been laid out: it starts at its top.
        if (next) {
            transcript.measure(firstShow);
            resultsTable.measure(firstShow || belowFor !== next.bytes);
        }
        shown = next;
        shownIndex = state.shown;
        renderControls(state);
        if (everyMap) {
            renderMaps(state, input);
        }
        renderChanges(state, input);
        dom.setText(ui.lastRead, state.readNote || (state.lastRead ? 'Last read at ' + wording.clock(state.lastRead) + '.' : ''));
        areaShown = Boolean(shown || state.failure);
        dom.setHidden(ui.empty, areaShown || state.reading !== null);
        dom.setHidden(ui.area, !areaShown);
        dom.setAttr(ui.area, 'data-view', state.pane);
        dom.setAttr(ui.showReport, 'aria-pressed', state.pane === 'report');
        dom.setAttr(ui.showPlan, 'aria-pressed', state.pane === 'plan');
        dom.setText(ui.copied, state.copied);
        if (!shown) {
            if (state.failure) {
                renderStatus(state, null);
            }
            return;
        }
        const { run, found, lines } = shown;
        // The sector pointed at, or else the chosen one: picked out everywhere it is shown.
        const pointed = found.has(state.pointed) ? state.pointed : null;
        const chosen = found.has(state.chosen) ? state.chosen : null;
        picked = pointed !== null ? pointed : chosen;
        const line = chosen === null ? -1 : lines[state.line] && lines[state.line].sector === chosen ? state.line : results.firstLineOf(lines, chosen);
        const links = linksOf(picked);

        // A map shown anew holds back what lies below the first screen
        // until its first frame is painted; a change of the answers meanwhile shows it at once.
        if (newMap) {
            clearTimeout(belowTimer);
            heldInput = input;
            belowFor = null;
            const bytes = shown.bytes;
            belowTimer = setTimeout(() => {
                belowFor = bytes;
                store.schedule();
            }, BELOW_DELAY_MS);
        } else if (belowFor !== shown.bytes && input !== heldInput) {
            clearTimeout(belowTimer);
            belowFor = shown.bytes;
        }
        const held = belowFor !== shown.bytes;
        const unlaidBelow = ui.matches.hidden;

        renderStatus(state, run);
        renderCommand(state, shown.entry.name);
        transcript.holdSpans(held);
        if (newRun) {
            transcript.show(run, lines, line);
            dom.setAttr(ui.report, 'data-runs', runs);
        }
        transcript.choose(line, state.focus !== focusDone);
        focusDone = state.focus;
        transcript.markPicked(picked);
        // A refused map has no plan to zoom and no lines to point at or list.
        dom.setClass(ui.area, 'refused', run.status !== 0);
        dom.setClass(ui.area, 'no-lines', run.lineCount === 0);
        renderPlan(state, held, links);
        renderLinks(links);
        if (held) {
            dom.setHidden(ui.matches, true);
            dom.setHidden(ui.tags, true);
            dom.setAttr(ui.area, 'aria-busy', 'true');
        } else {
            renderBelow(state, unlaidBelow, everyMap);
            dom.setAttr(ui.area, 'aria-busy', null);
        }
    }

    return {
        render,
        setCore(made) {
            core = made;
        },
        // What the last frame showed: the shown map's run and what was
        // derived from it, for handlers that act on what is on screen.
        shown: () => shown,
        // The values the core compares for the state's answers.
        values: (state) => valuesOf(state, inputOf(state.mode, state.answers)),
        plan,
        transcript,
    };
}

export { create, answersOf, inputOf };
