// Plain functions kept on their inputs: the derived model (shown.js, mod.js,
// in-use.js) is a set of such functions of the state, which
// the view and update.js both call, so that what one frame or one message
// derives the next reuses while its inputs are the same ones.

// `fn` with its last value kept while it is called with the same arguments
// (the same values, or the same objects: the state is never changed in
// place, so an object that is the same holds the same).
function memo(fn) {
    let inputs = null;
    let value;
    return (...args) => {
        if (inputs && inputs.length === args.length && inputs.every((input, i) => input === args[i])) {
            return value;
        }
        value = fn(...args);
        inputs = args;
        return value;
    };
}

export { memo };
