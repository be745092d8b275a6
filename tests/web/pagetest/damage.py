"""A copy of the page kept on the device gone bad: a file's bytes changed in the service
worker's caches, as a disk or a browser's fault may leave them, and what the page then says."""
from pagetest import board, browser

make_worker = browser.build_tool("make_worker")

# (file, damage): each of the program's files, its bytes flipped or cut in half; the scripts
# also with a statement appended that throws.
DAMAGES = [(name, damage) for name in ("vantelo.wasm", "vantelo.js", "vantelo-page.js")
           for damage in ("flipped", "cut", "throw") if damage != "throw" or name.endswith(".js")]

# What the worker's page says offline, with the copy damaged.
DAMAGED = "La copie de VANTELO gardée sur cet appareil est abîmée : elle sera réparée dès le retour du réseau."

_DAMAGE = """
const [name, damage, done] = arguments;
(async () => {
  const url = new URL(name, location.href).href;
  let changed = 0;
  for (const key of await caches.keys()) {
    if (!key.startsWith('vantelo-')) continue;
    const cache = await caches.open(key);
    const r = await cache.match(url);
    if (!r) continue;
    let bytes = new Uint8Array(await r.arrayBuffer());
    if (damage === 'flipped') for (let i = 0; i < 16; ++i) bytes[i] ^= 0xff;
    else if (damage === 'cut') bytes = bytes.slice(0, bytes.length >> 1);
    else bytes = new Uint8Array([...bytes, ...new TextEncoder().encode('\\n;throw new Error("damaged");\\n')]);
    await cache.put(url, new Response(bytes, {headers: r.headers}));
    ++changed;
  }
  return changed;
})().then(done, e => done(String(e)));
"""

_HASHES = """
const [name, done] = arguments;
(async () => {
  const url = new URL(name, location.href).href, out = [];
  for (const key of await caches.keys()) {
    if (!key.startsWith('vantelo-')) continue;
    const r = await (await caches.open(key)).match(url);
    if (!r) continue;
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await r.arrayBuffer()));
    out.push(Array.from(digest.slice(0, 8), b => b.toString(16).padStart(2, '0')).join(''));
  }
  return out;
})().then(done, e => done(String(e)));
"""


def damage(driver, name, how):
    """`name` damaged in every kept build that holds it."""
    changed = driver.execute_async_script(_DAMAGE, name, how)
    assert isinstance(changed, int) and changed > 0, changed
    return changed


def kept_hashes(driver, name):
    """The hash of `name` (as version.json gives it) in each kept build that holds it."""
    return driver.execute_async_script(_HASHES, name)


def visible(driver):
    """What the page shows, as a reader sees it."""
    return driver.execute_script("return document.body ? document.body.innerText.trim() : ''")


class Mending:
    """For a test of a site (self.site) in a browser (self.driver)."""

    def plays_whole(self, page, name):
        """A reload shows the window and no box, `name` kept again as the build has it."""
        self.driver.refresh()
        up = browser.wait_until(lambda: page.over_text() or board.window_up(page.screen(False)), 30)
        self.assertTrue(up, visible(self.driver))
        self.assertIsNone(page.over_text())
        want = make_worker.build(self.site, make_worker.page_files(self.site))["files"][name]
        self.assertTrue(browser.wait_until(lambda: kept_hashes(self.driver, name) == [want], 20),
                        kept_hashes(self.driver, name))

    def says_damaged(self):
        """The page says its copy is damaged, and no box."""
        said = browser.wait_until(lambda: DAMAGED in visible(self.driver), 20)
        self.assertTrue(said, visible(self.driver))
        self.assertNotIn("Rejouer", visible(self.driver))

    def mends_each_damage(self, page, server, away=None, back=None, worker_stopped=None):
        """Each damage of a kept file: with the server there the next load plays whole (and
        again after `worker_stopped`, which stops the service worker, if given); with the server
        gone (and `away`, which also takes the network) the page says its copy is damaged, and
        once it is back (`back` first) it plays whole."""
        for name, how in DAMAGES:
            with self.subTest(file=name, damage=how, server="there"):
                damage(self.driver, name, how)
                self.plays_whole(page, name)
            if worker_stopped:
                with self.subTest(file=name, damage=how, server="there", worker="stopped"):
                    # A worker that starts reads the copy back before it serves it.
                    damage(self.driver, name, how)
                    worker_stopped()
                    self.plays_whole(page, name)
            with self.subTest(file=name, damage=how, server="gone"):
                damage(self.driver, name, how)
                server.down()
                if away:
                    away()
                self.driver.refresh()
                self.says_damaged()
                if back:
                    back()
                server.up()
                self.plays_whole(page, name)
