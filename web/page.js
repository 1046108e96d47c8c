// tagfind in the browser. The search itself is the console tool's own run,
// compiled into tagfind-core.js (core.js calls it): this script hands it the
// picked maps and the typed answers, and shows what came out: the bytes
// printed in the console pane (transcript.js), what each search did in
// words, the sectors found on the plan (plan.js) and in the table of matches
// (table.js), the tags in use, and, for several maps, how many lines each
// lists. The search is kept in the address's fragment; the maps never are.
'use strict';

(function (page) {
    const byId = (id) => document.getElementById(id);
    const ui = {
        map: byId('map'),
        mode: byId('mode'),
        lotag: byId('lotag'),
        hitag: byId('hitag'),
        lotagField: byId('lotag-field'),
        hitagField: byId('hitag-field'),
        empty: byId('empty'),
        area: byId('results-area'),
        showReport: byId('show-report'),
        showPlan: byId('show-plan'),
        command: byId('command'),
        report: byId('report'),
        status: byId('status'),
        planView: byId('plan-view'),
        plan: byId('plan'),
        points: byId('plan-points'),
        caption: byId('plan-caption'),
        unplaced: byId('unplaced'),
        zoomIn: byId('zoom-in'),
        zoomOut: byId('zoom-out'),
        zoomReset: byId('zoom-reset'),
        results: byId('results'),
        matches: document.querySelector('.matches'),
        resultsBox: byId('results-box'),
        folder: byId('folder'),
        version: byId('version'),
        mapsArea: byId('maps-area'),
        maps: byId('maps'),
        mapsSummary: byId('maps-summary'),
        reload: byId('reload'),
        lastRead: byId('last-read'),
        copy: byId('copy'),
        csv: byId('csv'),
        copied: byId('copied'),
        tags: byId('tags'),
        lotags: byId('lotags'),
        hitags: byId('hitags'),
        freeLotag: byId('free-lotag'),
        freeHitag: byId('free-hitag'),
    };
    const { BY_LOTAG, BY_HITAG, KINDS } = page;
    const LINE = page.core.LINE;
    const FIELDS = page.core.LINE_FIELDS;

    let core = null;
    // The picked maps, each { name, file, handle, bytes } (bytes null where
    // the browser could not read the file), and the one shown.
    let maps = [];
    let picked = null;
    let lastRead = null;
    // The values in use per field of the shown map: [value, count] ascending.
    let inUse = { lotag: [], hitag: [] };
    let pickCount = 0;
    let run = null;
    let found = new page.Found(0);
    // The sector chosen from a report line or the plan, and the one pointed at.
    let chosen = null;
    let pointed = null;
    let runs = 0;
    let shownMap = null;

    function fail(error) {
        ui.status.shown = null;
        ui.status.textContent = 'Something went wrong in this page: ' + error;
        ui.status.dataset.status = 'error';
        ui.area.hidden = false;
        console.error(error);
    }

    function safely(handler) {
        return (...args) => {
            try {
                return handler(...args);
            } catch (error) {
                fail(error);
                return undefined;
            }
        };
    }

    const transcript = new page.Transcript(ui.report, {
        chose: safely((sector) => {
            chosen = sector;
            showPicked(true);
        }),
        rendered: () => showPickedLines(),
    });
    const plan = new page.Plan(ui.planView, ui.plan, ui.points, byId('plan-picked'), {
        pointed: safely((sector) => pointAt(sector)),
        // A mark leads to its sector's first report line.
        clicked: safely((sector) => {
            if (sector !== null) {
                const index = transcript.firstLineOf(sector);
                if (index >= 0) {
                    showView('report');
                    transcript.focusLine(index);
                }
            }
        }),
    });
    const table = new page.VirtualTable(ui.resultsBox, ui.results, 7, fillResult);
    const lotagTable = new page.VirtualTable(byId('lotags-box'), byId('lotags'), 2, fillTag('lotag'));
    const hitagTable = new page.VirtualTable(byId('hitags-box'), byId('hitags'), 2, fillTag('hitag'));

    // A word as a POSIX shell reads it back unchanged.
    function shellWord(word) {
        return /^[A-Za-z0-9_./+-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
    }

    function showCommand(mode, answers) {
        const options = { lotag: '-lotag', hitag: '-hitag', both: '-lotag -hitag' }[mode];
        let text = "The same as: printf '%s\\n' " + answers.map(shellWord).join(' ') + ' | tagfind ' + shellWord(picked.name) + ' ' + options;
        if (!picked.name.includes('.')) {
            // The console tool would add ".map" to this name; the page reads the file that was picked.
            text += ' (here the picked file itself; given this name, the console tool opens ' + picked.name + '.map)';
        }
        setText(ui.command, text);
    }

    // An element's text, as one text node that is changed where the text
    // differs: a new node would be styled and laid out anew.
    function setText(element, text) {
        const node = element.firstChild;
        if (node && node.nodeType === Node.TEXT_NODE && node === element.lastChild) {
            if (node.data !== text) {
                node.data = text;
            }
        } else {
            element.textContent = text;
        }
    }

    // The time of day as 21:05:09: the locale's formatter takes a first call of tens of milliseconds.
    function clock(date) {
        return [date.getHours(), date.getMinutes(), date.getSeconds()].map((part) => String(part).padStart(2, '0')).join(':');
    }

    // 2,048 and not 2048; toLocaleString would do it at a hundred times the cost.
    function grouped(n) {
        return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
    }

    function countOf(n, noun) {
        return grouped(n) + ' ' + noun + (n === 1 ? '' : 's');
    }

    function lineField(index, field) {
        return run.lines[index * FIELDS + field];
    }

    // The table's order: the report's, or by a column (null: the report's).
    let sortColumn = null;
    let sortDescending = false;
    let order = null;
    const SORT_FIELDS = [LINE.search, LINE.sector, LINE.wallCount, LINE.x, LINE.y, LINE.lotag, LINE.hitag];

    function sortRows() {
        order = null;
        if (sortColumn === null || !run || run.status !== 0) {
            return;
        }
        const field = SORT_FIELDS[sortColumn];
        const coOrds = field === LINE.x || field === LINE.y;
        // A line without co-ordinates sorts after every line with them; ties keep the report's order.
        const key = (i) => (coOrds && lineField(i, LINE.hasCoOrds) !== 1 ? Infinity : lineField(i, field));
        const indices = Array.from({ length: run.lineCount }, (_, i) => i);
        const sign = sortDescending ? -1 : 1;
        indices.sort((a, b) => {
            const ka = key(a);
            const kb = key(b);
            if (ka !== kb) {
                return ka === Infinity ? 1 : kb === Infinity ? -1 : sign * (ka - kb);
            }
            return a - b;
        });
        order = indices;
    }

    function showSort() {
        for (const button of ui.results.querySelectorAll('button.sort')) {
            const column = Number(button.dataset.column);
            const cell = button.parentElement;
            if (column === sortColumn) {
                cell.setAttribute('aria-sort', sortDescending ? 'descending' : 'ascending');
            } else {
                cell.removeAttribute('aria-sort');
            }
        }
    }

    function fillResult(row, shown, texts) {
        // Striped by the row's place in the table, not among the rows made.
        row.classList.toggle('odd', shown % 2 === 1);
        const index = order ? order[shown] : shown;
        const search = lineField(index, LINE.search) === 0 ? 'lotag' : 'hitag';
        const sector = lineField(index, LINE.sector);
        if (row.dataset.search !== search) {
            row.dataset.search = search;
        }
        if (row.dataset.sector !== String(sector)) {
            row.dataset.sector = String(sector);
        }
        row.classList.toggle('picked', sector === (pointed !== null ? pointed : chosen));
        const hasCoOrds = lineField(index, LINE.hasCoOrds) === 1;
        const setText = page.VirtualTable.setText;
        setText(texts[0], search);
        setText(texts[1], sector);
        setText(texts[2], lineField(index, LINE.wallCount));
        setText(texts[3], hasCoOrds ? lineField(index, LINE.x) : '');
        setText(texts[4], hasCoOrds ? lineField(index, LINE.y) : '');
        setText(texts[5], lineField(index, LINE.lotag));
        setText(texts[6], lineField(index, LINE.hitag));
    }

    function answersOf(mode) {
        const answers = [];
        if (mode !== 'hitag') {
            answers.push(ui.lotag.value);
        }
        if (mode !== 'lotag') {
            answers.push(ui.hitag.value);
        }
        return answers;
    }

    function update() {
        const mode = ui.mode.value;
        setHidden(ui.lotagField, mode === 'hitag');
        setHidden(ui.lotag, mode === 'hitag');
        setHidden(ui.hitagField, mode === 'lotag');
        setHidden(ui.hitag, mode === 'lotag');
        if (!core || !picked) {
            return;
        }
        const firstShow = ui.area.hidden;
        setHidden(ui.empty, true);
        setHidden(ui.area, false);
        // Every geometry the update needs, read before anything changes, so
        // that the page lays itself out once, when the frame is painted.
        // A pane just shown has not been laid out: it starts at its top.
        transcript.measure(firstShow);
        table.measure(firstShow || belowJob !== 0);

        // One line per prompt, as `printf 'LOTAG\nHITAG\n' | tagfind ...` gives them.
        const answers = answersOf(mode);
        // The same bytes load the same way whatever the answers: a map shown
        // and loaded before keeps its tables, and only the lines are copied.
        const sameMap = shownMap === picked && !firstShow && run && run.status === 0;
        const previous = run;
        run = core.run(picked.name, picked.bytes, mode, answers.map((answer) => answer + '\n').join(''), sameMap ? 'lines' : 'all');
        if (sameMap) {
            Object.assign(run, { sectorCount: previous.sectorCount, sectors: previous.sectors, wallCount: previous.wallCount, walls: previous.walls });
        }
        showCommand(mode, answers);
        // A map shown anew shows first what the first screen holds, and the
        // rest once that is painted.
        const newMap = firstShow || shownMap !== picked;
        tagsStale = tagsStale || !sameMap || shownMap !== picked;
        shownMap = picked;

        // The sectors the report lists, each once, with the searches that listed it.
        found = new page.Found(run.sectorCount || 0);
        const lines = run.lines;
        for (let i = 0; i < run.lineCount; ++i) {
            found.add(lines[i * FIELDS + LINE.sector], lines[i * FIELDS + LINE.search] === 0 ? BY_LOTAG : BY_HITAG);
        }
        found.finish();
        if (chosen !== null && !found.has(chosen)) {
            chosen = null;
        }
        pointed = null;
        let keep = -1;
        for (let i = 0; chosen !== null && i < run.lineCount; ++i) {
            if (lineField(i, LINE.sector) === chosen) {
                keep = i;
                break;
            }
        }
        if (newMap) {
            transcript.holdSpans(true);
        }
        transcript.show(run, keep);
        showStatus(answers);
        // A refused map has no plan to zoom and no lines to point at or list.
        ui.area.classList.toggle('refused', run.status !== 0);
        ui.area.classList.toggle('no-lines', run.lineCount === 0);
        drawPlan(sameMap);
        ui.report.dataset.runs = String(++runs);
        if (newMap) {
            deferBelow();
        } else {
            showBelow();
        }
        saveFragment();
        runOthers();
    }

    // What lies below the first screen, the tables of matches and of tags,
    // what is not drawn, the rings' stand-ins and the report lines' spans,
    // and the plan's labels: for a map shown anew they follow in a task of
    // their own once the first frame is painted, the tables hidden until
    // then and the results area marked busy; any update before that shows
    // them at once.
    const BELOW_DELAY_MS = 80;
    let belowJob = 0;
    let tagsStale = false;
    function deferBelow() {
        setHidden(ui.matches, true);
        setHidden(ui.tags, true);
        ui.area.setAttribute('aria-busy', 'true');
        // The frame this update shows in follows it; the compositor draws
        // its pixels a while after the page is done with it, during which
        // the page could already run its next tasks. The rest waits long
        // enough not to run before they are on screen. (A timer, not an
        // animation frame: those stop in a hidden page.) A map picked while
        // the last one's rest still waits puts it off again, after its own frame.
        clearTimeout(belowJob);
        belowJob = setTimeout(safely(showBelow), BELOW_DELAY_MS);
    }

    function showBelow() {
        const wasHidden = ui.matches.hidden;
        if (belowJob) {
            clearTimeout(belowJob);
            belowJob = 0;
        }
        if (tagsStale) {
            tagsStale = false;
            showTags();
        }
        setHidden(ui.tags, run.status !== 0);
        setHidden(ui.matches, false);
        sortRows();
        if (wasHidden) {
            table.measure(true);
        }
        table.show(run.status === 0 ? run.lineCount : 0);
        plan.showMarks();
        plan.holdLabels(false);
        transcript.holdSpans(false);
        if (ui.area.hasAttribute('aria-busy')) {
            ui.area.removeAttribute('aria-busy');
        }
    }

    // Changes only what differs, so that an update that changes nothing there leaves the layout clean.
    function setHidden(element, hidden) {
        if (element.hidden !== hidden) {
            element.hidden = hidden;
        }
    }

    const FIELD_WORDS = { 'sector count': 'sector count', 'wall count': 'wall count', version: 'version' };

    // What the run did, in words, with the hooks for automation: one child
    // per search that ran, or the reason a map was refused.
    function showStatus(answers) {
        if (ui.status.dataset.status !== String(run.status)) {
            ui.status.dataset.status = String(run.status);
        }
        if (ui.status.dataset.outcome !== run.load.outcome) {
            ui.status.dataset.outcome = run.load.outcome;
        }
        const parts = [];
        if (run.load.outcome !== 'loaded') {
            const load = run.load;
            const reasons = {
                'cannot-open': 'The file could not be read: the browser gave nothing to read (a folder, or a file it cannot open).',
                'too-short': 'Bad File: the file ends inside its ' + FIELD_WORDS[load.field] + ', before the map is complete.',
                'bad-version': 'Bad File: the map is version ' + load.found + '; only 7 is read.',
                'over-capacity': 'Bad File: its ' + FIELD_WORDS[load.field] + ' is ' + grouped(load.found) + '; a map holds at most ' + grouped(load.capacity) + '.',
            };
            const line = document.createElement('p');
            line.textContent = reasons[load.outcome] || 'The map was refused.';
            parts.push(line);
        } else {
            for (const search of run.searches) {
                if (search) {
                    parts.push(searchStatus(search, answers));
                }
            }
        }
        // The same words and hooks as shown already are left as they are.
        const shown = parts.map((part) => part.outerHTML).join('');
        if (shown !== ui.status.shown) {
            ui.status.shown = shown;
            ui.status.replaceChildren(...parts);
        }
    }

    function searchStatus(search, answers) {
        const field = search.field;
        const item = document.createElement('p');
        const inRange = search.value >= -32768 && search.value <= 32767;
        const outcome = !search.hasValue ? 'no-number' : !inRange ? 'out-of-range' : search.lines ? 'listed' : 'none';
        item.dataset.search = field;
        item.dataset.outcome = outcome;
        item.dataset.value = search.hasValue ? String(search.value) : '';
        item.dataset.lines = String(search.lines);
        const carried = search.hasValue && !search.readNumber;
        if (carried) {
            item.dataset.carried = 'true';
        }
        const name = field + ' search';
        const own = field === 'lotag' ? ui.lotag.value : ui.hitag.value;
        let words;
        if (outcome === 'no-number') {
            words = 'The ' + name + ' read no number' + (own.trim() ? ' (“' + own.trim().slice(0, 20) + '” does not begin with one)' : '') +
                ', and none was read before it, so it searched nothing.';
        } else {
            let source = '';
            if (carried) {
                source = ' It read no number of its own, so it searched the earlier answer, ' + search.value + ', again, as the console does.';
            } else if (field === 'lotag' && run.mode === 'both' && !own.trim()) {
                source = ' The lotag field is blank, so the console read on to the next line: the number is the hitag field’s.';
            }
            if (outcome === 'out-of-range') {
                words = 'The ' + name + ' compared ' + search.value + ', outside −32768 to 32767: no sector can carry it.' + source;
            } else if (outcome === 'none') {
                words = 'The ' + name + ' for ' + search.value + ': no sector carries it.' + source;
            } else {
                words = 'The ' + name + ' for ' + search.value + ' listed ' + countOf(search.lines, 'sector') + '.' + source;
            }
        }
        item.append(words);
        // A tag known by its unsigned form: the same 16 bits as a signed number.
        if (outcome === 'out-of-range' && search.value >= 32768 && search.value <= 65535) {
            const signed = search.value - 65536;
            const suggest = document.createElement('button');
            suggest.type = 'button';
            suggest.dataset.suggest = String(signed);
            suggest.dataset.field = field;
            suggest.textContent = 'Search ' + field + ' ' + signed;
            item.append(' A tag shown as ' + search.value + ' is held as ' + signed + ' in the file. ', suggest);
        }
        return item;
    }

    function describe(sector) {
        const s = run.sectors;
        return (
            'Sector ' + sector + ': lotag ' + s[4 * sector + 2] + ', hitag ' + s[4 * sector + 3] + ', ' +
            countOf(s[4 * sector + 1], 'wall') + ' from wall ' + s[4 * sector]
        );
    }

    function drawPlan(sameMap) {
        if (ui.unplaced.firstChild) {
            ui.unplaced.textContent = '';
        }
        if (run.status !== 0) {
            plan.clear();
            setHidden(ui.planView, true);
            ui.caption.kinds = null;
            setText(ui.caption, 'No plan: tagfind refused the map.');
            return;
        }
        setHidden(ui.planView, false);
        if (!sameMap) {
            plan.holdLabels(true);
        }
        plan.show(run, found, sameMap);
        plan.pick(pointed !== null ? pointed : chosen, false);
        for (const sector of plan.unplaced) {
            const item = document.createElement('li');
            item.className = 'match ' + KINDS[found.get(sector)];
            item.dataset.sector = String(sector);
            item.textContent =
                describe(sector) + ': none of them is in the plan, which has ' +
                (run.wallCount ? 'walls 0 to ' + (run.wallCount - 1) : 'no walls') + '.';
            ui.unplaced.append(item);
        }
        const words =
            'Plan of ' + countOf(run.wallCount, 'wall point') + '; ' + countOf(found.size, 'sector') +
            (found.size ? ' found, each ringed at its first wall, their positions listed under Matches.' : ' found.');
        // The colours' key, for the searches that found something.
        const shownKinds = [1, 2, 3].filter((kind) => found.kinds.has(kind));
        const caption = words + ' ' + shownKinds.join();
        if (ui.caption.kinds === caption) {
            return;
        }
        ui.caption.kinds = caption;
        ui.caption.textContent = words;
        const names = { 1: 'lotag search', 2: 'hitag search', 3: 'both searches' };
        for (const bits of shownKinds) {
            const key = document.createElement('span');
            key.className = 'key ' + KINDS[bits];
            key.textContent = names[bits];
            ui.caption.append(' ', key);
        }
    }

    function showPickedLines() {
        transcript.markPicked(pointed !== null ? pointed : chosen);
    }

    // Picks out the sector pointed at, or else the chosen one, everywhere it is shown.
    function showPicked(reveal) {
        const sector = pointed !== null ? pointed : chosen;
        showPickedLines();
        plan.pick(sector, reveal && pointed === null);
        for (const item of ui.unplaced.children) {
            item.classList.toggle('picked', Number(item.dataset.sector) === sector);
        }
        for (const row of ui.results.tBodies[0].rows) {
            row.classList.toggle('picked', row.dataset.sector !== undefined && Number(row.dataset.sector) === sector);
        }
    }

    // On a narrow screen the console and the plan take turns; the chosen sector stays chosen.
    function showView(view) {
        ui.area.dataset.view = view;
        ui.showReport.setAttribute('aria-pressed', String(view === 'report'));
        ui.showPlan.setAttribute('aria-pressed', String(view === 'plan'));
    }

    // Reads a file as the tool would: only its front, the most a load reads,
    // so that a map at the start of a huge file is read at once.
    function readFront(file) {
        return file.slice(0, core.readLimit).arrayBuffer().then(
            (buffer) => new Uint8Array(buffer),
            () => null,
        );
    }

    // Takes picked files as the maps: [{ name, file, handle }], `skipped`
    // other files of a folder that were left out.
    function takeMaps(entries, skipped) {
        const count = ++pickCount;
        coreReady
            .then(() => Promise.all(entries.map((entry) => (entry.file ? readFront(entry.file) : Promise.resolve(null)))))
            .then((contents) => {
                if (count !== pickCount) {
                    return;
                }
                maps = entries.map((entry, i) => Object.assign(entry, { bytes: contents[i] }));
                maps.skipped = skipped || 0;
                lastRead = new Date();
                picked = maps[0] || null;
                chosen = null;
                showMaps();
                update();
            })
            .catch(fail);
    }

    // Files picked through handles: read as they are now, then taken as maps.
    function takeHandles(entries, skipped, input) {
        return Promise.all(entries.map((entry) => entry.handle.getFile().catch(() => null))).then((files) => {
            entries.forEach((entry, i) => {
                entry.file = files[i];
            });
            const readable = files.filter(Boolean);
            if (input && readable.length) {
                try {
                    // So that the input names what was picked, as its own chooser would.
                    const transfer = new DataTransfer();
                    readable.forEach((file) => transfer.items.add(file));
                    input.files = transfer.files;
                } catch (error) {
                    // The maps are taken all the same.
                }
            }
            takeMaps(entries, skipped);
        });
    }

    // A picker closed without a choice is no failure.
    function pickerFailed(error) {
        if (!error || error.name !== 'AbortError') {
            fail(error);
        }
    }

    function isMap(name) {
        return /\.map$/i.test(name);
    }

    // A folder's maps, in any sub-folder, as they sort by their paths in it.
    function folderMaps(files) {
        const all = [...files];
        const found = all.filter((file) => isMap(file.name));
        const entries = found.map((file) => ({ name: file.webkitRelativePath || file.name, file }));
        entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
        return { entries, skipped: all.length - found.length };
    }

    // The list of maps: with more than one, a row each, which re-run as the answers change.
    function showMaps() {
        const several = maps.length > 1;
        setHidden(ui.mapsArea, !(several || maps.skipped));
        ui.mapsSummary.textContent =
            countOf(maps.length, 'map') + (maps.skipped ? '; ' + countOf(maps.skipped, 'other file') + ' in the folder skipped, not named .map' : '') + '.';
        ui.lastRead.textContent = lastRead ? 'Last read at ' + clock(lastRead) + '.' : '';
        const rows = maps.map((map, index) => {
            const row = document.createElement('tr');
            row.dataset.map = map.name;
            row.dataset.index = String(index);
            row.tabIndex = 0;
            const name = document.createElement('td');
            name.textContent = map.name;
            const found = document.createElement('td');
            row.append(name, found);
            map.row = row;
            map.foundCell = found;
            return row;
        });
        ui.maps.tBodies[0].replaceChildren(...rows);
        markShownMap();
    }

    function markShownMap() {
        for (const map of maps) {
            if (map.row) {
                map.row.classList.toggle('shown', map === picked);
                map.row.setAttribute('aria-selected', String(map === picked));
            }
        }
    }

    function showMapRow(map, counted) {
        if (!map.row) {
            return;
        }
        if (counted.load.outcome !== 'loaded') {
            map.row.dataset.outcome = counted.load.outcome;
            map.row.dataset.matches = '0';
            map.foundCell.textContent = { 'cannot-open': 'cannot be read', 'too-short': 'refused: ends too soon', 'bad-version': 'refused: version ' + counted.load.found, 'over-capacity': 'refused: ' + counted.load.field + ' ' + counted.load.found }[counted.load.outcome];
        } else {
            delete map.row.dataset.outcome;
            map.row.dataset.matches = String(counted.lineCount);
            map.foundCell.textContent = countOf(counted.lineCount, 'line');
        }
    }

    // Every other map is searched too, a few at a time between frames, so
    // that typing stays at one frame a keystroke however many maps there are.
    let othersJob = 0;
    function runOthers() {
        const job = ++othersJob;
        if (maps.length < 2) {
            return;
        }
        const mode = ui.mode.value;
        const answers = answersOf(mode).map((answer) => answer + '\n').join('');
        showMapRow(picked, run);
        let next = 0;
        const slice = () => {
            if (job !== othersJob) {
                return;
            }
            const until = performance.now() + 6;
            while (next < maps.length && performance.now() < until) {
                const map = maps[next++];
                if (map !== picked) {
                    showMapRow(map, core.run(map.name, map.bytes, mode, answers, 'counts'));
                }
            }
            ui.maps.dataset.searched = next >= maps.length ? 'all' : String(next);
            if (next < maps.length) {
                setTimeout(slice, 0);
            }
        };
        ui.maps.dataset.searched = '0';
        setTimeout(slice, 0);
    }

    function choose(index) {
        if (maps[index] && maps[index] !== picked) {
            picked = maps[index];
            chosen = null;
            markShownMap();
            update();
        }
    }

    function handlesOf(list) {
        return list.length > 0 && list.every((map) => map.handle);
    }

    // Reads every picked file again from disk: where the browser gave a
    // handle, it gives the file as it is now; a file from the chooser cannot
    // be read again once it changed.
    function reload() {
        if (!maps.length) {
            return;
        }
        if (!handlesOf(maps)) {
            ui.lastRead.textContent = 'These files came from the file chooser, which does not let a page read them again: pick them again to search them as they are now.';
            return;
        }
        const current = maps.indexOf(picked);
        Promise.all(maps.map((map) => map.handle.getFile().then((file) => readFront(file), () => null)))
            .then((contents) => {
                maps.forEach((map, i) => {
                    map.bytes = contents[i];
                });
                lastRead = new Date();
                picked = maps[Math.max(current, 0)];
                shownMap = null;
                ui.lastRead.textContent = 'Last read at ' + clock(lastRead) + '.';
                update();
            })
            .catch(fail);
    }

    // The values in use and the lowest free one per field, from the loaded
    // sectors (0 up to the sector count, as the search scans them).
    function showTags() {
        inUse = { lotag: [], hitag: [] };
        if (run.status !== 0) {
            lotagTable.show(0);
            hitagTable.show(0);
            return;
        }
        for (const [field, offset] of [['lotag', 2], ['hitag', 3]]) {
            const counts = new Map();
            for (let i = 0; i < run.sectorCount; ++i) {
                const value = run.sectors[4 * i + offset];
                counts.set(value, (counts.get(value) || 0) + 1);
            }
            inUse[field] = [...counts].sort((a, b) => a[0] - b[0]);
            let free = 1;
            while (counts.has(free)) {
                ++free;
            }
            (field === 'lotag' ? ui.freeLotag : ui.freeHitag).textContent = free <= 32767 ? String(free) : 'none';
            (field === 'lotag' ? ui.freeLotag : ui.freeHitag).dataset.value = free <= 32767 ? String(free) : '';
        }
        lotagTable.measure(true);
        hitagTable.measure(true);
        lotagTable.show(inUse.lotag.length);
        hitagTable.show(inUse.hitag.length);
    }

    // A negative value with the unsigned form that an editor may show for the same 16 bits.
    function tagText(value) {
        return value < 0 ? '−' + -value + ' (' + (value + 65536) + ')' : String(value);
    }

    function fillTag(field) {
        return (row, index, texts) => {
            const [value, count] = inUse[field][index];
            row.dataset.field = field;
            row.dataset.value = String(value);
            row.dataset.count = String(count);
            row.tabIndex = 0;
            row.classList.toggle('odd', index % 2 === 1);
            page.VirtualTable.setText(texts[0], tagText(value));
            page.VirtualTable.setText(texts[1], grouped(count));
        };
    }

    // Puts a value in a field's answer and searches for it.
    function searchFor(field, value) {
        const mode = ui.mode.value;
        if (mode !== 'both' && mode !== field) {
            ui.mode.value = field;
        }
        (field === 'lotag' ? ui.lotag : ui.hitag).value = String(value);
        update();
    }

    // The table as text: every row, whatever is in view.
    function tableRows() {
        const rows = [];
        for (let shown = 0; run && run.status === 0 && shown < run.lineCount; ++shown) {
            const i = order ? order[shown] : shown;
            const hasCoOrds = lineField(i, LINE.hasCoOrds) === 1;
            rows.push([
                lineField(i, LINE.search) === 0 ? 'lotag' : 'hitag',
                lineField(i, LINE.sector),
                lineField(i, LINE.wallCount),
                hasCoOrds ? lineField(i, LINE.x) : '',
                hasCoOrds ? lineField(i, LINE.y) : '',
                lineField(i, LINE.lotag),
                lineField(i, LINE.hitag),
            ]);
        }
        return rows;
    }

    function copyTable() {
        const header = [...ui.results.tHead.rows[0].cells].map((cell) => cell.textContent);
        const text = [header, ...tableRows()].map((row) => row.join('\t')).join('\n') + '\n';
        const done = () => {
            ui.copied.textContent = 'Copied ' + countOf(run ? run.lineCount : 0, 'row') + ' and the header.';
        };
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(text).then(done, () => copyByHand(text, done));
        } else {
            copyByHand(text, done);
        }
    }

    // Where the clipboard's interface is refused, a selected text area is copied.
    function copyByHand(text, done) {
        const area = document.createElement('textarea');
        area.value = text;
        area.setAttribute('readonly', '');
        area.className = 'offscreen';
        document.body.append(area);
        area.select();
        const copied = document.execCommand('copy');
        area.remove();
        if (copied) {
            done();
        } else {
            ui.copied.textContent = 'The browser did not allow copying.';
        }
    }

    function downloadCsv() {
        const lines = [['search', 'sector', 'walls', 'x', 'y', 'lotag', 'hitag'], ...tableRows()];
        const text = lines.map((row) => row.join(',')).join('\r\n') + '\r\n';
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([text], { type: 'text/csv' }));
        const base = picked.name.split('/').pop().replace(/\.map$/i, '');
        link.download = base + '-tagfind.csv';
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    // The search in the address's fragment: #mode=both&lotag=1&hitag=5,
    // written a moment after the last change, since the browser takes a
    // millisecond or two to change its address.
    let fragmentTimer = 0;
    function saveFragment() {
        clearTimeout(fragmentTimer);
        fragmentTimer = setTimeout(writeFragment, 200);
    }

    function writeFragment() {
        fragmentTimer = 0;
        const state = new URLSearchParams({ mode: ui.mode.value });
        if (ui.mode.value !== 'hitag') {
            state.set('lotag', ui.lotag.value);
        }
        if (ui.mode.value !== 'lotag') {
            state.set('hitag', ui.hitag.value);
        }
        const fragment = '#' + state.toString();
        if (location.hash !== fragment) {
            history.replaceState(null, '', fragment);
        }
    }

    function loadFragment() {
        const state = new URLSearchParams(location.hash.slice(1));
        if (['lotag', 'hitag', 'both'].includes(state.get('mode'))) {
            ui.mode.value = state.get('mode');
        }
        for (const field of ['lotag', 'hitag']) {
            if (state.has(field)) {
                ui[field].value = state.get(field);
            }
        }
    }

    function hasFiles(event) {
        return event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
    }

    ui.map.addEventListener('change', () => {
        if (ui.map.files.length) {
            takeMaps([...ui.map.files].map((file) => ({ name: file.name, file })));
        }
    });
    ui.folder.addEventListener('change', () => {
        const { entries, skipped } = folderMaps(ui.folder.files);
        takeMaps(entries, skipped);
    });
    // Where the browser offers its file pickers, they are used in place of
    // the inputs' own: they give handles, through which #reload reads the
    // files again after an editor saved them. The inputs still show what was
    // picked, and a script can still set their files.
    ui.map.addEventListener('click', (event) => {
        if (typeof window.showOpenFilePicker !== 'function') {
            return;
        }
        event.preventDefault();
        window.showOpenFilePicker({ multiple: true }).then(
            (handles) => takeHandles(handles.map((handle) => ({ name: handle.name, handle })), 0, ui.map),
            (error) => pickerFailed(error),
        );
    });
    ui.folder.addEventListener('click', (event) => {
        if (typeof window.showDirectoryPicker !== 'function') {
            return;
        }
        event.preventDefault();
        window.showDirectoryPicker().then(
            (directory) => collectDropped([], [], [directory]).then(({ found, skipped }) => takeMaps(found, skipped)),
            (error) => pickerFailed(error),
        );
    });
    ui.maps.addEventListener('click', (event) => {
        const row = event.target instanceof Element ? event.target.closest('tr[data-index]') : null;
        if (row) {
            choose(Number(row.dataset.index));
        }
    });
    ui.maps.addEventListener('keydown', (event) => {
        const row = event.target instanceof Element ? event.target.closest('tr[data-index]') : null;
        if (row && (event.key === 'Enter' || event.key === ' ')) {
            choose(Number(row.dataset.index));
            event.preventDefault();
        }
    });
    ui.reload.addEventListener('click', reload);
    ui.results.tHead.addEventListener('click', safely((event) => {
        const button = event.target instanceof Element ? event.target.closest('button.sort') : null;
        if (!button) {
            return;
        }
        const column = Number(button.dataset.column);
        sortDescending = column === sortColumn ? !sortDescending : false;
        sortColumn = column;
        sortRows();
        showSort();
        table.measure();
        table.show(run && run.status === 0 ? run.lineCount : 0);
    }));
    ui.copy.addEventListener('click', safely(copyTable));
    ui.csv.addEventListener('click', safely(downloadCsv));
    ui.status.addEventListener('click', safely((event) => {
        const button = event.target instanceof Element ? event.target.closest('[data-suggest]') : null;
        if (button) {
            searchFor(button.dataset.field, button.dataset.suggest);
        }
    }));
    for (const tagsTable of [ui.lotags, ui.hitags]) {
        const chooseTag = (event) => {
            const row = event.target instanceof Element ? event.target.closest('tr[data-field]') : null;
            if (row && (event.type === 'click' || event.key === 'Enter' || event.key === ' ')) {
                searchFor(row.dataset.field, row.dataset.value);
                event.preventDefault();
            }
        };
        tagsTable.addEventListener('click', safely(chooseTag));
        tagsTable.addEventListener('keydown', safely(chooseTag));
    }
    ui.mode.addEventListener('change', safely(update));
    // A page left before the fragment was written writes it now.
    window.addEventListener('pagehide', () => {
        if (fragmentTimer) {
            writeFragment();
        }
    });
    window.addEventListener('hashchange', safely(() => {
        loadFragment();
        update();
    }));
    ui.lotag.addEventListener('input', safely(update));
    ui.hitag.addEventListener('input', safely(update));
    ui.showReport.addEventListener('click', () => showView('report'));
    ui.showPlan.addEventListener('click', () => showView('plan'));
    ui.zoomIn.addEventListener('click', () => plan.zoom(1.5));
    ui.zoomOut.addEventListener('click', () => plan.zoom(1 / 1.5));
    ui.zoomReset.addEventListener('click', () => plan.reset());

    // A file dropped anywhere is the map; the browser would otherwise open it in place of the page.
    document.addEventListener('dragover', (event) => {
        if (hasFiles(event)) {
            event.preventDefault();
            document.body.classList.add('dropping');
        }
    });
    document.addEventListener('dragleave', (event) => {
        if (event.relatedTarget === null) {
            document.body.classList.remove('dropping');
        }
    });
    // Dropped files and folders: every file a map, every folder's maps in
    // any sub-folder. Handles, where the browser gives them, let #reload read
    // the files again; they must be asked for while the drop is handled.
    document.addEventListener('drop', (event) => {
        document.body.classList.remove('dropping');
        if (!hasFiles(event)) {
            return;
        }
        event.preventDefault();
        const items = [...event.dataTransfer.items].filter((item) => item.kind === 'file');
        const files = [...event.dataTransfer.files];
        try {
            // So that the file input names the maps, as if they had been picked there.
            ui.map.files = event.dataTransfer.files;
        } catch (error) {
            // A browser that does not let a script set it still has the maps.
        }
        const handles = items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : Promise.resolve(null)));
        const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
        Promise.all(handles)
            .then((got) => collectDropped(files, entries, got))
            .then(({ found, skipped }) => takeMaps(found, skipped))
            .catch(fail);
    });

    async function collectDropped(files, entries, handles) {
        const found = [];
        let skipped = 0;
        const walkHandle = async (directory, path) => {
            for await (const handle of directory.values()) {
                const name = path + handle.name;
                if (handle.kind === 'directory') {
                    await walkHandle(handle, name + '/');
                } else if (isMap(handle.name)) {
                    found.push({ name, file: await handle.getFile().catch(() => null), handle });
                } else {
                    ++skipped;
                }
            }
        };
        const walkEntry = async (directory, path) => {
            const reader = directory.createReader();
            for (;;) {
                const batch = await new Promise((done, failed) => reader.readEntries(done, failed));
                if (!batch.length) {
                    break;
                }
                for (const entry of batch) {
                    const name = path + entry.name;
                    if (entry.isDirectory) {
                        await walkEntry(entry, name + '/');
                    } else if (isMap(entry.name)) {
                        found.push({ name, file: await new Promise((done) => entry.file(done, () => done(null))) });
                    } else {
                        ++skipped;
                    }
                }
            }
        };
        for (let i = 0; i < Math.max(files.length, entries.length, handles.length); ++i) {
            const handle = handles[i];
            const entry = entries[i];
            if (handle && handle.kind === 'directory') {
                await walkHandle(handle, handle.name + '/');
            } else if (!handle && entry && entry.isDirectory) {
                await walkEntry(entry, entry.name + '/');
            } else {
                // A dropped file is a map whatever its name; one that cannot be read is listed as refused.
                const file = handle ? await handle.getFile().catch(() => files[i] || null) : files[i] || null;
                found.push({ name: (file && file.name) || (entry && entry.name) || 'dropped file', file, handle: handle || null });
            }
        }
        found.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
        return { found, skipped };
    }

    // Pointing at a mark, a report line or a row of the table picks out its sector.
    function pointAt(sector) {
        if (sector !== pointed) {
            pointed = sector;
            showPicked(false);
        }
    }
    ui.report.addEventListener('mouseover', safely((event) => {
        const index = transcript.indexOf(event.target);
        pointAt(index >= 0 ? transcript.sectorAt(index) : null);
    }));
    ui.results.addEventListener('mouseover', safely((event) => pointAt(page.sectorOf(event.target))));
    for (const area of [ui.report, ui.results]) {
        area.addEventListener('mouseleave', safely(() => pointAt(null)));
    }

    const coreReady = page.core.start();
    loadFragment();
    // The panes' row heights, read from the style sheet before a map needs them.
    setTimeout(() => {
        transcript.measure(true);
        for (const one of [table, lotagTable, hitagTable]) {
            one.measure(true);
        }
    }, 0);
    coreReady.then((made) => {
        core = made;
        plan.painter = core;
        ui.version.textContent = 'version ' + core.version;
        setTimeout(() => {
            if (!run) {
                core.warm();
            }
        }, 0);
        if (ui.map.files.length) {
            takeMaps([...ui.map.files].map((file) => ({ name: file.name, file })));
        }
        update();
    }).catch((error) => fail('tagfind could not start: ' + error));
    showView('report');
    update();
})(tagfindPage);
