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
//
// Uses: tagfindPage.dom, .wording, .columns, .results, .maps, .state,
// .VirtualTable, .Transcript, .Plan. Defines: tagfindPage.render.
'use strict';

var tagfindPage = self.tagfindPage || (self.tagfindPage = {});

tagfindPage.render = (function (page) {
    const { dom, wording, columns, results, maps, state: store, VirtualTable, Transcript } = page;
    const { Plan, marking } = page.Plan;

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

    function create(ui, events) {
        let core = null;
        const transcript = new Transcript(ui.report, { chose: events.choseLine });
        const plan = new Plan({ view: ui.planView, svg: ui.plan, points: ui.points, picked: ui.pickedPoints }, events.plan);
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
        for (const field of ['lotag', 'hitag']) {
            tagTables[field] = new VirtualTable(ui[field + 'sBox'], ui[field + 's'], {
                decorate: (element, row) => {
                    dom.setAttr(element, 'data-field', row.field);
                    dom.setAttr(element, 'data-value', row.value);
                    dom.setAttr(element, 'data-count', row.count);
                    dom.setProperty(element, 'tabIndex', 0);
                },
            });
            tagTables[field].setColumns(columns.tagColumns(field, false));
        }
        const mapsTable = new VirtualTable(ui.mapsBox, ui.maps, {
            decorate: (element, row) => {
                dom.setAttr(element, 'data-map', row.name);
                dom.setAttr(element, 'data-index', row.index);
                dom.setAttr(element, 'data-matches', row.matches);
                dom.setAttr(element, 'data-outcome', row.outcome);
                dom.setProperty(element, 'tabIndex', 0);
                dom.setClass(element, 'shown', row.index === shownIndex);
                dom.setAttr(element, 'aria-selected', row.index === shownIndex);
            },
        });
        mapsTable.setColumns(columns.MAPS);

        // The panes' row heights, read from the style sheet before a map needs them.
        setTimeout(() => {
            transcript.measure(true);
            for (const table of [resultsTable, mapsTable, tagTables.lotag, tagTables.hitag]) {
                table.measure(true);
            }
        }, 0);

        // What the last frame showed, so that the next derives only what changed.
        let shown = null;
        let shownKey = null;
        let picked = null;
        let shownIndex = -1;
        let areaShown = false;
        let runs = 0;
        let belowFor = null;
        let belowTimer = 0;
        let heldInput = null;
        let focusDone = 0;
        let tablesFor = null;
        let sortedFor = null;
        let answersFor = null;
        let mapAnswers = [];
        let mapRowsFor = null;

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
            if (sameMap) {
                Object.assign(run, { sectorCount: shown.run.sectorCount, sectors: shown.run.sectors, wallCount: shown.run.wallCount, walls: shown.run.walls });
            }
            const lines = results.linesOf(run, core);
            const found = new results.Found(run.sectorCount || 0, lines);
            const marked = run.status === 0 ? marking(found, run.sectors, core.layout.sector, run.wallCount) : null;
            ++runs;
            return { entry, bytes, mode: state.mode, input, run, lines, found, marked };
        }

        // Every map's answer for the answers, from its index, with the
        // values that the core compares: those of the shown map's run where
        // it loaded (the same for every map that loads), or else of a run
        // on a map of no sectors.
        function deriveMapAnswers(state, input) {
            const key = state.mapsRead + '\u0000' + state.mode + '\u0000' + input;
            if (key !== answersFor && core) {
                answersFor = key;
                const values = {};
                const loaded = shown && shown.run.status === 0 && shown.input === input;
                for (const search of loaded ? shown.run.searches : core.values(state.mode, input)) {
                    if (search) {
                        values[search.field] = search;
                    }
                }
                mapAnswers = maps.answers(state.maps, values);
            }
            return mapAnswers;
        }

        function renderControls(state) {
            dom.setProperty(ui.mode, 'value', state.mode);
            for (const field of ['lotag', 'hitag']) {
                const hidden = state.mode !== 'both' && state.mode !== field;
                dom.setHidden(ui[field + 'Field'], hidden);
                dom.setHidden(ui[field], hidden);
                dom.setProperty(ui[field], 'value', state.answers[field]);
            }
            dom.setText(ui.version, state.version ? 'version ' + state.version : '');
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
            const key = JSON.stringify(parts);
            dom.setChildren(ui.status, key, () =>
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

        function renderPlan(state, held) {
            const { run, found, marked } = shown;
            if (run.status !== 0) {
                plan.clear();
                dom.setHidden(ui.planView, true);
                dom.setChildren(ui.caption, 'refused', () => ['No plan: tagfind refused the map.']);
                dom.setChildren(ui.unplaced, '', () => []);
                return;
            }
            dom.setHidden(ui.planView, false);
            plan.render({ run, found, marked, view: state.view, box: state.box, picked, held });
            const words = wording.planCaption(run.wallCount, found.size, marked.placed.length);
            // The colours' key, for the searches that found something.
            dom.setChildren(ui.caption, words + found.kinds.join(), () => {
                const parts = [words];
                for (const bits of found.kinds) {
                    parts.push(' ', dom.make('span', { class: 'key ' + results.KINDS[bits] }, [wording.KIND_NAMES[bits]]));
                }
                return parts;
            });
            dom.setChildren(ui.unplaced, marked.unplaced.join() + ' ' + run.wallCount, () =>
                marked.unplaced.map((sector) =>
                    dom.make('li', { class: 'match ' + results.KINDS[found.get(sector)], 'data-sector': sector }, [
                        wording.unplacedWords(sector, results.sectorOf(run, core, sector), run.wallCount),
                    ]),
                ),
            );
            for (const item of ui.unplaced.children) {
                dom.setClass(item, 'picked', Number(item.dataset.sector) === picked);
            }
        }

        // The table of matches and the tags in use: below the first screen.
        function renderBelow(state, unlaid) {
            const { run, lines, entry } = shown;
            const loaded = run.status === 0;
            dom.setHidden(ui.matches, false);
            dom.setHidden(ui.tags, !loaded);
            if (unlaid) {
                resultsTable.measure(true);
            }
            const sortKey = state.sort.column + ' ' + state.sort.descending;
            if (!sortedFor || sortedFor.lines !== lines || sortedFor.key !== sortKey) {
                const rows = loaded ? columns.sortRows(lines.slice(), columns.RESULTS, state.sort) : [];
                sortedFor = { lines, key: sortKey, rows, picked };
                resultsTable.show(rows, state.sort);
            } else if (sortedFor.picked !== picked) {
                sortedFor.picked = picked;
                resultsTable.redecorate();
            }
            // The values in use and the lowest free one per field, from the
            // shown map's index of its loaded sectors.
            const index = loaded && entry.read ? entry.read.index : null;
            if (tablesFor !== index) {
                tablesFor = index;
                for (const field of ['lotag', 'hitag']) {
                    const own = index ? index.fields[field] : null;
                    const rows = own ? own.inUse().map(([value, count]) => ({ field, value, count })) : [];
                    tagTables[field].measure(true);
                    tagTables[field].show(rows, null);
                    const free = own ? own.free() : null;
                    const element = ui['free' + (field === 'lotag' ? 'Lotag' : 'Hitag')];
                    dom.setText(element, own ? (free === null ? 'none' : free) : '');
                    dom.setAttr(element, 'data-value', own && free !== null ? free : null);
                }
            }
        }

        function renderMaps(state, input) {
            const several = state.maps.length > 1;
            dom.setHidden(ui.mapsArea, !(several || state.skipped));
            if (ui.mapsArea.hidden) {
                return;
            }
            const answers = deriveMapAnswers(state, input);
            dom.setText(ui.mapsSummary, wording.countOf(state.maps.length, 'map') + (state.skipped ? '; ' + wording.countOf(state.skipped, 'other file') + ' in the folder skipped, not named .map' : '') + '.');
            const read = state.maps.filter((entry) => entry.read).length;
            dom.setAttr(ui.maps, 'data-searched', read === state.maps.length ? 'all' : read);
            const key = answersFor + ' ' + state.shown;
            if (key === mapRowsFor) {
                return;
            }
            mapRowsFor = key;
            const rows = state.maps.map((entry, index) => {
                const answer = answers[index];
                const refused = entry.read && !entry.read.index;
                return {
                    index,
                    name: entry.name,
                    matches: answer ? answer.lines : 0,
                    outcome: refused ? entry.read.load.outcome : null,
                    found: !entry.read ? '' : refused ? wording.refusal(entry.read.load, 'short') : wording.countOf(answer.lines, 'line'),
                };
            });
            mapsTable.show(rows, null);
        }

        function render(state) {
            const input = inputOf(state.mode, state.answers);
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
            renderMaps(state, input);
            dom.setText(ui.lastRead, state.readNote || (state.lastRead ? 'Last read at ' + wording.clock(state.lastRead) + '.' : ''));
            areaShown = Boolean(shown || state.failure);
            dom.setHidden(ui.empty, areaShown);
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
            renderPlan(state, held);
            if (held) {
                dom.setHidden(ui.matches, true);
                dom.setHidden(ui.tags, true);
                dom.setAttr(ui.area, 'aria-busy', 'true');
            } else {
                renderBelow(state, unlaidBelow);
                dom.setAttr(ui.area, 'aria-busy', null);
            }
        }

        return {
            render,
            setCore(made) {
                core = made;
                plan.painter = made;
            },
            // What the last frame showed: the shown map's run and what was
            // derived from it, for handlers that act on what is on screen.
            shown: () => shown,
            plan,
            transcript,
            answersOf,
            inputOf,
        };
    }

    return { create, answersOf, inputOf };
})(tagfindPage);
