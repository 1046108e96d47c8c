// The console tool, run as the page claims to run it: what
// `printf 'LOTAG\nHITAG\n' | tagfind FILE OPTIONS` prints, in the folder `cwd`
// where the file is, and its exit status. `answers` holds the answers of the
// mode's searches (lotag, hitag, or both).
import { spawn } from 'node:child_process';

export function runTool(tool, cwd, file, mode, answers) {
    const words = { lotag: ['-lotag'], hitag: ['-hitag'], both: ['-lotag', '-hitag'] }[mode];
    const typed = [];
    if (mode !== 'hitag') {
        typed.push(answers.lotag);
    }
    if (mode !== 'lotag') {
        typed.push(answers.hitag);
    }
    return new Promise((done, failed) => {
        const child = spawn(tool, [file, ...words], { cwd, stdio: ['pipe', 'pipe', 'inherit'] });
        const stdout = [];
        child.stdout.on('data', (chunk) => stdout.push(chunk));
        child.on('error', failed);
        child.on('close', (status) => done({ stdout: Buffer.concat(stdout), status }));
        // A tool that refuses the map ends without reading its input, which may then find the pipe closed.
        child.stdin.on('error', () => {});
        child.stdin.end(typed.map((answer) => answer + '\n').join(''));
    });
}
