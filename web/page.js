// tagfind in the browser. The search itself is the console tool's own run,
// compiled into tagfind-core.js (core.js calls it): this script hands it the
// picked file and the typed answers, and shows what came out: the bytes
// printed in the console pane (transcript.js), the sectors found on the plan
// (plan.js) and in the table of matches (table.js).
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
        resultsBox: byId('results-box'),
    };
    const { BY_LOTAG, BY_HITAG, KINDS } = page;
    const LINE = page.core.LINE;
    const FIELDS = page.core.LINE_FIELDS;

    let core = null;
    // The picked file: its name and the bytes the tool may read, or null
    // bytes when the browser could not read it.
    let picked = null;
    let pickCount = 0;
    let run = null;
    let found = new Map();
    // The sector chosen from a report line or the plan, and the one pointed at.
    let chosen = null;
    let pointed = null;
    let runs = 0;
    let shownMap = null;

    function fail(error) {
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
    const plan = new page.Plan(ui.planView, ui.plan, ui.points, {
        pointed: safely((sector) => {
            pointed = sector;
            showPicked(false);
        }),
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

    // A word as a POSIX shell reads it back unchanged.
    function shellWord(word) {
        return /^[A-Za-z0-9_./+-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
    }

    function showCommand(mode, answers) {
        const options = { lotag: '-lotag', hitag: '-hitag', both: '-lotag -hitag' }[mode];
        ui.command.textContent =
            "The same as: printf '%s\\n' " + answers.map(shellWord).join(' ') + ' | tagfind ' + shellWord(picked.name) + ' ' + options;
        if (!picked.name.includes('.')) {
            // The console tool would add ".map" to this name; the page reads the file that was picked.
            ui.command.textContent +=
                ' (here the picked file itself; given this name, the console tool opens ' + picked.name + '.map)';
        }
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

    function fillResult(row, index, texts) {
        const search = lineField(index, LINE.search) === 0 ? 'lotag' : 'hitag';
        const sector = lineField(index, LINE.sector);
        if (row.dataset.search !== search) {
            row.dataset.search = search;
        }
        if (row.dataset.sector !== String(sector)) {
            row.dataset.sector = String(sector);
        }
        // Striped by the row's own index, not its place among the rows made.
        row.classList.toggle('odd', index % 2 === 1);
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
        transcript.measure();
        table.measure();

        // One line per prompt, as `printf 'LOTAG\nHITAG\n' | tagfind ...` gives them.
        const answers = answersOf(mode);
        const sameMap = shownMap === picked && !firstShow && run && run.status === 0;
        const previous = run;
        run = core.run(picked.name, picked.bytes, mode, answers.map((answer) => answer + '\n').join(''), sameMap ? 'lines' : 'all');
        if (sameMap && run.status === 0) {
            // The same map loaded the same tables.
            Object.assign(run, { sectorCount: previous.sectorCount, sectors: previous.sectors, wallCount: previous.wallCount, walls: previous.walls });
        } else if (run.sectors === undefined) {
            run = core.run(picked.name, picked.bytes, mode, answers.map((answer) => answer + '\n').join(''), 'all');
        }
        showCommand(mode, answers);
        shownMap = picked;

        // The sectors the report lists, each once, with the searches that listed it.
        found = new Map();
        for (let i = 0; i < run.lineCount; ++i) {
            const sector = lineField(i, LINE.sector);
            const bit = lineField(i, LINE.search) === 0 ? BY_LOTAG : BY_HITAG;
            found.set(sector, (found.get(sector) || 0) | bit);
        }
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
        transcript.show(run, keep);
        showStatus();
        // A refused map has no plan to zoom and no lines to point at or list.
        ui.area.classList.toggle('refused', run.status !== 0);
        ui.area.classList.toggle('no-lines', run.lineCount === 0);
        table.show(run.status === 0 ? run.lineCount : 0);
        ui.report.dataset.runs = String(++runs);
        drawPlan(sameMap);
    }

    // Changes only what differs, so that an update that changes nothing there leaves the layout clean.
    function setHidden(element, hidden) {
        if (element.hidden !== hidden) {
            element.hidden = hidden;
        }
    }

    function showStatus() {
        ui.status.dataset.status = String(run.status);
        ui.status.textContent =
            'Exit status ' +
            run.status +
            (run.status === 0 ? '. ' + countOf(run.lineCount, 'report line') + ', ' + countOf(found.size, 'sector') + '.' : '.');
    }

    function describe(sector) {
        const s = run.sectors;
        return (
            'Sector ' + sector + ': lotag ' + s[4 * sector + 2] + ', hitag ' + s[4 * sector + 3] + ', ' +
            countOf(s[4 * sector + 1], 'wall') + ' from wall ' + s[4 * sector]
        );
    }

    function drawPlan(sameMap) {
        ui.unplaced.textContent = '';
        if (run.status !== 0) {
            plan.clear();
            setHidden(ui.planView, true);
            ui.caption.textContent = 'No plan: tagfind refused the map.';
            return;
        }
        setHidden(ui.planView, false);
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
        ui.caption.textContent =
            'Plan of ' + countOf(run.wallCount, 'wall point') + '; ' + countOf(found.size, 'sector') +
            (found.size ? ' found, each ringed at its first wall, their positions listed under Matches.' : ' found.');
        // The colours' key, for the searches that found something.
        const kinds = new Set(found.values());
        const names = { 1: 'lotag search', 2: 'hitag search', 3: 'both searches' };
        for (const bits of [1, 2, 3].filter((kind) => kinds.has(kind))) {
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

    function pick(file) {
        const count = ++pickCount;
        coreReady
            .then(() => file.slice(0, core.readLimit).arrayBuffer())
            .then(
                (buffer) => new Uint8Array(buffer),
                () => null,
            )
            .then((bytes) => {
                if (count === pickCount) {
                    picked = { name: file.name, bytes };
                    chosen = null;
                    update();
                }
            })
            .catch(fail);
    }

    function hasFiles(event) {
        return event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
    }

    ui.map.addEventListener('change', () => {
        if (ui.map.files.length) {
            pick(ui.map.files[0]);
        }
    });
    ui.mode.addEventListener('change', safely(update));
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
    document.addEventListener('drop', (event) => {
        document.body.classList.remove('dropping');
        if (!hasFiles(event)) {
            return;
        }
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (file) {
            try {
                // So that the file input names the map, as if it had been picked there.
                ui.map.files = event.dataTransfer.files;
            } catch (error) {
                // A browser that does not let a script set it still has the map.
            }
            pick(file);
        }
    });

    // Pointing at a report line picks out its sector, as pointing at its mark does.
    ui.report.addEventListener('mouseover', safely((event) => {
        const index = transcript.indexOf(event.target);
        const sector = index >= 0 ? transcript.sectorAt(index) : null;
        if (sector !== pointed) {
            pointed = sector;
            showPicked(false);
        }
    }));
    ui.report.addEventListener('mouseleave', safely(() => {
        pointed = null;
        showPicked(false);
    }));
    ui.results.addEventListener('mouseover', safely((event) => {
        const sector = page.sectorOf(event.target);
        if (sector !== pointed) {
            pointed = sector;
            showPicked(false);
        }
    }));
    ui.results.addEventListener('mouseleave', safely(() => {
        pointed = null;
        showPicked(false);
    }));

    const coreReady = page.core.start();
    coreReady.then((made) => {
        core = made;
        if (ui.map.files.length) {
            pick(ui.map.files[0]);
        }
        update();
    }).catch((error) => fail('tagfind could not start: ' + error));
    showView('report');
    update();
})(tagfindPage);
