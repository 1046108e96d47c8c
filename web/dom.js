// DOM helpers: every write the render makes goes through these, and each
// writes only where the value differs from the one it wrote last. A value
// set to what it was still costs the browser a new style or layout, and
// reading it back to compare costs more than remembering it; what was
// written is remembered here, beside the element, never on it.

const written = new WeakMap();

function held(node) {
    let values = written.get(node);
    if (!values) {
        values = Object.create(null);
        written.set(node, values);
    }
    return values;
}

function byId(id) {
    const element = document.getElementById(id);
    if (!element) {
        throw new Error('the page has no #' + id);
    }
    return element;
}

// An element's text as one text node, changed in place where the text
// differs: a new node would be styled and laid out anew.
function setText(element, value) {
    const text = String(value);
    const node = element.firstChild;
    if (node && node.nodeType === Node.TEXT_NODE && node === element.lastChild) {
        if (node.data !== text) {
            node.data = text;
        }
    } else if (text !== '' || element.firstChild) {
        element.textContent = text;
    }
}

// A text node's text.
function setData(node, value) {
    const text = String(value);
    if (node.data !== text) {
        node.data = text;
    }
}

// An attribute; null or undefined removes it.
function setAttr(element, name, value) {
    const values = held(element);
    const key = '@' + name;
    const text = value === null || value === undefined ? null : String(value);
    // An attribute never written is taken as the markup's: it is written once.
    if (!(key in values) || values[key] !== text) {
        values[key] = text;
        if (text === null) {
            element.removeAttribute(name);
        } else {
            element.setAttribute(name, text);
        }
    }
}

function setHidden(element, hidden) {
    if (element.hidden !== hidden) {
        element.hidden = hidden;
    }
}

function setClass(element, name, on) {
    const values = held(element);
    const key = '.' + name;
    if (values[key] !== on) {
        values[key] = on;
        element.classList.toggle(name, on);
    }
}

function setStyle(element, name, value) {
    const values = held(element);
    const key = ':' + name;
    if (values[key] !== value) {
        values[key] = value;
        element.style[name] = value;
    }
}

// A property such as an input's value, a select's value or a node's tabIndex.
function setProperty(element, name, value) {
    if (element[name] !== value) {
        element[name] = value;
    }
}

// A new element with attributes and children (strings become text).
function make(tag, attributes, children) {
    const element = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
        if (value !== null && value !== undefined) {
            element.setAttribute(name, String(value));
        }
    }
    for (const child of children || []) {
        element.append(child);
    }
    return element;
}

function makeSvg(tag, attributes) {
    const element = document.createElementNS('http://www.w3.org/2000/svg', tag);
    for (const [name, value] of Object.entries(attributes || {})) {
        element.setAttribute(name, String(value));
    }
    return element;
}

// A name that the user or a file gave, shown apart from the text around
// it: a name holding right-to-left characters or controls must not
// reorder the words after it.
function isolated(name) {
    return make('bdi', {}, [name]);
}

// Replaces an element's children with `parts` (elements and strings),
// unless `key` says they are what it holds already.
function setChildren(element, key, parts) {
    const values = held(element);
    if (values['#children'] === key) {
        return;
    }
    values['#children'] = key;
    element.replaceChildren(...parts());
}

// The element an event happened on or in that matches `selector`, within `root`.
function closest(event, selector, root) {
    const target = event.target instanceof Element ? event.target.closest(selector) : null;
    return target && (!root || root.contains(target)) ? target : null;
}

export { byId, setText, setData, setAttr, setHidden, setClass, setStyle, setProperty, make, makeSvg, isolated, setChildren, closest };
