// For screen readers: over the drawn screen (hidden from them), one real element for each
// control the program describes, where its cells are, and the browser's focus on the one that
// has the game's focus. The elements take no pointer and no key: clicks and taps fall through
// to the cells and keys go to the game as before (keys.js). A reader's own "activate" on an
// element is a click on its cells. What happens is read out by one polite live region.
'use strict';

var VanteloA11y = (function () {
  var R = VanteloProtocol.Role, S = VanteloProtocol.Spoken, T = VanteloProtocol.EventType;
  var WIDTH = VanteloRows.width, HEIGHT = VanteloRows.height, screenEl = VanteloRows.screen;
  var SAID_KEPT = 4;  // sentences left in the live region, for a reader that comes late

  var layer = document.getElementById('a11y');
  var said = document.getElementById('said');
  var nodes = [], focus = -1, modal = -1;
  var elements = {};  // node id -> element

  // The layer covers the screen exactly, whatever fit.js makes of it.
  function cover() {
    layer.style.left = screenEl.offsetLeft + 'px';
    layer.style.top = screenEl.offsetTop + 'px';
    layer.style.width = screenEl.offsetWidth + 'px';
    layer.style.height = screenEl.offsetHeight + 'px';
  }
  if (window.ResizeObserver) new ResizeObserver(cover).observe(screenEl);
  window.addEventListener('resize', cover);

  // A reader's activation: the control pressed as a mouse does, on its middle cell.
  function press(e) {
    var n = e.currentTarget.vanteloNode;
    if (!n || !VanteloPage.running()) return;
    var x = n.x + (n.w >> 1), y = n.y + (n.h >> 1);
    VanteloPage.input({type: T.Press, button: 0, x: x, y: y});
    VanteloPage.input({type: T.Release, button: 0, x: x, y: y});
  }

  function make(n) {
    var el;
    if (n.role === R.Button) {
      el = document.createElement('button');
      el.type = 'button';
    } else {
      el = document.createElement('div');
    }
    // Focused by the program's focus only: Tab is the game's.
    if (n.role === R.Button || n.role === R.Option || n.role === R.MenuItem) el.tabIndex = -1;
    if (n.role === R.Window) el.setAttribute('role', 'application');
    else if (n.role === R.Option) el.setAttribute('role', 'radio');
    else if (n.role === R.Dialog) {
      el.setAttribute('role', 'alertdialog');
      el.setAttribute('aria-modal', 'true');
      var text = document.createElement('p');
      text.className = 'sr';
      text.id = 'a11y-text-' + n.id.replace(/\W/g, '');
      el.appendChild(text);
      el.setAttribute('aria-describedby', text.id);
      el.vanteloText = text;
    } else if (n.role === R.Menu) el.setAttribute('role', 'menu');
    else if (n.role === R.MenuItem) el.setAttribute('role', 'menuitem');
    if (n.role === R.Button || n.role === R.Option || n.role === R.MenuItem) el.addEventListener('click', press);
    el.vanteloRole = n.role;
    return el;
  }

  // The DOM is written only where a value differs from what the element was last given:
  // a label's text changes alone once a second, a die's at each face of a roll.
  function attr(el, name, value) {
    var had = el.vanteloAttrs || (el.vanteloAttrs = {});
    if (had[name] === value) return;
    had[name] = value;
    if (value === null) el.removeAttribute(name);
    else el.setAttribute(name, value);
  }

  function flag(el, name, on, value) {
    attr(el, name, on ? value || 'true' : null);
  }

  function place(el, rect, box) {
    var at = (rect.x - box.x) / box.w * 100 + '%,' + (rect.y - box.y) / box.h * 100 + '%,' +
             rect.w / box.w * 100 + '%,' + rect.h / box.h * 100 + '%';
    if (el.vanteloAt === at) return;
    el.vanteloAt = at;
    var s = el.style, p = at.split(',');
    s.left = p[0];
    s.top = p[1];
    s.width = p[2];
    s.height = p[3];
  }

  // The same text node, rewritten: a new one would be laid out anew.
  function setText(el, text) {
    if (!el.firstChild) el.appendChild(document.createTextNode(text));
    else if (el.firstChild.data !== text) el.firstChild.data = text;
  }

  // A frame with nothing left inside is one thing its name tells, read as text; a label too.
  function update(el, n, box, hasChildren) {
    el.vanteloNode = n;
    var id = 'a11y-' + n.id.replace(/\W/g, '_');
    if (el.id !== id) el.id = id;
    place(el, n, box);
    var asText = n.role === R.Label || (n.role === R.Frame && !hasChildren);
    if (asText) {
      attr(el, 'role', null);
      attr(el, 'aria-label', null);
      if (!el.vanteloSaid) {
        el.vanteloSaid = document.createElement('span');
        el.vanteloSaid.className = 'sr';
        el.appendChild(el.vanteloSaid);
      }
      setText(el.vanteloSaid, n.name);
    } else {
      if (n.role === R.Frame) attr(el, 'role', 'group');
      attr(el, 'aria-label', n.name ? n.name : null);
    }
    if (el.vanteloText) {
      setText(el.vanteloText, n.text);
      // A box without a title is named by its message.
      attr(el, 'aria-labelledby', n.name ? null : el.vanteloText.id);
    }
    var acts = n.role === R.Button || n.role === R.Option || n.role === R.MenuItem;
    if (acts) {
      flag(el, 'aria-disabled', !n.enabled);
      flag(el, 'aria-keyshortcuts', !!n.accessKey, 'Alt+' + n.accessKey.toUpperCase());
      if (el.vanteloOff !== !n.enabled) el.classList.toggle('off', (el.vanteloOff = !n.enabled));
    }
    if (n.role === R.Option) attr(el, 'aria-checked', n.selected ? 'true' : 'false');
    if (n.role === R.Button) flag(el, 'aria-pressed', n.selected);
  }

  // The options of one container are a radio group, in an element of their own.
  function groupOf(parentIndex) {
    var id = 'group:' + parentIndex;
    var g = elements[id];
    if (!g) {
      g = elements[id] = document.createElement('div');
      g.setAttribute('role', 'radiogroup');
      g.setAttribute('aria-label', 'Mode de jeu');
      g.vanteloGroup = true;
    }
    return g;
  }

  function rectOf(n) {
    return {x: n.x, y: n.y, w: Math.max(1, n.w), h: Math.max(1, n.h)};
  }

  function union(a, b) {
    var x = Math.min(a.x, b.x), y = Math.min(a.y, b.y);
    return {x: x, y: y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y};
  }

  var WHOLE = {x: 0, y: 0, w: WIDTH, h: HEIGHT};
  var children = [];  // by node: how many nodes it holds
  var boxes = [];     // by node: the box its element's place is measured in (its parent's, or its group's)

  var placing = 0;  // the rebuild under way: each parent keeps the last element placed in it

  function isNodeElement(x) {
    return !!x && (x.vanteloRole !== undefined || x.vanteloGroup === true);
  }

  // `el` as the next of the nodes' elements in `parentEl`, after its own texts; moved only
  // when it is not there already: a moved element is laid out anew, and loses the focus.
  function put(parentEl, el) {
    var last = parentEl.vanteloPlacing === placing ? parentEl.vanteloLast : null;
    parentEl.vanteloPlacing = placing;
    parentEl.vanteloLast = el;
    if (el.parentNode === parentEl && (last ? el.previousSibling === last : !isNodeElement(el.previousSibling))) return;
    var before = last ? last.nextSibling : parentEl.firstChild;
    while (!last && before && !isNodeElement(before)) before = before.nextSibling;
    parentEl.insertBefore(el, before);
  }

  // Every element in its place in the tree, made anew where the nodes' ids or roles changed.
  function rebuild() {
    ++placing;
    children = nodes.map(function () { return 0; });
    nodes.forEach(function (n) { if (n.parent >= 0) children[n.parent]++; });
    var groups = {};
    nodes.forEach(function (n) {
      if (n.role === R.Option && n.parent >= 0)
        groups[n.parent] = groups[n.parent] ? union(groups[n.parent], rectOf(n)) : rectOf(n);
    });
    // What is gone goes first, so that what stays is not moved around it.
    var keep = {};
    nodes.forEach(function (n) {
      keep[n.id] = true;
      if (n.role === R.Option && n.parent >= 0) keep['group:' + n.parent] = true;
    });
    for (var id in elements) {
      if (keep[id]) continue;
      if (elements[id].parentNode) elements[id].parentNode.removeChild(elements[id]);
      delete elements[id];
    }
    boxes = [];
    nodes.forEach(function (n, i) {
      var el = elements[n.id];
      if (!el || el.vanteloRole !== n.role) {
        if (el && el.parentNode) el.parentNode.removeChild(el);
        el = elements[n.id] = make(n);
      }
      var parentEl = n.parent >= 0 ? elements[nodes[n.parent].id] : layer;
      var box = n.parent >= 0 ? rectOf(nodes[n.parent]) : WHOLE;
      if (n.role === R.Option && n.parent >= 0) {
        var g = groupOf(n.parent), gbox = groups[n.parent];
        place(g, gbox, box);
        if (g.vanteloPut !== placing) put(parentEl, g);
        g.vanteloPut = placing;
        parentEl = g;
        box = gbox;
      }
      boxes[i] = box;
      update(el, n, box, children[i] > 0);
      put(parentEl, el);
    });
  }

  // While a box or the menu is open the window does not answer: only it is there to read.
  function hideBehind() {
    nodes.forEach(function (n, i) {
      if (n.parent < 0) flag(elements[n.id], 'aria-hidden', modal >= 0 && i !== modal);
    });
  }

  // A description from the program (web_backend.cpp): how many nodes, the focus, the open
  // box, and only the nodes that changed, by their index. It is shown with the picture it
  // describes (rows.js), so that a frame of a roll lays out and paints once.
  var pending = null;

  function describe(d) {
    if (!pending) pending = {nodes: {}};
    pending.count = d.count;
    pending.focus = d.focus;
    pending.modal = d.modal;
    for (var i in d.nodes) pending.nodes[i] = d.nodes[i];
    VanteloRows.hold();
  }

  function show() {
    if (!pending) return;
    var d = pending;
    pending = null;
    var changed = [], reshaped = d.count !== nodes.length;
    nodes.length = d.count;
    for (var k in d.nodes) {
      var i = +k, n = d.nodes[k], was = nodes[i];
      if (i >= d.count) continue;
      if (!was || was.id !== n.id || was.role !== n.role || was.parent !== n.parent) reshaped = true;
      // What a node holds is placed within it: it moves with it.
      else if (was.x !== n.x || was.y !== n.y || was.w !== n.w || was.h !== n.h) reshaped = true;
      nodes[i] = n;
      changed.push(i);
    }
    var modalWas = modal;
    focus = d.focus;
    modal = d.modal;
    if (reshaped) {
      rebuild();
    } else {
      changed.forEach(function (i) { update(elements[nodes[i].id], nodes[i], boxes[i], children[i] > 0); });
    }
    if (reshaped || modal !== modalWas) hideBehind();
    refocus();
  }
  VanteloRows.alsoShow(show);

  // The focus moves before the picture's rows are written, where it can: the page is still
  // laid out from the last frame then, and the move costs no layout of the new rows inside the
  // program's task (20 ms on a CPU slowed 6 x, at a roll's start), nor a frame of its own.
  function focusAhead() {
    var i = pending ? pending.focus : -1;
    if (i < 0 || i >= pending.count || !nodes[i]) return;
    var n = pending.nodes[i] || nodes[i];
    if (n.id !== nodes[i].id || n.role !== nodes[i].role) return;  // its element is still to be made
    focusOn(elements[n.id]);
  }
  VanteloRows.alsoShow(focusAhead, true);

  // The live region reads each new sentence once; a box's text is read as it takes the focus.
  function say(text, kind) {
    if (kind !== S.Event) return;
    var p = document.createElement('p');
    p.textContent = text;
    said.appendChild(p);
    while (said.childNodes.length > SAID_KEPT) said.removeChild(said.firstChild);
  }

  // When the program has ended, the page's own box is all there is.
  function end() {
    layer.hidden = true;
  }

  function refocus() {
    if (focus >= 0 && nodes[focus]) focusOn(elements[nodes[focus].id]);
  }

  function focusOn(el) {
    if (el && el.parentNode && document.activeElement !== el && VanteloPage.running()) el.focus({preventScroll: true});
  }

  // The page shows itself whole: once the screen has its rows, its font and its size, so that
  // nothing seen moves as it comes up (a hidden element neither shifts nor takes the focus).
  (document.fonts ? document.fonts.ready : Promise.resolve()).then(function () {
    document.getElementById('game').classList.add('up');
    cover();
    refocus();
  });

  return {describe: describe, say: say, end: end};
})();
