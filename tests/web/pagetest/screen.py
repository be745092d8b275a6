"""The screen as the page shows it: each row's text and, per cell, its computed colours."""

# The text-mode palette as the page's computed colours give it.
PALETTE = ["#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
           "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"]

_READ = """
const rows = [...document.querySelectorAll('#screen .row')];
const withColours = arguments[0];
return rows.map(row => {
  const cells = [];
  if (withColours)
    for (const span of row.children) {
      const s = getComputedStyle(span);
      for (const _ of span.textContent) cells.push([s.color, s.backgroundColor]);
    }
  return [row.textContent, cells];
});
"""


def _hex(css):
    parts = css[css.index("(") + 1:css.index(")")].split(",")
    return "#" + "".join(f"{int(float(p)):02X}" for p in parts[:3])


def read(driver, colours=False):
    """Screen: .text[y] the 25 rows, .colour(x, y) palette numbers (with colours)."""
    return Screen(driver.execute_script(_READ, colours))


class Screen:
    def __init__(self, rows):
        self.text = [r[0] for r in rows]
        self._cells = [[(_hex(c), _hex(b)) for c, b in r[1]] for r in rows]

    def at(self, x, y, n=1):
        row = self.text[y] if y < len(self.text) else ""
        return row[x:x + n]

    def has(self, needle):
        return any(needle in row for row in self.text)

    def colour(self, x, y):
        fore, back = self._cells[y][x]
        return (PALETTE.index(fore) if fore in PALETTE else fore, PALETTE.index(back) if back in PALETTE else back)

    def colours(self, y):
        """Row y's (fore, back) cell by cell, as the page computes them."""
        return self._cells[y]

    def dump(self):
        return "\n".join(f"{y:2} |{row}|" for y, row in enumerate(self.text))
