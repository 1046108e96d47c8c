// The view: the whole page rendered from the state and the model derived
// from it (shown.js, mod.js, in-use.js), once per frame, each part writing
// only what changed. It reads nothing back from the page and keeps no
// state of its own beyond what it last wrote; what the user does to its
// components goes out as messages (update.js).
//
// A map shown anew shows first what the first screen holds: the console,
// the words and the plan's points and rings; the rest (the report lines'
// spans, the plan's labels and the rings' stand-ins, the tables of matches
// and of tags) follows once the state releases it, a moment later, the
// results area marked busy until then.

import * as dom from './dom.js';
import * as asking from './asked.js';
import * as changing from './changes.js';
import * as filter from './filter.js';
import * as labels from './labels.js';
import { memo } from './memo.js';
import { loaded } from './core.js';
import * as wording from './wording.js';
import * as names from './names.js';
import * as columns from './columns.js';
import * as results from './results.js';
import * as objects from './objects.js';
import * as shownModel from './shown.js';
import * as mod from './mod.js';
import * as inUse from './in-use.js';
import { VirtualTable } from './table.js';
import { Transcript } from './transcript.js';
import { Plan } from './plan.js';

// `send(message)` sends what the user does; `schedule()` asks for the next
// frame (a pane scrolled); `renderNow()` renders at once (a size observed,
// in the frame whose layout observed it).
function create(ui, { send, schedule, renderNow }) {
    const transcript = new Transcript(ui.report, {
        chose: (line) => send({ type: 'chose-line', line }),
        walked: (from, by) => send({ type: 'walked', from, by }),
        pointed: (sector) => send({ type: 'pointed', sector }),
        scrolled: schedule,
    });
    // A wall's or a sprite's mark picks nothing yet: only a ring's or a label's sector is sent.
    const plan = new Plan({ view: ui.planView, svg: ui.plan, points: ui.points, picked: ui.pickedPoints, links: ui.linkLines, legend: ui.planLegend }, {
        box: (width, height) => {
            send({ type: 'resized', width, height, ratio: window.devicePixelRatio || 1 });
            renderNow();
        },
        zoom: (factor, x, y) => send({ type: 'zoomed', factor, x, y }),
        pan: (dx, dy) => send({ type: 'panned', dx, dy }),
        fit: () => send({ type: 'fitted' }),
        // A mark is a sector's number, or a target of any kind ({ kind, index }).
        pointed: (mark) => send(typeof mark === 'object' && mark !== null ? { type: 'pointed', object: mark } : { type: 'pointed', sector: mark }),
        clicked: (mark) => send(typeof mark === 'object' && mark !== null ? { type: 'clicked', target: mark } : { type: 'clicked', sector: mark }),
        // A new colour scheme: the next frame draws the plan in its colours.
        restyled: schedule,
    });
    const sortedBy = (key) => (column) => send({ type: 'sorted', key, column });

    // What the last frame wrote, so that the next writes only what changed.
    const last = { shown: null, picked: null, shownIndex: -1, areaShown: false, focus: 0, laid: null, belowHidden: true, mapsShown: -1, mode: 'lotag', allMaps: false, values: {}, tagValues: null };

    const objectOf = (row) => (row ? { kind: row.kind, index: row.index } : null);
    const isPicked = (kind, index) => last.picked !== null && last.picked.kind === kind && last.picked.index === index;
    const resultsTable = new VirtualTable(ui.resultsBox, ui.results, {
        sorted: sortedBy('sort'),
        pointed: (row) => send({ type: 'pointed', object: objectOf(row) }),
        chose: (row) => send({ type: 'chose-object', object: objectOf(row) }),
        scrolled: schedule,
        key: (row) => row.search + ' ' + row.kind + ' ' + row.index,
        label: labels.resultRow,
        selected: (row) => isPicked(row.kind, row.index),
        decorate: (element, row) => {
            dom.setAttr(element, 'data-search', row.search);
            dom.setAttr(element, 'data-kind', row.kind);
            dom.setAttr(element, 'data-index', row.index);
            dom.setAttr(element, 'data-sector', row.sector);
            dom.setClass(element, 'picked', isPicked(row.kind, row.index));
        },
    });
    resultsTable.setColumns(columns.RESULTS);
    const tagTables = {};
    for (const field of results.FIELDS) {
        tagTables[field] = new VirtualTable(ui[field + 'sBox'], ui[field + 's'], {
            sorted: sortedBy('tagSort'),
            chose: (row) => send({ type: 'searched', field: row.field, value: row.value }),
            scrolled: schedule,
            key: (row) => row.value,
            label: (row) => labels.tagRow(row, last.allMaps),
            // The value searched for.
            selected: (row) => Boolean(last.values[row.field] && last.values[row.field].hasValue && last.values[row.field].value === row.value),
            decorate: (element, row) => {
                dom.setAttr(element, 'data-field', row.field);
                dom.setAttr(element, 'data-value', row.value);
                dom.setAttr(element, 'data-count', row.count);
                dom.setAttr(element, 'data-walls', row.walls);
                dom.setAttr(element, 'data-sprites', row.sprites);
                dom.setAttr(element, 'data-maps', row.maps);
                // A value one object carries: that object, and its map in the all-maps scope.
                dom.setAttr(element, 'data-kind', row.kind);
                dom.setAttr(element, 'data-index', row.index);
                dom.setAttr(element, 'data-map', row.map);
            },
        });
        tagTables[field].setColumns(columns.tagColumns(field, false));
    }
    const mapsTable = new VirtualTable(ui.mapsBox, ui.maps, {
        sorted: sortedBy('mapsSort'),
        chose: (row) => send({ type: 'chose-map', index: row.index }),
        scrolled: schedule,
        key: (row) => row.name,
        label: (row) => labels.mapRow(Object.assign({}, row, { name: names.shown(row.name) }), last.mode),
        selected: (row) => row.index === last.shownIndex,
        decorate: (element, row) => {
            dom.setAttr(element, 'data-map', row.name);
            dom.setAttr(element, 'data-matches', row.matches);
            dom.setAttr(element, 'data-sectors', row.sectors === null ? 0 : row.sectors);
            dom.setAttr(element, 'data-walls', row.walls === null ? 0 : row.walls);
            dom.setAttr(element, 'data-sprites', row.sprites === null ? 0 : row.sprites);
            dom.setAttr(element, 'data-outcome', row.outcome);
            dom.setAttr(element, 'data-sprite-table', row.spriteTable);
            dom.setClass(element, 'shown', row.index === last.shownIndex);
        },
    });
    mapsTable.setColumns(columns.mapColumns('lotag'));

    // A suggestion's button stands for the search it asks for.
    const suggestionOf = new WeakMap();
    ui.status.addEventListener('click', (event) => {
        const button = dom.closest(event, 'button', ui.status);
        if (button && suggestionOf.has(button)) {
            send(Object.assign({ type: 'searched' }, suggestionOf.get(button)));
        }
    });

    // A changed sector's button stands for what it chooses.
    const changeOf = new WeakMap();
    ui.changes.addEventListener('click', (event) => {
        const button = dom.closest(event, 'button', ui.changes);
        if (button && changeOf.has(button)) {
            send(Object.assign({ type: 'chose-change' }, changeOf.get(button)));
        }
    });

    // The panes' row heights, read from the style sheet before a map needs them.
    setTimeout(() => {
        transcript.measure(true);
        for (const table of [resultsTable, mapsTable, tagTables.lotag, tagTables.hitag]) {
            table.measure(true);
        }
    }, 0);

    function renderControls(state) {
        dom.setProperty(ui.mode, 'value', state.mode);
        for (const field of results.FIELDS) {
            const hidden = state.mode !== 'both' && state.mode !== field;
            dom.setHidden(ui[field + 'Field'], hidden);
            dom.setHidden(ui[field], hidden);
            dom.setProperty(ui[field], 'value', state.answers[field]);
        }
        dom.setText(ui.version, wording.version(state.version));
        // On a narrow screen, once a map is shown, the controls fold to the search and its answers.
        const foldable = state.shown >= 0;
        dom.setHidden(ui.controlsToggle, !foldable);
        dom.setClass(ui.controls, 'folded', foldable && !state.controlsOpen);
        dom.setAttr(ui.controlsToggle, 'aria-expanded', !foldable || state.controlsOpen);
        dom.setProperty(ui.scope, 'value', inUse.scopeOf(state));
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
    // child per search that ran, with the walls and sprites that carry its
    // value, and one where the sprite table was read in part; or the
    // reason a map was refused.
    function renderStatus(state, run, rows) {
        if (state.failure) {
            dom.setAttr(ui.status, 'data-status', 'error');
            dom.setAttr(ui.status, 'data-outcome', null);
            dom.setChildren(ui.status, 'failure ' + state.failure, () => [wording.failure(state.failure)]);
            return;
        }
        dom.setAttr(ui.status, 'data-status', run.status);
        dom.setAttr(ui.status, 'data-outcome', run.load.outcome);
        if (!loaded(run)) {
            const words = wording.refusal(run.load, 'full');
            dom.setChildren(ui.status, 'refused ' + words, () => [dom.make('p', {}, [words])]);
            return;
        }
        const parts = run.searches.filter(Boolean).map((search) => {
            const own = state.answers[search.field];
            const signed = wording.signedForm(search);
            const counts = Object.assign(rows.counts(search.field), { sector: search.lines });
            return { search, outcome: wording.searchOutcome(search), words: wording.searchWords(search, own, state.mode, counts), signed, counts };
        });
        const sprites = run.spriteRead;
        const spriteWords = sprites ? wording.spriteTable(sprites.table, sprites.count, sprites.records, 'full') : null;
        dom.setChildren(ui.status, JSON.stringify([parts, spriteWords]), () => {
            const items = parts.map(({ search, outcome, words, signed, counts }) => {
                const item = dom.make('p', {
                    'data-search': search.field,
                    'data-outcome': outcome,
                    'data-value': search.hasValue ? search.value : '',
                    'data-lines': search.lines,
                    'data-walls': counts.wall,
                    'data-sprites': counts.sprite,
                    'data-carried': search.hasValue && !search.readNumber ? 'true' : null,
                }, [words]);
                // A tag known by its unsigned form: the same 16 bits as a signed number.
                if (outcome === 'out-of-range' && signed !== null) {
                    const suggest = dom.make('button', { type: 'button', 'data-suggest': signed, 'data-field': search.field }, [wording.suggestion(search.field, signed)]);
                    suggestionOf.set(suggest, { field: search.field, value: signed });
                    item.append(wording.suggestionWords(search, signed), suggest);
                }
                return item;
            });
            if (spriteWords) {
                items.push(dom.make('p', { 'data-sprite-table': sprites.table }, [spriteWords]));
            }
            return items;
        });
    }

    function renderCommand(state, name) {
        const pieces = wording.commandPieces(name, state.mode, shownModel.answersOf(state.mode, state.answers));
        dom.setChildren(ui.command, JSON.stringify(pieces), () => pieces.map((piece, i) => (i % 2 ? dom.isolated(names.shown(piece)) : piece)));
    }

    // The sectors listed without a wall in the plan, by their elements.
    let unplaced = new Map();

    function renderPlan(state, shown, picked, held, links) {
        const { run, found, marked } = shown;
        if (!loaded(run)) {
            plan.clear();
            dom.setHidden(ui.planView, true);
            dom.setChildren(ui.caption, 'refused', () => [wording.NO_PLAN]);
            dom.setChildren(ui.unplaced, '', () => []);
            return;
        }
        dom.setHidden(ui.planView, false);
        // One line to each linked sector listed, whichever tags it shares.
        const linked = shownModel.linkedSectors(links);
        plan.render({
            run,
            found,
            marked,
            view: state.view,
            box: state.box,
            picked: shownModel.sectorPicked(picked),
            linked,
            held,
            layout: state.core.layout,
            matchedWalls: shownModel.wallMarks(shown),
            matchedSprites: shownModel.spriteMarks(shown),
            pickedObject: picked && picked.kind !== 'sector' ? picked : null,
        });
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
            unplaced = new Map();
            return marked.unplaced.map((sector) => {
                const item = dom.make('li', { class: 'match ' + results.KINDS[found.get(sector)], 'data-sector': sector }, [
                    wording.unplacedWords(sector, results.sectorOf(run, state.core, sector), run.wallCount),
                ]);
                unplaced.set(sector, item);
                return item;
            });
        });
        for (const [sector, item] of unplaced) {
            dom.setClass(item, 'picked', isPicked('sector', sector));
        }
        dom.setProperty(ui.zoomMatches, 'disabled', marked.placed.length === 0);
    }

    // The picked object's links, by value, the values fewest objects carry
    // first, each named with how many carry it; each entry picks its object.
    const linkOf = new WeakMap();
    ui.links.addEventListener('click', (event) => {
        const item = dom.closest(event, 'li', ui.links);
        if (item && linkOf.has(item)) {
            send({ type: 'chose-object', object: linkOf.get(item) });
        }
    });

    function renderLinks(picked, links) {
        dom.setHidden(ui.linksArea, picked === null);
        const key = picked === null ? '' : JSON.stringify([picked, links.more, links.groups.map((group) => [group.field, group.value, group.carriers, group.objects, group.more])]);
        dom.setChildren(ui.links, key, () => {
            const parts = [];
            for (const group of links.groups) {
                parts.push(dom.make('p', { class: 'link-group', 'data-field': group.field, 'data-value': group.value }, [wording.linkGroup(group.field, group.value, group.carriers)]));
                const items = group.objects.map((one) => {
                    const own = one.own ? (one.kind === 'wall' ? 'its wall' : 'standing in it') : null;
                    const item = dom.make('li', {
                        'data-kind': one.kind,
                        'data-index': one.index,
                        'data-field': group.field,
                        'data-value': group.value,
                        'data-sector': one.kind === 'sector' ? one.index : null,
                        'data-via': own ? 'true' : null,
                    }, [dom.make('button', { type: 'button' }, [wording.objectName(one.kind, one.index) + (own ? ', ' + own : '')])]);
                    linkOf.set(item, { kind: one.kind, index: one.index });
                    return item;
                });
                if (group.more) {
                    items.push(dom.make('li', { class: 'more' }, [wording.moreInGroup(group.more)]));
                }
                parts.push(dom.make('ul', {}, items));
            }
            if (links.more) {
                parts.push(dom.make('p', { class: 'more' }, [wording.moreGroups(links.more)]));
            }
            return parts;
        });
        dom.setText(ui.linksTitle, picked === null ? '' : wording.linksTitle(picked.kind, picked.index, links.groups.length));
    }

    // The tags in use, of the shown map or of every map, and the lowest
    // free value per field.
    function renderTags(state, mapLoaded) {
        const all = inUse.scopeOf(state) === 'all';
        dom.setHidden(ui.tags, !all && !mapLoaded);
        dom.setClass(ui.tags, 'every-map', all);
        dom.setProperty(ui.tagsSingle, 'checked', state.tagsSingle);
        dom.setText(ui.tagsHint, wording.tagsHint(all, state.tagsSingle));
        for (const field of objects.FIELDS) {
            const table = tagTables[field];
            table.setColumns(inUse.columnsOf(state, field));
            const rows = inUse.tagRows(state, field);
            if (table.rows !== rows) {
                table.measure(true);
            }
            // The value searched marked anew as the answers change.
            table.show(rows, state.tagSort, last.tagValues !== last.values);
            const free = inUse.freeValue(state, field);
            const name = field === 'lotag' ? 'Lotag' : 'Hitag';
            const element = ui['free' + name];
            dom.setText(ui['free' + name + 'Words'], wording.freeWords(field, all));
            dom.setText(element, wording.freeText(free));
            dom.setAttr(element, 'data-value', free === undefined || free === null ? null : free);
        }
        // Free in both fields, whichever its objects read it from: a new link's value.
        const any = inUse.freeValue(state, 'any');
        dom.setText(ui.freeAnyWords, wording.freeWords('any', all));
        dom.setText(ui.freeAny, wording.freeText(any));
        dom.setAttr(ui.freeAny, 'data-value', any === undefined || any === null ? null : any);
    }

    // The table of matches and the tags in use: below the first screen.
    function renderBelow(state, shown, picked, unlaid) {
        dom.setHidden(ui.matches, false);
        if (unlaid) {
            resultsTable.measure(true);
        }
        resultsTable.show(shownModel.resultRows(state, shown), state.sort, last.tablePicked !== picked);
        last.tablePicked = picked;
        renderTags(state, shownModel.shownLoaded(shown));
        last.tagValues = last.values;
    }

    // The maps as a results table: each map's sectors found per search,
    // in the order chosen, and their total.
    function renderMaps(state) {
        const several = state.maps.length > 1;
        const shownArea = several || state.skipped > 0;
        dom.setHidden(ui.mapsArea, !shownArea);
        if (!shownArea) {
            return;
        }
        dom.setText(ui.mapsSummary, wording.mapsSummary(state.listed.length, state.skipped));
        const read = mod.readCount(state);
        dom.setAttr(ui.maps, 'data-searched', read === state.listed.length ? 'all' : read);
        dom.setProperty(ui.mapsOnlyFound, 'checked', state.mapsOnlyFound);
        mapsTable.setColumns(mod.mapColumns(state));
        const rows = mod.listRows(state);
        mapsTable.show(rows, state.mapsSort, last.mapsShown !== state.shown);
        last.mapsShown = state.shown;
        dom.setProperty(ui.mapsFilter, 'value', state.mapsFilter);
        dom.setText(ui.mapsFiltered, filter.filterWords(rows.length, mod.unfilteredCount(state), state.mapsFilter));
        const total = mod.totals(state);
        dom.setText(ui.mapsTotal, wording.mapsTotal(total.maps, total.found, total.sectors, total.anyNumber, total));
        dom.setAttr(ui.mapsTotal, 'data-maps', total.maps);
        dom.setAttr(ui.mapsTotal, 'data-found', total.found);
        dom.setAttr(ui.mapsTotal, 'data-sectors', total.sectors);
        dom.setAttr(ui.mapsTotal, 'data-walls', total.walls);
        dom.setAttr(ui.mapsTotal, 'data-sprites', total.sprites);
        dom.setProperty(ui.copyAll, 'disabled', read === 0);
        dom.setProperty(ui.csvAll, 'disabled', read === 0);
    }

    // The list of changes is written anew only for other changes or values.
    const changesKey = memo(() => ({}));

    // A changed map's sectors: each whose tags changed or that was added a
    // button that shows it, each removed named; the first of them, and
    // how many more.
    function changedSectors(one) {
        const { shown: listed, more } = changing.listed(one.sectors);
        const parts = listed.map((each) => {
            const words = changing.sectorWords(each);
            const hooks = { 'data-sector': each.sector, 'data-sector-change': each.change };
            if (each.change === 'removed') {
                return dom.make('span', Object.assign({ class: 'sector-change' }, hooks), [words]);
            }
            const button = dom.make('button', Object.assign({ type: 'button', class: 'sector-change' }, hooks), [words]);
            changeOf.set(button, { path: one.path, sector: each.sector });
            return button;
        });
        if (more) {
            parts.push(dom.make('span', { class: 'sector-change more' }, ['and ' + wording.countOf(more, 'sector') + ' more']));
        }
        return parts;
    }

    // What reading the maps again changed: each changed map's sectors
    // found before and after for the answers, then its sectors whose tags
    // changed, and those added and removed.
    function renderChanges(state) {
        const values = mod.valuesOf(state);
        const searched = wording.searchedFor(Object.values(values));
        dom.setHidden(ui.changes, state.changes.length === 0);
        dom.setChildren(ui.changes, changesKey(state.changes, values), () =>
            state.changes.map((one) => {
                const quiet = changing.quietWords(one);
                const summary = wording.change(one.change, names.shown(one.name), searched, mod.foundIn(one.before, values), mod.foundIn(one.after, values)) + (quiet ? '; ' + quiet : '');
                return dom.make('li', { 'data-map': one.name, 'data-change': one.change }, [dom.make('span', { class: 'change-summary' }, [summary]), ...changedSectors(one)]);
            }),
        );
    }

    // What a shared link asks for, until the page shows it: its map and
    // sector while no maps are picked, that the maps picked lack it, or
    // that the search does not list its sector.
    function renderAsked(state, shown) {
        const asked = state.asked;
        let how = 'shown';
        if (asked) {
            const entry = state.maps[state.shown];
            how = asking.standing(asked, {
                picked: state.maps.length > 0,
                located: asking.locate(asked, state.maps),
                shownIsAsked: asked.shown && Boolean(entry) && entry.path === asked.map && shownModel.sameObject(state.chosen, asked.object),
                // A sector is listed where the search lists it; a wall or a sprite, where the map holds it.
                listed: !shown || !asked.object || (asked.object.kind === 'sector' ? shown.found.has(asked.object.index) : shownModel.chosenOf(state, shown) !== null),
            });
        }
        const words = asked ? asking.askedWords(Object.assign({}, asked, { map: names.shown(asked.map) }), how) : '';
        dom.setHidden(ui.asked, words === '');
        dom.setText(ui.asked, words);
        dom.setAttr(ui.asked, 'data-map', words ? asked.map : null);
        dom.setAttr(ui.asked, 'data-sector', words && asked.object && asked.object.kind === 'sector' ? asked.object.index : null);
        dom.setAttr(ui.asked, 'data-standing', words ? how : null);
    }

    function render(state) {
        const shown = shownModel.shownOf(state);
        const newRun = shown !== last.shown;
        const firstShow = Boolean(shown || state.failure) && !last.areaShown;
        const held = state.released !== state.shownAnew;
        // Every geometry the frame needs, read before anything changes,
        // so that the page lays itself out once, when the frame is
        // painted. A pane just shown has not been laid out: it starts at its top.
        if (shown) {
            transcript.measure(firstShow);
            resultsTable.measure(firstShow || last.laid !== state.shownAnew);
        }
        last.shown = shown;
        last.shownIndex = state.shown;
        last.mode = state.mode;
        last.allMaps = inUse.scopeOf(state) === 'all';
        last.values = mod.valuesOf(state);
        renderControls(state);
        renderMaps(state);
        renderChanges(state);
        renderAsked(state, shown);
        dom.setText(ui.lastRead, wording.lastRead(state.readNote, state.lastRead));
        last.areaShown = Boolean(shown || state.failure);
        dom.setHidden(ui.empty, last.areaShown || state.reading !== null);
        dom.setHidden(ui.area, !last.areaShown);
        dom.setAttr(ui.area, 'data-view', state.pane);
        dom.setAttr(ui.showReport, 'aria-pressed', state.pane === 'report');
        dom.setAttr(ui.showPlan, 'aria-pressed', state.pane === 'plan');
        dom.setText(ui.copied, wording.copied(state.copied));
        if (!shown) {
            if (state.failure) {
                renderStatus(state, null);
            }
            return;
        }
        const { run, lines } = shown;
        const picked = shownModel.pickedOf(state, shown);
        last.picked = picked;
        const line = shownModel.lineOf(state, shown);
        const links = shownModel.linksOf(shown.objects, picked);

        renderStatus(state, run, shownModel.matchRows(shown));
        renderCommand(state, shown.name);
        transcript.holdSpans(held);
        if (newRun) {
            transcript.show(run, lines, line);
            dom.setAttr(ui.report, 'data-runs', shown.serial);
        }
        transcript.choose(line, state.focus !== last.focus);
        last.focus = state.focus;
        transcript.markPicked(shownModel.sectorPicked(picked));
        transcript.frame();
        // A refused map has no plan to zoom and no lines to point at or list.
        dom.setClass(ui.area, 'refused', !loaded(run));
        dom.setClass(ui.area, 'no-lines', run.lineCount === 0);
        // The table of matches lists walls and sprites where no line lists a sector.
        dom.setClass(ui.area, 'no-matches', shownModel.matchRows(shown).length === 0);
        renderPlan(state, shown, picked, held, links);
        renderLinks(picked, links);
        if (held) {
            dom.setHidden(ui.matches, true);
            dom.setHidden(ui.tags, true);
            dom.setAttr(ui.area, 'aria-busy', 'true');
            last.belowHidden = true;
        } else {
            renderBelow(state, shown, picked, last.belowHidden);
            last.belowHidden = false;
            last.laid = state.shownAnew;
            dom.setAttr(ui.area, 'aria-busy', null);
        }
    }

    // The plan as the last frame drew it, one canvas, for Save the plan's
    // effect (null where no plan is drawn): the view is the one that holds
    // the plan's canvases.
    const planPicture = () => plan.picture();

    return { render, planPicture };
}

export { create };
