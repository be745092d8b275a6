#!/usr/bin/python3
"""Writes each file of the built site compressed beside it, FILE.gz and (with Python's
brotli) FILE.br, for servers that send them as they are (serve.py, or any static server
set to take precompressed files); copies left from files that are gone are removed.

    compress_site.py SITE_DIR
"""
import gzip
import os
import sys
from pathlib import Path

try:
    import brotli
except ImportError:
    brotli = None

SUFFIXES = (".gz", ".br")
# Formats compressed already: a second pass gains nothing.
PACKED = {".png", ".woff2", ".gz", ".br"}


# Without brotli, no .br at all: one left from an earlier build would be stale.
CODERS = {".gz": lambda data: gzip.compress(data, 9, mtime=0),
          ".br": brotli and (lambda data: brotli.compress(data, quality=11))}


def write(path, data):
    """Replaces `path` whole, so that no server ever reads half of it."""
    temp = path.with_name(path.name + ".part")
    temp.write_bytes(data)
    os.replace(temp, path)


def compress(site):
    for path in sorted(site.iterdir()):
        if path.suffix in SUFFIXES:
            if not path.with_suffix("").is_file():
                path.unlink()
            continue
        if not path.is_file() or path.is_symlink() or path.suffix == ".part":
            continue
        data = path.read_bytes()
        for suffix, code in CODERS.items():
            out = path.with_name(path.name + suffix)
            packed = code(data) if code and path.suffix not in PACKED else None
            if packed is not None and len(packed) < len(data):
                if not out.is_file() or out.read_bytes() != packed:
                    write(out, packed)
            elif out.exists():
                out.unlink()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    compress(Path(sys.argv[1]))


if __name__ == "__main__":
    main()
