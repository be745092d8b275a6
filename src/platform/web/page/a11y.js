// For screen readers: over the drawn screen (hidden from them), one real element for each
// control the program describes, where its cells are, and the browser's focus on the one that
// has the game's focus. The elements take no pointer and no key: clicks and taps fall through
// to the cells and keys go to the game as before (keys.js). A reader's own "activate" on an
// element is a click on its cells, and its moving the focus (browse mode) moves the game's.
// What happens is read out by one polite live region.
'use strict';

var VanteloA11y = (function () {
  var R = VanteloProtocol.Role, S = VanteloProtocol.Spoken, T = VanteloProtocol.EventType;
  var WIDTH = VanteloRows.width, HEIGHT = VanteloRows.height, screenEl = VanteloRows.screen;
  var SAID_KEPT = 4;  // sentences left in the live region, for a reader that comes late
  // Orca reads a live region's new text a tenth of a second after it comes, after whatever a
  // focus that moves meanwhile makes it say: the focus waits that long, and more, to come after.
  var SAID_FIRST_MS = 250;
  // The application takes the focus first, once: Orca goes into focus mode for it, where the
  // keys reach the game, and stays there for the controls inside. It reads the application's
  // description then (the page's line on the keys). The control's turn comes once Orca has
  // taken that in: a focus that follows too soon would be read alone.
  var ENTER_MS = 300;
  // A description given to the control the focus is about to reach comes a frame or two before
  // the focus: Chromium tells a change that comes with it after it, and Orca says it twice.
  var TOLD_MS = 100;
  var entered = false;

  var layer = document.getElementById('a11y');
  // Orca goes into focus mode, where the keys reach the game, for any control inside a
  // toolbar, whatever focus it saw before: the application alone does so only when Orca sees
  // its own focus, which it may miss as the page comes up. Above the application, the toolbar
  // is not named with the controls.
  layer.setAttribute('role', 'toolbar');
  var said = document.getElementById('said');
  // The page's own line on how to play by keys, if it has one: the application's description.
  var help = document.getElementById('a11y-help');
  var nodes = [], focus = -1, modal = -1;
  var elements = {};  // node id -> element
  var resting = false;  // the program waits for the player: the focus may move
  var news = [];        // sentences said, not yet given to the reader
  var boxes = 0;        // boxes made, for their parts' ids
  var moving = false;   // the page's own focus() under way
  var holding = 0;      // the focus waits (hold())
  // The last key was Alt with a digit: Orca takes that for a change of tab and ignores text
  // that comes after it, a live region's too, until another key. The sentences go with the
  // focus instead, as the description of the control it lands on.
  var altDigit = false;
  var toldOn = null;  // the element whose description carries them
  var told = document.createElement('span');
  told.id = 'a11y-told';
  told.hidden = true;
  layer.appendChild(told);

  // The layer covers the screen exactly, whatever fit.js makes of it.
  function cover() {
    layer.style.left = screenEl.offsetLeft + 'px';
    layer.style.top = screenEl.offsetTop + 'px';
    layer.style.width = screenEl.offsetWidth + 'px';
    layer.style.height = screenEl.offsetHeight + 'px';
  }
  if (window.ResizeObserver) new ResizeObserver(cover).observe(screenEl);
  window.addEventListener('resize', cover);

  function acts(n) {
    return n.role === R.Button || n.role === R.Option || n.role === R.MenuItem;
  }

  function middle(n, type) {
    return {type: type, button: 0, x: n.x + (n.w >> 1), y: n.y + (n.h >> 1)};
  }

  // A reader's activation: the control pressed as a mouse does, on its middle cell.
  function press(e) {
    var n = e.currentTarget.vanteloNode;
    if (!n || !VanteloPage.running()) return;
    VanteloPage.input(middle(n, T.Press));
    VanteloPage.input(middle(n, T.Release));
  }

  // A reader that moves the focus itself (browse mode, a touch) moves the game's there: Enter
  // then presses what it said. Only enabled controls can take it (focusable()).
  layer.addEventListener('focusin', function (e) {
    var n = e.target.vanteloNode;
    if (moving || !n || !acts(n) || !VanteloPage.running()) return;
    if (focus >= 0 && nodes[focus] && nodes[focus].id === n.id) return;
    VanteloPage.input(middle(n, T.Focus));
  });
  // An element kept focusable while it had the focus is set right once it has lost it.
  layer.addEventListener('focusout', function (e) {
    var el = e.target;
    setTimeout(function () { if (el.vanteloNode) focusable(el, el.vanteloNode); }, 0);
  });

  window.addEventListener('keydown', function (e) {
    if (/^(Alt|AltGraph|Shift|Control|Meta|OS)$/.test(e.key)) return;
    altDigit = e.altKey && /^(Digit|Numpad)[0-9]$/.test(e.code);
  }, true);
  window.addEventListener('pointerdown', function () { altDigit = false; }, true);

  var ROLES = {};
  ROLES[R.Window] = 'application';
  ROLES[R.Button] = 'button';
  ROLES[R.Option] = 'radio';
  ROLES[R.Dialog] = 'dialog';
  ROLES[R.Menu] = 'menu';
  ROLES[R.MenuItem] = 'menuitem';

  // Each part of a box's name an element of its own, never shown: read once, as its name, and
  // not again as text inside it.
  function part(box, name) {
    var p = document.createElement('span');
    p.hidden = true;
    p.id = 'a11y-box' + box + '-' + name;
    return p;
  }

  function make(n) {
    var el = document.createElement('div');
    if (ROLES[n.role]) el.setAttribute('role', ROLES[n.role]);
    if (n.role === R.Window) {
      el.tabIndex = -1;
      if (help) el.setAttribute('aria-describedby', help.id);
    }
    if (n.role === R.Dialog) {
      // A box made anew each time, so that a reader takes the next one for a new box.
      el.setAttribute('aria-modal', 'true');
      var k = ++boxes;
      el.vanteloParts = {said: part(k, 'said'), title: part(k, 'title'), text: part(k, 'text')};
      for (var p in el.vanteloParts) el.appendChild(el.vanteloParts[p]);
    }
    if (acts(n)) el.addEventListener('click', press);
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

  // Sentences read as one: each ends as a sentence does.
  function joined(sentences) {
    return sentences.map(function (s) { return /[.!?]$/.test(s) ? s : s + '.'; }).join(' ');
  }

  // A box's name is what it says: the sentences that came with it, its title, its message.
  function nameBox(el) {
    var ids = [];
    for (var p in el.vanteloParts) {
      var part = el.vanteloParts[p];
      if (part.firstChild && part.firstChild.data) ids.push(part.id);
    }
    attr(el, 'aria-labelledby', ids.join(' '));
  }

  // Only what the player can reach now takes the focus: an enabled control, of the open box or
  // menu while there is one. The element that has the focus keeps it until the focus moves,
  // as a browser would otherwise drop it to the page.
  function focusable(el, n) {
    var i = nodes.indexOf(n);
    var reachable = acts(n) && n.enabled && (modal < 0 || i === modal || n.parent === modal);
    attr(el, 'tabindex', reachable || el === document.activeElement ? '-1' : null);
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
    } else if (n.role === R.Dialog) {
      setText(el.vanteloParts.title, n.name);
      setText(el.vanteloParts.text, n.text);
      nameBox(el);
    } else {
      if (n.role === R.Frame) attr(el, 'role', 'group');
      attr(el, 'aria-label', n.name ? n.name : null);
    }
    flag(el, 'aria-current', n.current);
    if (acts(n)) {
      flag(el, 'aria-disabled', !n.enabled);
      flag(el, 'aria-keyshortcuts', !!n.accessKey, 'Alt+' + n.accessKey.toUpperCase());
      if (el.vanteloOff !== !n.enabled) el.classList.toggle('off', (el.vanteloOff = !n.enabled));
      focusable(el, n);
    }
    if (n.role === R.Option) attr(el, 'aria-checked', n.selected ? 'true' : 'false');
    if (n.role === R.Button) flag(el, 'aria-pressed', n.selected);
  }

  // The options of one container are a radio group, in an element of their own, named as the
  // program names it.
  function groupOf(parentIndex, name) {
    var id = 'group:' + parentIndex;
    var g = elements[id];
    if (!g) {
      g = elements[id] = document.createElement('div');
      g.setAttribute('role', 'radiogroup');
      g.vanteloGroup = true;
    }
    attr(g, 'aria-label', name || null);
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
  var places = [];    // by node: the box its element's place is measured in (its parent's, or its group's)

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

  // What a box says: a new one, or the same box still open.
  function boxKey(n) {
    return n.name + '\n' + n.text;
  }

  // Every element in its place in the tree, made anew where the nodes' ids or roles changed,
  // and each box anew. A box or the menu goes inside the application, beside the window's
  // controls: a reader in focus mode stays in it. Returns the box made, if any.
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
    places = [];
    var made = [], madeBox = null;
    var app = nodes[0] && nodes[0].role === R.Window ? nodes[0] : null;
    nodes.forEach(function (n, i) {
      var el = elements[n.id];
      var anew = !el || el.vanteloRole !== n.role || (n.role === R.Dialog && el.vanteloKey !== boxKey(n)) ||
                 (n.parent >= 0 && made[n.parent]);
      if (anew) {
        if (el && el.parentNode) el.parentNode.removeChild(el);
        el = elements[n.id] = make(n);
        if (n.role === R.Dialog) {
          el.vanteloKey = boxKey(n);
          madeBox = el;
        }
      }
      made[i] = anew;
      var over = n.parent < 0 && app && i > 0;
      var parentEl = n.parent >= 0 ? elements[nodes[n.parent].id] : over ? elements[app.id] : layer;
      var box = n.parent >= 0 ? rectOf(nodes[n.parent]) : over ? rectOf(app) : WHOLE;
      if (n.role === R.Option && n.parent >= 0) {
        var g = groupOf(n.parent, n.group), gbox = groups[n.parent];
        place(g, gbox, box);
        if (g.vanteloPut !== placing) put(parentEl, g);
        g.vanteloPut = placing;
        parentEl = g;
        box = gbox;
      }
      places[i] = box;
      update(el, n, box, children[i] > 0);
      put(parentEl, el);
    });
    return madeBox;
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

  function apply() {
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
      else if (n.role === R.Dialog && boxKey(was) !== boxKey(n)) reshaped = true;
      nodes[i] = n;
      changed.push(i);
    }
    var modalWas = modal;
    focus = d.focus;
    modal = d.modal;
    var madeBox = null;
    if (reshaped) {
      madeBox = rebuild();
    } else {
      changed.forEach(function (i) { update(elements[nodes[i].id], nodes[i], places[i], children[i] > 0); });
    }
    if (modal !== modalWas && !reshaped)
      nodes.forEach(function (n) { if (acts(n)) focusable(elements[n.id], n); });
    return madeBox;
  }

  // With each picture: the description, then what was said, then the focus. A box made now
  // says the sentences that came with it first, in its name; the others go to the live region
  // before the focus moves (SAID_FIRST_MS), so that the reader has them first.
  function show() {
    var had = layer.contains(document.activeElement);
    var box = pending ? apply() : null;
    if (box && news.length) {
      setText(box.vanteloParts.said, joined(news));
      nameBox(box);
      news = [];
    }
    var target = resting ? focusTarget() : null;
    if (news.length && target && altDigit && target !== document.activeElement) {
      setText(told, joined(news));
      news = [];
      tell(target);
      hold(TOLD_MS);
    }
    if (news.length) {
      // One paragraph for the picture's sentences: Orca may read two that come together in
      // either order.
      var p = document.createElement('p');
      p.textContent = news.length > 1 ? joined(news) : news[0];
      said.appendChild(p);
      news = [];
      while (said.childNodes.length > SAID_KEPT) said.removeChild(said.firstChild);
      hold(SAID_FIRST_MS);
    }
    if (target && !holding) focusOn(target);
    // The control that had the focus is gone (an option hidden as a game starts): the
    // application holds it until the focus may move; on the page itself a reader would leave
    // focus mode.
    else if (had && !layer.contains(document.activeElement)) focusOn(application());
  }
  VanteloRows.alsoShow(show);

  // The sentences in `told` as the description of `el`, until the focus moves on.
  var toldAhead = false;  // told, the focus not there yet
  function tell(el) {
    untell();
    el.vanteloDescribed = el.getAttribute('aria-describedby');
    el.setAttribute('aria-describedby', told.id);
    toldOn = el;
    toldAhead = true;
  }

  function untell() {
    if (!toldOn) return;
    if (toldOn.vanteloDescribed) toldOn.setAttribute('aria-describedby', toldOn.vanteloDescribed);
    else toldOn.removeAttribute('aria-describedby');
    toldOn = null;
  }

  // The focus moves before the picture's rows are written, where it can: the page is still
  // laid out from the last frame then, and the move costs no layout of the new rows inside the
  // program's task (20 ms on a CPU slowed 6 x, at a roll's start), nor a frame of its own.
  function focusAhead() {
    var i = pending ? pending.focus : -1;
    if (i < 0 || !resting || news.length || holding || pending.modal >= 0 || i >= pending.count || !nodes[i]) return;
    var n = pending.nodes[i] || nodes[i];
    if (n.id !== nodes[i].id || n.role !== nodes[i].role || !n.enabled) return;  // its element is still to be made
    focusOn(elements[n.id]);
  }
  VanteloRows.alsoShow(focusAhead, true);

  // The live region reads each new sentence once; a box's text is read as its name.
  function say(text, kind) {
    if (kind !== S.Event) return;
    news.push(text);
    VanteloRows.hold();
  }

  // When the program waits for the player, and when it goes on without: the focus moves only
  // while it waits, once, to where the game's focus rests, not through each control a roll or
  // the computer's turn passes on the way.
  function rest(now) {
    resting = now;
  }

  // When the program has ended, the page's own box is all there is.
  function end() {
    layer.hidden = true;
  }

  function application() {
    var el = nodes[0] && nodes[0].role === R.Window ? elements[nodes[0].id] : null;
    return el && el.parentNode ? el : null;
  }

  function focusTarget() {
    var n = focus >= 0 ? nodes[focus] : null;
    var el = n && elements[n.id];
    return el && n.enabled && el.parentNode ? el : null;
  }

  function refocus() {
    if (resting && !holding) focusOn(focusTarget());
  }

  // The focus stays where it is for `ms` from now at least, then goes where the game's rests.
  var holdEnd = 0;
  function hold(ms) {
    var end = Date.now() + ms;
    if (holding && end <= holdEnd) return;
    clearTimeout(holding);
    holdEnd = end;
    holding = setTimeout(function () {
      holding = 0;
      refocus();
    }, ms);
  }

  function focusOn(el) {
    if (!el || !el.parentNode || document.activeElement === el || !VanteloPage.running()) return;
    var app = application();
    if (!entered && app && el !== app) {
      entered = true;
      focusOn(app);
      hold(ENTER_MS);
      return;
    }
    // Read once: the application that holds the focus later is named alone.
    if (app && el !== app) app.removeAttribute('aria-describedby');
    var from = document.activeElement;
    // Sentences the focus has not reached yet go with it where it lands, past the application
    // that holds it meanwhile.
    if (toldOn && toldOn !== el && !(toldAhead && el === app)) {
      if (toldAhead) tell(el);
      else untell();
    }
    if (el === toldOn) toldAhead = false;
    attr(el, 'tabindex', '-1');
    moving = true;
    try {
      el.focus({preventScroll: true});
    } finally {
      moving = false;
    }
    if (from && from.vanteloNode) focusable(from, from.vanteloNode);
  }

  // The page shows itself whole: once the screen has its rows, its font and its size, so that
  // nothing seen moves as it comes up (a hidden element neither shifts nor takes the focus).
  (document.fonts ? document.fonts.ready : Promise.resolve()).then(function () {
    document.getElementById('game').classList.add('up');
    cover();
    refocus();
  });

  return {describe: describe, say: say, rest: rest, end: end, focusGame: refocus};
})();
