"""VANTELO's window on the page: where its controls are, read as a player reads them. The
cells come from tests/game/golden/board.txt, which the headless tests write from the
window's table."""
import json
from collections import namedtuple

from pagetest.browser import ROOT

BOARD = ROOT / "tests" / "game" / "golden" / "board.txt"
GOLDEN = ROOT / "tests" / "game" / "golden" / "first_picture.txt"


class Cells(namedtuple("Cells", "x y w h")):
    @property
    def mid_x(self):
        return self.x + self.w // 2

    @property
    def mid_y(self):
        return self.y + self.h // 2


def _read(path):
    table = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            name, index, *rect = line.split()
            table[name, int(index)] = Cells(*map(int, rect))
    return table


_TABLE = _read(BOARD)


def cells(name, index=0):
    """The screen cells of control `name` (element `index` of an array)."""
    return _TABLE[name, index]


WINDOW = cells("Vantelo")
DIE_LEFT = (cells("DE1").x, cells("DE2").x)
DIE_TOP, DIE_WIDTH, DIE_HEIGHT = cells("DE1").y, cells("DE1").w, cells("DE1").h
SHUTTER_TOP, SHUTTER_CAPTION = cells("Volet", 1).y, cells("Volet", 1).mid_y
PLAYERS_ROW = cells("cdoJ", 1).y
BUTTONS_TOP, BUTTONS_MID = cells("btcQuitter").y, cells("btcQuitter").mid_y
QUIT_X, NEXT_X, DICE_LEFT = cells("btcQuitter").mid_x, cells("btcSuivant").mid_x, cells("btcDes").x
DATE_ROW, DATE_LEFT, DATE_WIDTH = cells("etiDteHre").y, cells("etiDteHre").x, cells("etiDteHre").w


def read_golden():
    """The headless first picture: 25 rows of glyphs, then 25 rows of attributes (back * 16
    + fore, two hex digits a cell)."""
    lines = GOLDEN.read_text(encoding="utf-8").split("\n")
    glyphs, attrs = lines[:25], lines[26:51]
    return glyphs, [[int(row[2 * x:2 * x + 2], 16) for x in range(80)] for row in attrs]


def shutter_left(k):
    return cells("Volet", k).x


def option(k):
    """The cell a click on option button k ("VS ordi", "2 joueurs"...) lands on."""
    c = cells("cdoJ", k)
    return c.mid_x, c.y


def option_set(s, k):
    """Option button k shows its dot."""
    return s.at(cells("cdoJ", k).x + 1, PLAYERS_ROW) == "•"


def inside_die(x, y):
    if y <= DIE_TOP or y >= DIE_TOP + DIE_HEIGHT - 1:
        return False
    return any(left < x < left + DIE_WIDTH - 1 for left in DIE_LEFT)


def pips(s, die):
    left = DIE_LEFT[die]
    return sum(s.at(left + 1, y, DIE_WIDTH - 2).count("*") for y in range(DIE_TOP + 1, DIE_TOP + DIE_HEIGHT - 1))


def dice(s):
    return "|".join(s.at(left + 1, y, DIE_WIDTH - 2) for left in DIE_LEFT
                    for y in range(DIE_TOP + 1, DIE_TOP + DIE_HEIGHT - 1))


def focused_at(s, x, y):
    """A focused command button has a double border."""
    return s.at(x, y) == "╔"


def focused_shutter(s):
    return next((k for k in range(1, 10) if focused_at(s, shutter_left(k), SHUTTER_TOP)), None)


def shutter_open(s, k):
    """An open shutter's digit is its access key, yellow; a closed one's is dark grey."""
    return s.colour(shutter_left(k) + 2, SHUTTER_CAPTION)[0] == 14


def open_shutters(s):
    return {k for k in range(1, 10) if shutter_open(s, k)}


def choice(total, open_):
    """One open shutter worth `total`, or else two; empty when no choice is left."""
    if 1 <= total <= 9 and total in open_:
        return [total]
    for a in range(1, 10):
        b = total - a
        if a < b <= 9 and a in open_ and b in open_:
            return [a, b]
    return []


def player_label(k):
    c = cells("etiJoueur", k)
    return c.x, c.y, c.w


def in_game(s):
    return s.at(*player_label(1)) == "Joueur 1:"


def player(s):
    c = cells("etiNumJoueur")
    return s.at(c.x, c.y)


def score(s, k):
    c = cells("etiScore", k)
    t = s.at(c.x, c.y, c.w).strip()
    return int(t) if t else None


# The first picture is complete once the whole screen is there with the window's title, the
# button that starts and the date line, painted last: (x, y, width, text it holds, or None
# for any text at all). The page's one definition, for the tests and the benchmarks alike;
# in a game, the players' line holds the scores instead of the button's caption.
_NEXT = cells("btcSuivant")
_WHOLE = [(WINDOW.x, WINDOW.y, WINDOW.w, "VANTELO"), (DATE_LEFT, DATE_ROW, 4, None), (79, 24, 1, None)]
COMPLETE = _WHOLE[:1] + [(_NEXT.x, _NEXT.mid_y, _NEXT.w, "Commencer")] + _WHOLE[1:]
COMPLETE_IN_GAME = _WHOLE[:1] + [(*player_label(1), "Joueur 1:")] + _WHOLE[1:]


def _holds(s, checks):
    return len(s.text) == 25 and all(want in s.at(x, y, n) if want else s.at(x, y, n).strip()
                                     for x, y, n, want in checks)


def window_up(s):
    return _holds(s, COMPLETE)


def window_in_game(s):
    return _holds(s, COMPLETE_IN_GAME)


# The first picture's test as a JavaScript function of the page's row elements, for scripts
# that watch the page from inside.
COMPLETE_JS = """(rows => rows.length >= 25 && %s.every(([x, y, n, want]) => {
  const t = rows[y].textContent.slice(x, x + n);
  return want ? t.includes(want) : t.trim() !== '';
}))""" % json.dumps(COMPLETE)

# For the benchmarks, from the navigation's start: window.__picture when the first picture is
# complete in the page, window.__painted when it is on the screen (its font loaded, and the
# frame after the one that shows it); window.__pictureText the rows then. Run after the load
# (WebKit's scripts "on a new document", webkit.py), it takes a picture already there.
FIRST_PICTURE_JS = """
window.__picture = window.__painted = null;
(() => {
  const watch = new MutationObserver(look);
  function look() {
    const rows = document.querySelectorAll('#screen .row');
    if (!%s(rows)) return;
    watch.disconnect();
    window.__picture = performance.now();
    window.__pictureText = [...rows].map(r => r.textContent);
    document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => {
      window.__painted = performance.now();
    })));
  }
  watch.observe(document, {subtree: true, childList: true, characterData: true});
  look();
})();
""" % COMPLETE_JS
