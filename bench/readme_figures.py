#!/usr/bin/python3
"""Runs the benchmarks and writes what they print into docs/benchmarks.md, in place: each block
between a marker and its end is the output of the tool the marker names, with the
arguments it gives, fenced as a code block.

    <!-- figures: bench_games --seeds 2000 -->
    ```
    ...what `bench_games --seeds 2000` printed...
    ```
    <!-- /figures -->

A name is a program of build/bench/bench (bench_terminal, bench_games; built by
scripts/bench --build) or a tool of bench/web (bench_web, bench_offline, bench_phone, ...;
built by scripts/web --build), so a new benchmark needs only its marker. The tools run one
after the other, never together, since each measures the machine. A tool that fails, or
is not there, leaves its block as it was; the rest are still written, and the status says so.

    scripts/readme-figures [--readme FILE] [--no-build] [--pictures] [--list] [NAME...]
      NAME...      only the blocks of those tools
      --pictures   also the README's pictures (docs/screenshot.svg, docs/web.png)
"""
import argparse
import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
MARK = re.compile(r"^<!-- figures: ([A-Za-z0-9_.-]+)((?: +[^ >][^>]*?)?) *-->$")
END = "<!-- /figures -->"
FENCE = "```"


class Malformed(Exception):
    pass


class Failed(Exception):
    pass


def blocks(lines):
    """(name, arguments, index of the marker line, index of the end line) of every block."""
    found, open_at = [], None
    for i, line in enumerate(lines):
        text = line.rstrip("\n")
        mark = MARK.match(text)
        if mark:
            if open_at is not None:
                raise Malformed(f"line {i + 1}: a figures marker inside the block of line {open_at[2] + 1}")
            open_at = (mark.group(1), mark.group(2).split(), i)
        elif text.startswith("<!-- figures:"):
            raise Malformed(f"line {i + 1}: not a figures marker: {text}")
        elif text == END:
            if open_at is None:
                raise Malformed(f"line {i + 1}: {END} without its marker")
            found.append(open_at + (i,))
            open_at = None
    if open_at is not None:
        raise Malformed(f"line {open_at[2] + 1}: the block of {open_at[0]} has no {END}")
    return found


def fenced(output):
    """What a tool printed as a code block; a fence inside it would end the block early."""
    body = output if output.endswith("\n") or not output else output + "\n"
    if any(line.startswith(FENCE) for line in body.splitlines()):
        raise Failed("its output holds a ``` line")
    return [FENCE + "\n"] + body.splitlines(keepends=True) + [FENCE + "\n"]


def rewrite(text, run, only=()):
    """The README with each block (those of `only`, or all) replaced by what run(name, args)
    returns; a block whose run raises Failed stays as it was. Returns the text and the
    failures, as (name, why)."""
    lines = text.splitlines(keepends=True)
    if lines and not lines[-1].endswith("\n"):
        lines[-1] += "\n"
    failures, out, done = [], [], 0
    for name, args, start, end in blocks(lines):
        out += lines[done:start + 1]
        done = end
        if only and name not in only:
            out += lines[start + 1:end]
            continue
        try:
            out += fenced(run(name, args))
        except Failed as e:
            failures.append((name, str(e)))
            out += lines[start + 1:end]
    out += lines[done:]
    return "".join(out), failures


def tool(name):
    """The command of a tool, and which build makes it."""
    native = ROOT / "build" / "bench" / "bench" / name
    if (ROOT / "bench" / (name + ".cpp")).is_file():
        return [str(native)], "bench"
    script = ROOT / "bench" / "web" / (name + ".py")
    if script.is_file():
        return ["/usr/bin/python3", str(script)], "web"
    return None, None


BUILDS = {"bench": ["scripts/bench", "--build"], "web": ["scripts/web", "--build"]}


class Runner:
    """Builds what a tool needs the first time it is asked for, then runs the tool with its
    output read and its messages shown."""

    def __init__(self, build=True):
        self.build, self.built = build, set()
        self.env = dict(os.environ)
        self.env["PYTHONPATH"] = os.pathsep.join(filter(None, [str(ROOT / "tests" / "web"),
                                                               os.environ.get("PYTHONPATH")]))

    def ready(self, kind):
        if self.build and kind not in self.built:
            self.built.add(kind)
            if subprocess.run(BUILDS[kind], cwd=ROOT, stdout=sys.stderr).returncode != 0:
                raise Failed(f"{' '.join(BUILDS[kind])} failed")

    def __call__(self, name, args):
        command, kind = tool(name)
        if not command:
            raise Failed(f"no tool {name} in bench/ or bench/web/")
        self.ready(kind)
        print(f"readme-figures: {name} {' '.join(args)}".rstrip(), file=sys.stderr, flush=True)
        done = subprocess.run(command + args, cwd=ROOT, env=self.env, stdout=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.stderr.write(done.stdout)
            raise Failed(f"exit status {done.returncode}")
        return done.stdout

    def pictures(self):
        """The README's pictures, through the screenshot tools' --docs."""
        self.ready("bench")
        if subprocess.run([str(ROOT / "build" / "bench" / "bench" / "screenshot"), "--game", "--docs"],
                          cwd=ROOT).returncode != 0:
            raise Failed("screenshot failed")
        self.ready("web")
        if subprocess.run(["/usr/bin/python3", str(ROOT / "bench" / "web" / "screenshot_web.py"), "--docs"],
                          cwd=ROOT, env=self.env).returncode != 0:
            raise Failed("screenshot_web failed")


def write(path, text):
    """Replaces the README whole, keeping its mode."""
    temp = path.with_name(path.name + ".part")
    temp.write_text(text, encoding="utf-8")
    os.chmod(temp, path.stat().st_mode & 0o7777)
    os.replace(temp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--readme", type=Path, default=ROOT / "docs" / "benchmarks.md")
    parser.add_argument("--no-build", dest="build", action="store_false", help="run the tools as they are built")
    parser.add_argument("--pictures", action="store_true", help="also docs/screenshot.svg and docs/web.png")
    parser.add_argument("--list", action="store_true", help="the blocks and their tools, nothing run")
    parser.add_argument("names", nargs="*", metavar="NAME")
    args = parser.parse_args()
    text = args.readme.read_text(encoding="utf-8")
    try:
        found = blocks(text.splitlines())
    except Malformed as e:
        sys.exit(f"readme-figures: {args.readme}: {e}")
    if args.list:
        for name, tool_args, start, _ in found:
            print(f"line {start + 1}: {' '.join([name] + tool_args)}{'' if tool(name)[0] else ' (no such tool)'}")
        return
    unknown = set(args.names) - {b[0] for b in found}
    if unknown:
        sys.exit(f"readme-figures: no block for {' '.join(sorted(unknown))} in {args.readme}")
    runner = Runner(args.build)
    new, failures = rewrite(text, runner, set(args.names))
    if new != text:
        write(args.readme, new)
    if args.pictures:
        try:
            runner.pictures()
        except Failed as e:
            failures.append(("pictures", str(e)))
    for name, why in failures:
        print(f"readme-figures: {name}: block left as it was: {why}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
