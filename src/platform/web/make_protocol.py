#!/usr/bin/python3
"""protocol.js, the page's half of what it shares with the program: platform::Key's
numbers, and PageEvent's types and fields, read from the C++ headers, so that a change
there reaches the page with the next build.

    make_protocol.py INPUT_H PAGE_EVENT_H OUT
"""
import json
import re
import sys
from pathlib import Path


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


def protocol(input_h, page_event_h):
    return {"Key": enum(input_h, "Key"), "EventType": enum(page_event_h, "PageEventType"),
            "eventFields": fields(page_event_h, "PageEvent")}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    p = protocol(Path(sys.argv[1]).read_text(encoding="utf-8"), Path(sys.argv[2]).read_text(encoding="utf-8"))
    Path(sys.argv[3]).write_text(
        "// Written by make_protocol.py from platform::Key and PageEvent (page_event.h).\n"
        "'use strict';\nvar VanteloProtocol = Object.freeze(" + json.dumps(p, indent=1) + ");\n",
        encoding="utf-8")


if __name__ == "__main__":
    main()
