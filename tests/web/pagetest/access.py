"""The page as assistive technology gets it: Chromium's accessibility tree, the live region's
sentences, and axe-core's verdicts (injected from tests/web/node_modules, which scripts/deps
web installs as package-lock.json pins it); the media a low-vision player asks for."""
from pathlib import Path

AXE = Path(__file__).resolve().parents[1] / "node_modules" / "axe-core" / "axe.min.js"


def media(driver, **features):
    """Emulated media features, e.g. forced_colors="active", prefers_contrast="more"; none: back to normal."""
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": k.replace("_", "-"), "value": v} for k, v in features.items()]})


class Node:
    def __init__(self, raw):
        self.role = raw.get("role", {}).get("value", "")
        self.name = raw.get("name", {}).get("value", "")
        self.description = raw.get("description", {}).get("value", "")
        self.ignored = raw.get("ignored", False)
        self.props = {p["name"]: p["value"].get("value") for p in raw.get("properties", [])}
        self.backend = raw.get("backendDOMNodeId")

    def __repr__(self):
        return f"{self.role} {self.name!r} {self.props}"


def tree(driver):
    """The nodes a screen reader can reach, in document order."""
    raw = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    return [n for n in map(Node, raw) if not n.ignored]


def find(driver, role, name):
    """The first node of `role` whose name starts with `name`, or None."""
    return next((n for n in tree(driver) if n.role == role and n.name.startswith(name)), None)


def activate(driver, node):
    """What a screen reader does on its "activate" (Enter in browse mode, a double tap): a
    click on the element itself, not on a place of the screen."""
    obj = driver.execute_cdp_cmd("DOM.resolveNode", {"backendNodeId": node.backend})["object"]
    driver.execute_cdp_cmd("Runtime.callFunctionOn", {"objectId": obj["objectId"],
                                                      "functionDeclaration": "function () { this.click(); }"})


def focused(driver):
    """The node with the focus (the document says it has it too while one of its own has)."""
    return next((n for n in reversed(tree(driver)) if n.props.get("focused")), None)


def said(driver):
    """The live region's sentences, oldest first, and whether it is polite."""
    return driver.execute_script("return [...document.querySelectorAll('[aria-live]')].map("
                                 "r => [r.getAttribute('aria-live'), [...r.children].map(p => p.textContent)])")


def axe(driver, rules_off=()):
    """axe-core's violations on the page as it is: [(rule id, [target, ...])]."""
    if not driver.execute_script("return !!window.axe"):
        driver.execute_script(AXE.read_text(encoding="utf-8"))
    result = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const rules = {};
        for (const r of arguments[0]) rules[r] = {enabled: false};
        axe.run(document, {rules: rules, resultTypes: ['violations']})
          .then(r => done(r.violations.map(v => [v.id, v.nodes.map(n => n.target.join(' ') + ': ' + n.failureSummary)])),
                e => done('axe: ' + e));""", list(rules_off))
    assert not isinstance(result, str), result
    return result
