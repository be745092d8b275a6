"""scripts/readme-figures: each block between its marker and its end becomes what its tool
printed, fenced, and nothing else in the README changes."""
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))
import readme_figures as rf  # noqa: E402

README = """# Title

Some text with ``` inside a line.

<!-- figures: bench_a --loads 3 -->
```
old a
```
<!-- /figures -->

Between.

<!-- figures: bench_b -->
```
old b
```
<!-- /figures -->
Last line"""


def printing(outputs, calls=None):
    def run(name, args):
        if calls is not None:
            calls.append((name, args))
        out = outputs[name]
        if isinstance(out, Exception):
            raise out
        return out
    return run


class Rewrite(unittest.TestCase):
    def test_every_block_becomes_its_tools_output_and_nothing_else_changes(self):
        calls = []
        text, failures = rf.rewrite(README, printing({"bench_a": "new a\n2nd\n", "bench_b": "new b"}, calls))
        self.assertEqual(failures, [])
        self.assertEqual(calls, [("bench_a", ["--loads", "3"]), ("bench_b", [])])
        expected = (README.replace("old a", "new a\n2nd").replace("old b", "new b") + "\n")
        self.assertEqual(text, expected)

    def test_a_second_run_with_the_same_figures_changes_nothing(self):
        run = printing({"bench_a": "a\n", "bench_b": "b\n"})
        once, _ = rf.rewrite(README, run)
        self.assertEqual(rf.rewrite(once, run)[0], once)

    def test_only_the_named_blocks_are_run(self):
        calls = []
        text, _ = rf.rewrite(README, printing({"bench_b": "new b\n"}, calls), {"bench_b"})
        self.assertEqual([c[0] for c in calls], ["bench_b"])
        self.assertIn("old a", text)
        self.assertIn("new b", text)

    def test_a_block_whose_tool_fails_stays_and_the_others_are_written(self):
        cases = {"the tool fails": rf.Failed("exit status 1"),
                 "its output holds a fence": "x\n```\ny\n"}
        for what, out in cases.items():
            with self.subTest(what):
                text, failures = rf.rewrite(README, printing({"bench_a": out, "bench_b": "new b\n"}))
                self.assertEqual([f[0] for f in failures], ["bench_a"])
                self.assertIn("```\nold a\n```\n", text)
                self.assertIn("```\nnew b\n```\n", text)

    def test_broken_markers_are_refused_before_anything_runs(self):
        cases = {"no end": "<!-- figures: x -->\n```\n```\n",
                 "an end alone": "text\n<!-- /figures -->\n",
                 "a marker inside a block": "<!-- figures: x -->\n<!-- figures: y -->\n<!-- /figures -->\n",
                 "a misspelt marker": "<!-- figures:x -->\n<!-- /figures -->\n"}
        for what, text in cases.items():
            with self.subTest(what), self.assertRaises(rf.Malformed):
                rf.rewrite(text, printing({}))

    def test_tools_are_found_among_the_benchmarks(self):
        self.assertEqual(rf.tool("bench_games")[1], "bench")
        self.assertEqual(rf.tool("bench_web")[1], "web")
        self.assertEqual(rf.tool("no_such_bench"), (None, None))
        with self.assertRaises(rf.Failed):
            rf.Runner(build=False)("no_such_bench", [])

    def test_the_readme_has_a_block_for_each_benchmark(self):
        names = [b[0] for b in rf.blocks((rf.ROOT / "docs" / "benchmarks.md").read_text(encoding="utf-8").splitlines())]
        for name in ("bench_terminal", "bench_games", "bench_web", "bench_offline", "bench_phone",
                     "bench_floor"):
            self.assertIn(name, names)


if __name__ == "__main__":
    unittest.main()
