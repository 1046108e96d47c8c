// tagfind in the browser. The search itself is the console tool's own run,
// compiled into tagfind-core.js: this script hands it the picked file's name
// and bytes and the typed answers, shows the bytes that it printed as they
// are, and draws the plan from the tables that it loaded.
'use strict';

(function () {
    // The command line that each search asks for, as the binding numbers it.
    const MODES = { lotag: 0, hitag: 1, both: 2 };
    // Which search listed a sector, as bits, so that a sector both list is 3.
    const BY_LOTAG = 1;
    const BY_HITAG = 2;
    // The binding's table of report lines: the fields of each, in this order.
    const LINE = { search: 0, sector: 1, start: 9, length: 10 };
    const SVG = 'http://www.w3.org/2000/svg';
    // Room around the plan, in CSS pixels, for the labels beside the points.
    const MARGIN = 28;

    const byId = (id) => document.getElementById(id);
    const ui = {
        map: byId('map'),
        mode: byId('mode'),
        lotag: byId('lotag'),
        hitag: byId('hitag'),
        lotagField: byId('lotag-field'),
        hitagField: byId('hitag-field'),
        command: byId('command'),
        report: byId('report'),
        status: byId('status'),
        plan: byId('plan'),
        caption: byId('plan-caption'),
        unplaced: byId('unplaced'),
    };

    let core = null;
    // The picked file: its name and the bytes the tool may read, or null
    // bytes when the browser could not read it.
    let picked = null;
    let pickCount = 0;
    // The last run: exit status, report lines, tables and matches.
    let result = null;
    // The sector chosen by keyboard focus or a click, and the one pointed at.
    let chosen = null;
    let pointed = null;
    // Each wall's drawn position as a path piece, made by drawPlan.
    let points = [];
    let runs = 0;

    // The module is made at once (its WebAssembly is compiled on the spot)
    // and is ready once its run-time has started.
    function startCore() {
        if (typeof createTagfind !== 'function') {
            return Promise.reject(new Error('tagfind-core.js did not load'));
        }
        try {
            const made = createTagfind();
            return made.ready || Promise.resolve(made);
        } catch (error) {
            return Promise.reject(error);
        }
    }
    const coreReady = startCore();

    function fail(error) {
        ui.status.textContent = 'Something went wrong in this page: ' + error;
        ui.status.dataset.status = 'error';
        console.error(error);
    }

    // Copies out of the module's memory, which may move when it grows.
    function heapBytes(pointer, size) {
        return core.HEAPU8.slice(pointer >>> 0, (pointer >>> 0) + size);
    }

    function heapInts(pointer, count) {
        const start = (pointer >>> 0) / 4;
        return core.HEAP32.slice(start, start + count);
    }

    function runTool(mode, answers) {
        const encoder = new TextEncoder();
        const name = encoder.encode(picked.name);
        const typed = encoder.encode(answers);
        const bytes = picked.bytes || new Uint8Array(0);
        const at = core._tagfind_input(name.length + bytes.length + typed.length) >>> 0;
        core.HEAPU8.set(name, at);
        core.HEAPU8.set(bytes, at + name.length);
        core.HEAPU8.set(typed, at + name.length + bytes.length);
        const status = core._tagfind_run(name.length, bytes.length, typed.length, MODES[mode], picked.bytes ? 1 : 0);

        const output = heapBytes(core._tagfind_output(), core._tagfind_output_size() >>> 0);
        const lineFields = core._tagfind_field_counts(2);
        const lineCount = core._tagfind_line_count();
        const sectorCount = core._tagfind_sector_count();
        const wallCount = core._tagfind_wall_count();
        return {
            status,
            output,
            lineFields,
            lineTable: heapInts(core._tagfind_lines(), lineFields * lineCount),
            lineCount,
            sectorCount,
            sectors: heapInts(core._tagfind_sectors(), 4 * sectorCount),
            wallCount,
            walls: heapInts(core._tagfind_walls(), 2 * wallCount),
        };
    }

    // A word as a POSIX shell reads it back unchanged.
    function shellWord(word) {
        return /^[A-Za-z0-9_./+-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
    }

    function showCommand(mode, answers) {
        const options = { lotag: '-lotag', hitag: '-hitag', both: '-lotag -hitag' }[mode];
        const line =
            "printf '%s\\n' " + answers.map(shellWord).join(' ') + ' | tagfind ' + shellWord(picked.name) + ' ' + options;
        ui.command.textContent = 'The same as: ' + line;
        if (!picked.name.includes('.')) {
            // The console tool would add ".map" to this name; the page reads the file that was picked.
            ui.command.textContent += ' (here the picked file itself; given this name, the console tool opens ' +
                picked.name + '.map)';
        }
    }

    // Writes the transcript into #report: the bytes as they are, each report
    // line in a span of its own that names its sector, as the binding says
    // where each lies.
    function addTranscript(run, lines) {
        const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
        let last = 0;
        for (let i = 0; i < run.lineCount; ++i) {
            const row = run.lineTable.subarray(i * run.lineFields, (i + 1) * run.lineFields);
            const start = row[LINE.start];
            const end = start + row[LINE.length];
            if (start > last) {
                ui.report.append(decoder.decode(run.output.subarray(last, start)));
            }
            const line = document.createElement('span');
            line.className = 'line';
            line.textContent = decoder.decode(run.output.subarray(start, end));
            line.dataset.sector = String(row[LINE.sector]);
            line.dataset.search = row[LINE.search] === 0 ? 'lotag' : 'hitag';
            line.tabIndex = -1;
            ui.report.append(line);
            lines.push(line);
            last = end;
        }
        if (last < run.output.length) {
            ui.report.append(decoder.decode(run.output.subarray(last)));
        }
    }

    function update() {
        const mode = ui.mode.value;
        const lotagRuns = mode !== 'hitag';
        const hitagRuns = mode !== 'lotag';
        ui.lotagField.hidden = ui.lotag.hidden = !lotagRuns;
        ui.hitagField.hidden = ui.hitag.hidden = !hitagRuns;
        if (!core || !picked) {
            return;
        }
        // One line per prompt, as `printf 'LOTAG\nHITAG\n' | tagfind ...` gives them.
        const answers = [];
        if (lotagRuns) {
            answers.push(ui.lotag.value);
        }
        if (hitagRuns) {
            answers.push(ui.hitag.value);
        }
        const run = runTool(mode, answers.map((answer) => answer + '\n').join(''));
        showCommand(mode, answers);

        const lines = [];
        ui.report.textContent = '';
        addTranscript(run, lines);

        // The sectors the report lists, each once, with the searches that listed it.
        const found = new Map();
        for (const line of lines) {
            const sector = Number(line.dataset.sector);
            const bit = line.dataset.search === 'lotag' ? BY_LOTAG : BY_HITAG;
            found.set(sector, (found.get(sector) || 0) | bit);
        }
        result = Object.assign(run, { lines, found });
        if (chosen !== null && !found.has(chosen)) {
            chosen = null;
        }
        pointed = null;
        const focusable = lines.find((line) => Number(line.dataset.sector) === chosen) || lines[0];
        if (focusable) {
            focusable.tabIndex = 0;
        }

        ui.status.dataset.status = String(run.status);
        ui.status.textContent =
            'Exit status ' +
            run.status +
            (run.status === 0 ? '. ' + countOf(lines.length, 'report line') + ', ' + countOf(found.size, 'sector') + '.' : '.');
        ui.report.dataset.runs = String(++runs);
        drawPlan();
    }

    function countOf(n, noun) {
        return n + ' ' + noun + (n === 1 ? '' : 's');
    }

    function svgElement(name, attributes) {
        const element = document.createElementNS(SVG, name);
        for (const [key, value] of Object.entries(attributes || {})) {
            element.setAttribute(key, value);
        }
        return element;
    }

    function searchClass(bits) {
        return bits === (BY_LOTAG | BY_HITAG) ? 'by-both' : bits === BY_LOTAG ? 'by-lotag' : 'by-hitag';
    }

    // The walls of a sector that lie in the table the map declares:
    // first_wall up to first_wall + wall_count - 1, cut to 0 .. walls - 1.
    function wallRange(sector) {
        const first = result.sectors[4 * sector];
        const count = result.sectors[4 * sector + 1];
        const low = Math.max(first, 0);
        const high = Math.min(first + Math.max(count, 0), result.wallCount);
        return { first, count, low, high: Math.max(high, low) };
    }

    function describe(sector) {
        const s = result.sectors;
        return (
            'Sector ' + sector + ': lotag ' + s[4 * sector + 2] + ', hitag ' + s[4 * sector + 3] + ', ' +
            countOf(s[4 * sector + 1], 'wall') + ' from wall ' + s[4 * sector]
        );
    }

    function drawPlan() {
        ui.plan.textContent = '';
        ui.unplaced.textContent = '';
        points = [];
        if (!result) {
            return;
        }
        if (result.status !== 0) {
            ui.caption.textContent = 'No plan: tagfind refused the map.';
            return;
        }
        const { walls, wallCount, found } = result;
        const box = ui.plan.getBoundingClientRect();
        const width = Math.max(box.width, 2 * MARGIN + 1);
        const height = Math.max(box.height, 2 * MARGIN + 1);
        ui.plan.setAttribute('viewBox', '0 0 ' + width + ' ' + height);

        // One scale for x and y, so that the plan keeps its shape; y grows downward as on screen.
        let minX = Infinity;
        let minY = Infinity;
        let maxX = -Infinity;
        let maxY = -Infinity;
        for (let i = 0; i < wallCount; ++i) {
            minX = Math.min(minX, walls[2 * i]);
            maxX = Math.max(maxX, walls[2 * i]);
            minY = Math.min(minY, walls[2 * i + 1]);
            maxY = Math.max(maxY, walls[2 * i + 1]);
        }
        const spanX = maxX - minX;
        const spanY = maxY - minY;
        const scale = Math.min((width - 2 * MARGIN) / (spanX || 1), (height - 2 * MARGIN) / (spanY || 1));
        const offsetX = (width - scale * spanX) / 2 - scale * minX;
        const offsetY = (height - scale * spanY) / 2 - scale * minY;
        const at = (i) => [offsetX + scale * walls[2 * i], offsetY + scale * walls[2 * i + 1]];
        for (let i = 0; i < wallCount; ++i) {
            const [x, y] = at(i);
            // A zero-length stroke with round caps is a dot.
            points.push('M' + x.toFixed(1) + ' ' + y.toFixed(1) + 'h0');
        }

        // Which searches mark each wall, from the ranges' ends alone, so that
        // the work grows with the number of walls and sectors, not with the
        // sum of the ranges (1,024 sectors of 8,192 walls each are 8M).
        const starts = [new Int32Array(wallCount + 1), new Int32Array(wallCount + 1)];
        for (const [sector, bits] of found) {
            const { low, high } = wallRange(sector);
            for (const [index, bit] of [[0, BY_LOTAG], [1, BY_HITAG]]) {
                if (bits & bit && low < high) {
                    starts[index][low] += 1;
                    starts[index][high] -= 1;
                }
            }
        }
        const marked = { 'by-lotag': [], 'by-hitag': [], 'by-both': [] };
        const open = [0, 0];
        for (let i = 0; i < wallCount; ++i) {
            open[0] += starts[0][i];
            open[1] += starts[1][i];
            const bits = (open[0] > 0 ? BY_LOTAG : 0) | (open[1] > 0 ? BY_HITAG : 0);
            if (bits) {
                marked[searchClass(bits)].push(points[i]);
            }
        }

        ui.plan.append(svgElement('path', { class: 'walls', d: points.join('') }));
        for (const [kind, pieces] of Object.entries(marked)) {
            if (pieces.length) {
                ui.plan.append(svgElement('path', { class: 'hits ' + kind, d: pieces.join('') }));
            }
        }
        ui.plan.append(svgElement('path', { class: 'picked-walls', d: '' }));

        const sorted = [...found.keys()].sort((a, b) => a - b);
        for (const sector of sorted) {
            const kind = searchClass(found.get(sector));
            const range = wallRange(sector);
            if (range.low < range.high) {
                // The label goes at the first wall, or at the first one in the table where that is not.
                const anchor = range.first >= 0 && range.first < wallCount ? range.first : range.low;
                const [x, y] = at(anchor);
                const mark = svgElement('g', { class: 'match ' + kind, 'data-sector': sector });
                const title = svgElement('title');
                title.textContent = describe(sector);
                const label = svgElement('text', { x: (x + 6).toFixed(1), y: (y - 6).toFixed(1) });
                label.textContent = String(sector);
                mark.append(title, svgElement('circle', { cx: x.toFixed(1), cy: y.toFixed(1), r: 6 }), label);
                ui.plan.append(mark);
            } else {
                const item = document.createElement('li');
                item.className = 'match ' + kind;
                item.dataset.sector = String(sector);
                item.textContent =
                    describe(sector) + ': none of them is in the plan, which has ' + (wallCount ? 'walls 0 to ' + (wallCount - 1) : 'no walls') + '.';
                ui.unplaced.append(item);
            }
        }
        ui.caption.textContent =
            'Plan of ' + countOf(wallCount, 'wall point') + '; ' + countOf(found.size, 'sector') +
            (found.size ? ' found, each marked with its index at its first wall.' : ' found.');
        // The colours' key, for the searches that found something.
        const kinds = new Set([...found.values()].map(searchClass));
        const names = { 'by-lotag': 'lotag search', 'by-hitag': 'hitag search', 'by-both': 'both searches' };
        for (const kind of Object.keys(names).filter((name) => kinds.has(name))) {
            const key = document.createElement('span');
            key.className = 'key ' + kind;
            key.textContent = names[kind];
            ui.caption.append(' ', key);
        }
        showPicked();
    }

    // Picks out the sector pointed at, or else the chosen one.
    function showPicked() {
        const sector = pointed !== null ? pointed : chosen;
        for (const element of document.querySelectorAll('.picked')) {
            element.classList.remove('picked');
        }
        const layer = ui.plan.querySelector('.picked-walls');
        if (layer) {
            layer.setAttribute('d', '');
        }
        if (sector === null || !result) {
            return;
        }
        for (const element of document.querySelectorAll('[data-sector="' + sector + '"]')) {
            element.classList.add('picked');
        }
        const mark = ui.plan.querySelector('.match[data-sector="' + sector + '"]');
        if (mark) {
            // Drawn last, so that its label is not under another's.
            ui.plan.append(mark);
        }
        if (layer) {
            const { low, high } = wallRange(sector);
            layer.setAttribute('d', points.slice(low, high).join(''));
            ui.plan.insertBefore(layer, mark || null);
        }
    }

    function sectorOf(target) {
        const element = target instanceof Element ? target.closest('[data-sector]') : null;
        return element ? Number(element.dataset.sector) : null;
    }

    function moveFocus(line) {
        for (const other of result.lines) {
            other.tabIndex = -1;
        }
        line.tabIndex = 0;
        line.focus();
    }

    function onReportKey(event) {
        if (!result || !result.lines.length) {
            return;
        }
        const lines = result.lines;
        const current = lines.indexOf(document.activeElement);
        const moves = {
            ArrowDown: Math.min(current + 1, lines.length - 1),
            ArrowUp: Math.max(current - 1, 0),
            Home: 0,
            End: lines.length - 1,
        };
        if (event.key in moves && current >= 0) {
            moveFocus(lines[moves[event.key]]);
            event.preventDefault();
        } else if (event.key === 'Escape') {
            chosen = null;
            document.activeElement.blur();
            showPicked();
        }
    }

    function pick(file) {
        const count = ++pickCount;
        coreReady
            .then(() => file.slice(0, core._tagfind_map_read_limit() >>> 0).arrayBuffer())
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

    function safely(handler) {
        return (event) => {
            try {
                handler(event);
            } catch (error) {
                fail(error);
            }
        };
    }

    ui.map.addEventListener('change', () => {
        if (ui.map.files.length) {
            pick(ui.map.files[0]);
        }
    });
    ui.mode.addEventListener('change', safely(update));
    ui.lotag.addEventListener('input', safely(update));
    ui.hitag.addEventListener('input', safely(update));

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

    // Pointing at a report line or at a mark picks out its sector alike.
    for (const area of [ui.report, ui.plan]) {
        area.addEventListener('mouseover', safely((event) => {
            pointed = sectorOf(event.target);
            showPicked();
        }));
        area.addEventListener('mouseleave', safely(() => {
            pointed = null;
            showPicked();
        }));
    }
    ui.report.addEventListener('focusin', safely((event) => {
        const sector = sectorOf(event.target);
        if (sector !== null) {
            chosen = sector;
            moveFocus(event.target);
            showPicked();
        }
    }));
    ui.report.addEventListener('keydown', safely(onReportKey));
    ui.report.addEventListener('click', (event) => {
        if (event.target instanceof HTMLElement && event.target.classList.contains('line')) {
            event.target.focus();
        }
    });
    ui.plan.addEventListener('click', (event) => {
        // A mark leads to its sector's first report line.
        const sector = sectorOf(event.target);
        const line = result && result.lines.find((other) => Number(other.dataset.sector) === sector);
        if (line) {
            line.focus();
        }
    });

    // The plan is drawn in the picture's own pixels, so it is drawn again when that changes size.
    let redraw = 0;
    new ResizeObserver(() => {
        cancelAnimationFrame(redraw);
        redraw = requestAnimationFrame(safely(drawPlan));
    }).observe(ui.plan);

    coreReady.then((module) => {
        core = module;
        if (ui.map.files.length) {
            pick(ui.map.files[0]);
        }
        update();
    }, (error) => fail('tagfind could not start: ' + error));
    update();
})();
