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
  var shape = '';     // the ids, roles and parents the elements were laid out for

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

  function flag(el, name, on, value) {
    if (on) el.setAttribute(name, value || 'true');
    else el.removeAttribute(name);
  }

  // A frame with nothing left inside is one thing its name tells, read as text; a label too.
  function update(el, n, box, hasChildren) {
    el.vanteloNode = n;
    el.id = 'a11y-' + n.id.replace(/\W/g, '_');
    var s = el.style;
    s.left = (n.x - box.x) / box.w * 100 + '%';
    s.top = (n.y - box.y) / box.h * 100 + '%';
    s.width = n.w / box.w * 100 + '%';
    s.height = n.h / box.h * 100 + '%';
    var asText = n.role === R.Label || (n.role === R.Frame && !hasChildren);
    if (asText) {
      el.removeAttribute('role');
      el.removeAttribute('aria-label');
      if (!el.vanteloSaid) {
        el.vanteloSaid = document.createElement('span');
        el.vanteloSaid.className = 'sr';
        el.appendChild(el.vanteloSaid);
      }
      if (el.vanteloSaid.textContent !== n.name) el.vanteloSaid.textContent = n.name;
    } else {
      if (n.role === R.Frame) el.setAttribute('role', 'group');
      if (n.name) el.setAttribute('aria-label', n.name);
      else el.removeAttribute('aria-label');
    }
    if (el.vanteloText) {
      el.vanteloText.textContent = n.text;
      // A box without a title is named by its message.
      if (!n.name) el.setAttribute('aria-labelledby', el.vanteloText.id);
      else el.removeAttribute('aria-labelledby');
    }
    var acts = n.role === R.Button || n.role === R.Option || n.role === R.MenuItem;
    if (acts) {
      flag(el, 'aria-disabled', !n.enabled);
      flag(el, 'aria-keyshortcuts', !!n.accessKey, 'Alt+' + n.accessKey.toUpperCase());
      el.classList.toggle('off', !n.enabled);
    }
    if (n.role === R.Option) el.setAttribute('aria-checked', n.selected ? 'true' : 'false');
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

  // Every element in its place in the tree, made anew only where the nodes' ids, roles or
  // parents changed; otherwise only the nodes that changed are touched.
  function layout(changed) {
    var now = nodes.map(function (n) { return n.id + '/' + n.role + '/' + n.parent; }).join('|');
    var rebuild = now !== shape;
    shape = now;
    var children = nodes.map(function () { return 0; });
    nodes.forEach(function (n) { if (n.parent >= 0) children[n.parent]++; });
    var boxes = [], groups = {};
    var whole = {x: 0, y: 0, w: WIDTH, h: HEIGHT};
    nodes.forEach(function (n, i) {
      if (n.role === R.Option && n.parent >= 0)
        groups[n.parent] = groups[n.parent] ? union(groups[n.parent], rectOf(n)) : rectOf(n);
    });
    var keep = {};
    nodes.forEach(function (n, i) {
      var el = elements[n.id];
      if (!el || el.vanteloRole !== n.role) el = elements[n.id] = make(n);
      keep[n.id] = true;
      var parentEl = n.parent >= 0 ? elements[nodes[n.parent].id] : layer;
      var box = n.parent >= 0 ? boxes[n.parent] : whole;
      if (n.role === R.Option && n.parent >= 0) {
        var g = groupOf(n.parent), gbox = groups[n.parent];
        keep['group:' + n.parent] = true;
        if (rebuild) {
          g.style.left = (gbox.x - box.x) / box.w * 100 + '%';
          g.style.top = (gbox.y - box.y) / box.h * 100 + '%';
          g.style.width = gbox.w / box.w * 100 + '%';
          g.style.height = gbox.h / box.h * 100 + '%';
          if (g.parentNode !== parentEl || g.vanteloPlaced !== shape) parentEl.appendChild(g);
          g.vanteloPlaced = shape;
        }
        parentEl = g;
        box = gbox;
      }
      boxes[i] = rectOf(n);
      if (rebuild || changed[i]) update(el, n, box, children[i] > 0);
      if (rebuild) parentEl.appendChild(el);
    });
    if (rebuild) {
      for (var id in elements) {
        if (keep[id]) continue;
        if (elements[id].parentNode) elements[id].parentNode.removeChild(elements[id]);
        delete elements[id];
      }
    }
    // While a box or the menu is open the window does not answer: only it is there to read.
    nodes.forEach(function (n, i) {
      if (n.parent < 0) flag(elements[n.id], 'aria-hidden', modal >= 0 && i !== modal);
    });
  }

  // A description from the program (web_backend.cpp): how many nodes, the focus, the open
  // box, and only the nodes that changed, by their index.
  function describe(d) {
    nodes.length = d.count;
    var changed = {};
    for (var i in d.nodes) {
      nodes[+i] = d.nodes[i];
      changed[+i] = true;
    }
    focus = d.focus;
    modal = d.modal;
    layout(changed);
    refocus();
  }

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
    if (focus >= 0 && nodes[focus] && VanteloPage.running()) {
      var el = elements[nodes[focus].id];
      if (el && document.activeElement !== el) el.focus({preventScroll: true});
    }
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
