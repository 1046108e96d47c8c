// The loop that runs the page: a message goes to update(), the state it
// returns is the page's, the effects it asks for are started, and the page
// is rendered from that state in the next animation frame. Messages sent
// while one is handled (an effect's, at once) wait for it to end, so that
// each one meets the state that every earlier one left.

function createStore(state, { update, run, render }) {
    let current = state;
    let frame = 0;
    let busy = false;
    const queue = [];

    function renderNow() {
        if (frame) {
            cancelAnimationFrame(frame);
            frame = 0;
        }
        render(current);
    }

    // The next frame renders the state as it is then.
    function schedule() {
        if (!frame) {
            frame = requestAnimationFrame(() => {
                frame = 0;
                render(current);
            });
        }
    }

    function dispatch(message) {
        queue.push(message);
        if (busy) {
            return;
        }
        busy = true;
        try {
            while (queue.length) {
                const next = update(current, queue.shift());
                current = next.state;
                for (const effect of next.effects) {
                    run(effect);
                }
            }
        } finally {
            busy = false;
        }
        schedule();
    }

    return {
        dispatch,
        schedule,
        // Renders now, where a frame's layout has just been done (a size observed).
        renderNow,
        state: () => current,
    };
}

export { createStore };
