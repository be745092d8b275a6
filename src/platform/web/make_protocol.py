#!/usr/bin/python3
"""protocol.js, the page's half of what it shares with the program: platform::Key's
numbers, PageEvent's types and fields, what ends a wait (PageWake), a glance, the keyboard buffer's
size and beep (KeyBuffer), the roles of a description's nodes and the kinds of sentence, and the
screen's size, read from the C++ headers, so that a change there reaches the page with the next
build; and the font's metrics (font.json), which the page sizes its cells by.

    make_protocol.py OUT
    make_protocol.py --list    what it reads, for CMake (;-separated)
"""
import json
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
PLATFORM = HERE.parent
SOURCES = {"input_h": PLATFORM / "input.h", "page_event_h": HERE / "page_event.h",
           "key_buffer_h": PLATFORM / "forms" / "key_buffer.h", "description_h": PLATFORM / "forms" / "description.h",
           "backend_h": PLATFORM / "backend.h", "screen_h": PLATFORM / "screen.h", "font_json": HERE / "font.json"}


def enum(text, name):
    """{member: number} of the C++ enum `name`, counting as C++ does."""
    m = re.search(r"enum\s+class\s+" + name + r"\b[^{]*\{(.*?)\}", text, re.S)
    if not m:
        sys.exit(f"make_protocol.py: no enum class {name}")
    body = re.sub(r"//[^\n]*", "", m.group(1))
    members, n = {}, 0
    for item in filter(None, (i.strip() for i in body.split(","))):
        member, _, value = (p.strip() for p in item.partition("="))
        n = int(value, 0) if value else n
        members[member] = n
        n += 1
    return members


def fields(text, name):
    """The member names of struct `name`, in order; every one an int32_t."""
    m = re.search(r"struct\s+" + name + r"\s*\{(.*?)\}", text, re.S)
    if not m:
        sys.exit(f"make_protocol.py: no struct {name}")
    body = re.sub(r"//[^\n]*", "", m.group(1))
    out = []
    for decl in filter(None, (d.strip() for d in body.split(";"))):
        kind, _, member = decl.rpartition(" ")
        if kind.strip() != "int32_t":
            sys.exit(f"make_protocol.py: {name}.{member} is not an int32_t")
        out.append(member)
    return out


def constant(text, name):
    """The number of `[static] constexpr ... name = N;`, digit separators and all."""
    m = re.search(r"\bconstexpr\s+[\w:]+\s+" + name + r"\s*=\s*([0-9'.]+)\s*;", text)
    if not m:
        sys.exit(f"make_protocol.py: no constant {name}")
    return float(m.group(1).replace("'", ""))


def screen_size(text):
    """kScreenWidth and kScreenHeight of screen.h."""
    return {"width": int(constant(text, "kScreenWidth")), "height": int(constant(text, "kScreenHeight"))}


def font(text):
    """The page's cell in font units: the em, the advance and ascent + descent (the row)."""
    metrics = json.loads(text)
    return {key: metrics[key] for key in ("unitsPerEm", "advance", "row")}


def protocol(input_h, page_event_h, key_buffer_h, description_h, backend_h, screen_h, font_json):
    return {"Key": enum(input_h, "Key"), "EventType": enum(page_event_h, "PageEventType"),
            "eventFields": fields(page_event_h, "PageEvent"), "Wake": enum(page_event_h, "PageWake"),
            "glanceMs": constant(page_event_h, "kPageGlanceMs"),
            "keyBuffer": {"capacity": int(constant(key_buffer_h, "kCapacity")),
                          "room": int(constant(key_buffer_h, "kRoom")),
                          "beepHz": constant(key_buffer_h, "kBeepHz"),
                          "beepMs": constant(key_buffer_h, "kBeepNs") / 1e6},
            "Role": enum(description_h, "Role"), "Spoken": enum(backend_h, "Spoken"),
            "screen": screen_size(screen_h), "font": font(font_json)}


def script():
    p = protocol(**{name: path.read_text(encoding="utf-8") for name, path in SOURCES.items()})
    return ("// Written by make_protocol.py from platform::Key, PageEvent, PageWake, kPageGlanceMs (page_event.h),\n"
            "// KeyBuffer (key_buffer.h), Description::Role, Backend::Spoken, the screen's size and font.json.\n"
            "'use strict';\nvar VanteloProtocol = Object.freeze(" + json.dumps(p, indent=1) + ");\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if sys.argv[1] == "--list":
        print(";".join(str(path) for path in SOURCES.values()), end="")
        return
    Path(sys.argv[1]).write_text(script(), encoding="utf-8")


if __name__ == "__main__":
    main()
