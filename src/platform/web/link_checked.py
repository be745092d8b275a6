#!/usr/bin/python3
"""Runs the web link and fails it when the Asyncify list names a function the program
does not have: a renamed or inlined function would silently drop out of the list.

    link_checked.py COMMAND...
"""
import os
import subprocess
import sys

# emscripten's JavaScript tools need Debian's node modules, whatever node is first on PATH.
env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
run = subprocess.run(sys.argv[1:], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
sys.stdout.write(run.stdout)
stale = [line for line in run.stdout.splitlines() if "Asyncify onlylist contained a non-" in line]
if run.returncode == 0 and stale:
    sys.stdout.write("link_checked.py: asyncify.txt names what the program lacks:\n  " + "\n  ".join(stale) + "\n")
    sys.exit(1)
sys.exit(run.returncode)
