"""VANTELO's window on the page: where its controls are, read as a player reads them."""

DIE_LEFT = (25, 43)   # frames 11 x 5 from row 3
DIE_TOP, DIE_WIDTH, DIE_HEIGHT = 3, 11, 5
SHUTTER_TOP, SHUTTER_CAPTION = 11, 12
PLAYERS_ROW = 17
BUTTONS_TOP, BUTTONS_MID = 19, 20
QUIT_X, NEXT_X, DICE_LEFT = 18, 32, 40
DATE_ROW, DATE_LEFT, DATE_WIDTH = 22, 12, 41


def shutter_left(k):
    return 13 + 6 * (k - 1)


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


def in_game(s):
    return s.at(12, PLAYERS_ROW, 9) == "Joueur 1:"


def player(s):
    return s.at(63, BUTTONS_MID)


def score(s, k):
    t = s.at(21 + 14 * (k - 1), PLAYERS_ROW, 4).strip()
    return int(t) if t else None


def window_up(s):
    """The picture is complete once the date line, painted last, is there."""
    return "VANTELO" in s.at(0, 1, 80) and "Commencer" in s.at(26, BUTTONS_MID, 13) and \
        s.at(DATE_LEFT, DATE_ROW, 4).strip() != ""
