"""A blind player's desktop: a private X server (Xvfb), D-Bus session bus, AT-SPI bus,
speech-dispatcher and the Orca screen reader, with a real browser window (Chromium or Firefox
ESR) on the page; keys are real X key presses (xdotool) and what Orca spoke is read back from
its debug log. Nothing of the user's session is used or touched: every process has its own
home, runtime folder and buses, and all of them are stopped at the end."""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from .browser import wait_until

XVFB = "/usr/bin/Xvfb"
DBUS_DAEMON = "/usr/bin/dbus-daemon"
DBUS_SEND = "/usr/bin/dbus-send"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SPEECHD = "/usr/bin/speech-dispatcher"
ORCA = "/usr/bin/orca"
PYTHON = "/usr/bin/python3"  # Orca's
XDOTOOL = "/usr/bin/xdotool"
CHROMIUM = "/usr/bin/chromium"
FIREFOX = "/usr/bin/firefox-esr"
SPEECHD_CONFIG = Path("/etc/speech-dispatcher")
ESPEAK_MODULE = Path("/usr/lib/speech-dispatcher-modules/sd_espeak-ng")

# What each part needs, in words, for the skip that says what is missing.
NEEDS = {XVFB: "xvfb", DBUS_DAEMON: "dbus-daemon", BUS_LAUNCHER: "at-spi2-core", SPEECHD: "speech-dispatcher",
         ESPEAK_MODULE: "speech-dispatcher-espeak-ng", ORCA: "orca", XDOTOOL: "xdotool"}
BROWSERS = {"chromium": CHROMIUM, "firefox": FIREFOX}

WIDTH, HEIGHT = 1280, 1024
# Where Orca's log, the processes' errors and pictures of failures go, if anywhere.
KEEP = Path(os.environ["VANTELO_ORCA_KEEP"]) if os.environ.get("VANTELO_ORCA_KEEP") else None
START_SECONDS = 60


def missing(engine):
    """What this machine lacks for a reader's test in `engine`, as package names."""
    out = [name for path, name in NEEDS.items() if not Path(path).exists()]
    if not Path(BROWSERS[engine]).exists():
        out.append({"chromium": "chromium", "firefox": "firefox-esr"}[engine])
    try:
        subprocess.run([PYTHON, "-c", "import speechd, pyatspi"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError):
        out.append("python3-speechd python3-pyatspi")
    return out


def _dies_with_parent():
    # Killed by ctest's timeout, the test takes its desktop along.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _adopt_orphans():
    # Daemons that fork away (the AT-SPI bus, registryd, speech modules, the browsers' own
    # processes) stay this process's descendants, so that the end finds every one by its id.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(36, 1)  # PR_SET_CHILD_SUBREAPER


def _descendants(of=None):
    """The ids of the processes under `of` (this one by default), as they are now."""
    children = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            text = stat.read_text()
        except OSError:
            continue
        fields = text[text.rindex(")") + 2:].split()
        children.setdefault(int(fields[1]), []).append(int(stat.parent.name))
    out, todo = [], [os.getpid() if of is None else of]
    while todo:
        for c in children.get(todo.pop(), []):
            out.append(c)
            todo.append(c)
    return out


def _kill(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for pid in pids:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass


# A line of Orca's debug log that it spoke: the text, then the voice it used. Its echo of the
# keys pressed ("left alt ", "F1 "), logged with a blank before the voice, is left out.
SPOKEN = re.compile(r"\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)'(?: voice=\w+)?(?:\{.*\})?\s*$", re.S)
# A new entry of the log starts with its time; its other lines are indented.
ENTRY = re.compile(rb"^(?=\d\d:\d\d:\d\d\.\d+ - )", re.M)

# Orca as /usr/bin/orca starts it, but for three things: another Orca of the same user (another
# test's, the user's own) neither stops this one from starting nor is stopped by it, since the
# script looks them up by process name; its log is written line by line, so that what it spoke
# can be read at once; and it does not read a page aloud as it loads (a preference of its own):
# a key pressed meanwhile leaves Orca 43 reading in its mind, deaf to the page's focus.
LAUNCHER = """
import builtins, sys
sys.argv[0] = "orca"
import orca.settings
orca.settings.sayAllOnLoad = False
g = {"__name__": "orca_launcher"}
exec(compile(open("%s").read(), "%s", "exec"), g)
g["otherOrcas"] = lambda: []
g["setProcessName"] = lambda name: False
g["open"] = lambda *a, **k: builtins.open(*a, buffering=1, **k)
sys.exit(g["main"]())
""" % (ORCA, ORCA)


class Desktop:
    """The X server, the buses, speech and Orca; then a browser with `open`."""

    def __init__(self, name="orca"):
        self.name, self.procs, self.browser, self.window = name, [], None, None
        self.home = Path(tempfile.mkdtemp(prefix="vantelo-orca-"))
        self.log = self.home / "orca.log"

    # -- starting

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _spawn(self, argv, name=None, **kw):
        """A process of the desktop, its errors in NAME.err (the program's name)."""
        with open(self.home / ((name or Path(argv[0]).name) + ".err"), "ab") as errors:
            p = subprocess.Popen(argv, env=kw.pop("env", self.env), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=errors, preexec_fn=_dies_with_parent, **kw)
        self.procs.append(p)
        return p

    def _start(self):
        _adopt_orphans()
        h = self.home
        for d in ("config", "data", "cache", "runtime"):
            (h / d).mkdir(mode=0o700)
        self.env = {
            "PATH": "/usr/bin:/bin", "HOME": str(h), "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
            "XDG_CONFIG_HOME": str(h / "config"), "XDG_DATA_HOME": str(h / "data"),
            "XDG_CACHE_HOME": str(h / "cache"), "XDG_RUNTIME_DIR": str(h / "runtime"),
            # GSettings' toggle for assistive technologies, in a file of our own.
            "GSETTINGS_BACKEND": "keyfile", "GNOME_ACCESSIBILITY": "1", "ACCESSIBILITY_ENABLED": "1",
            "NO_AT_BRIDGE": "0", "GTK_MODULES": "gail:atk-bridge",
        }
        keyfile = h / "config" / "glib-2.0" / "settings" / "keyfile"
        keyfile.parent.mkdir(parents=True)
        keyfile.write_text("[org/gnome/desktop/interface]\ntoolkit-accessibility=true\n\n"
                           "[org/gnome/desktop/a11y/applications]\nscreen-reader-enabled=true\n")
        # No sound card: ALSA plays into nothing.
        (h / ".asoundrc").write_text("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        self._x()
        self._bus()
        self._atspi()
        self._speech()
        self._orca()

    def _x(self):
        read, write = os.pipe()
        self._spawn([XVFB, "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                    pass_fds=(write,))
        os.close(write)
        with os.fdopen(read, "rb") as f:
            number = f.readline().strip()
        if not number.isdigit():
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode()

    def _bus(self):
        read, write = os.pipe()
        address = f"unix:path={self.home / 'runtime' / 'bus'}"
        self._spawn([DBUS_DAEMON, "--session", "--nofork", "--nopidfile", f"--address={address}",
                     f"--print-address={write}"], pass_fds=(write,))
        os.close(write)
        with os.fdopen(read, "rb") as f:
            got = f.readline().strip().decode()
        if not got:
            raise RuntimeError("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = got

    def _dbus(self, *args):
        return subprocess.run([DBUS_SEND, "--session", "--print-reply", *args], env=self.env, capture_output=True,
                              text=True, timeout=20)

    def _atspi(self):
        self._spawn([BUS_LAUNCHER, "--launch-immediately"])
        # Its name owned before anything asks for the bus, which would start a second one.
        owned = lambda: "true" in self._dbus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus").stdout
        if not wait_until(owned, START_SECONDS, 0.1) or \
                self._dbus("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress").returncode != 0:
            raise RuntimeError("the AT-SPI bus did not start: " + self._errors("at-spi-bus-launcher"))
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            self._dbus("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                       "string:org.a11y.Status", f"string:{prop}", "variant:boolean:true")

    def _speech(self):
        # Speech Dispatcher's own settings with espeak-ng, its sound into ALSA's null device.
        conf = self.home / "speechd"
        shutil.copytree(SPEECHD_CONFIG, conf, symlinks=True)
        with open(conf / "speechd.conf", "a") as f:
            f.write('\nAudioOutputMethod "alsa"\nDefaultModule espeak-ng\nDefaultLanguage "fr"\n')
        self._spawn([SPEECHD, "-s", "-t", "0", "-C", str(conf), "-L", str(self.home)])
        sock = self.home / "runtime" / "speech-dispatcher" / "speechd.sock"
        if not wait_until(sock.exists, START_SECONDS, 0.1):
            raise RuntimeError("speech-dispatcher did not start: " + self._errors("speech-dispatcher"))

    def _orca(self):
        prefs = self.home / "orca"
        prefs.mkdir()
        self._spawn([PYTHON, "-c", LAUNCHER, "--disable=braille", "-u", str(prefs), f"--debug-file={self.log}"],
                    name="orca")
        if not wait_until(lambda: self.spoken(), START_SECONDS, 0.1):
            raise RuntimeError("Orca said nothing: " + self._errors("orca") + self.log_tail())
        self.mark()

    def _errors(self, name):
        try:
            return (self.home / (name + ".err")).read_text(errors="replace")[-2000:]
        except OSError:
            return ""

    def log_tail(self, n=4000):
        try:
            return self.log.read_text(errors="replace")[-n:]
        except OSError:
            return ""

    # -- the browser

    def open(self, engine, url):
        """`engine`'s window on `url`, with the keyboard's focus."""
        self.close()
        self.opened = getattr(self, "opened", 0) + 1
        profile = self.home / f"{engine}-{self.opened}"
        profile.mkdir()
        if engine == "chromium":
            argv = [CHROMIUM, f"--user-data-dir={profile}", "--force-renderer-accessibility", "--no-first-run",
                    "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--disable-gpu", "--password-store=basic", "--disable-features=Translate",
                    "--window-position=0,0", f"--window-size={WIDTH},{HEIGHT}", "--test-type"]
            if os.geteuid() == 0:
                argv.append("--no-sandbox")
            # No offer to translate the French page.
            (profile / "Default").mkdir()
            (profile / "Default" / "Preferences").write_text('{"translate": {"enabled": false}}')
        elif engine == "firefox":
            (profile / "user.js").write_text(FIREFOX_PREFS)
            argv = [FIREFOX, "--no-remote", "--profile", str(profile), "--width", str(WIDTH), "--height", str(HEIGHT)]
        else:
            raise ValueError(engine)
        self.browser = self._spawn(argv + [url])
        self.window = wait_until(self._browser_window, START_SECONDS, 0.2)
        if not self.window:
            raise RuntimeError(f"{engine}'s window did not come: " + self._errors(Path(argv[0]).name))
        self.xdotool("windowfocus", "--sync", self.window)
        return self

    def close(self):
        """The browser gone, with every process it started."""
        if self.browser is None:
            return
        tree = _descendants(self.browser.pid)
        self.browser.terminate()
        try:
            self.browser.wait(10)
        except subprocess.TimeoutExpired:
            pass
        _kill(tree + [self.browser.pid])
        self.procs.remove(self.browser)
        self.browser = self.window = None

    def _browser_window(self):
        got = subprocess.run([XDOTOOL, "search", "--onlyvisible", "--pid", str(self.browser.pid)], env=self.env,
                             capture_output=True, text=True)
        ids = got.stdout.split()
        return ids[-1] if ids else None

    # -- keys

    def xdotool(self, *args):
        subprocess.run([XDOTOOL, *args], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(self, *names):
        """Keys as X names ("Tab", "alt+r", "F1", "4"), one after the other."""
        self.xdotool("key", "--clearmodifiers", "--delay", "80", *names)

    # -- what Orca spoke

    def spoken(self):
        """Everything Orca has spoken so far, a string an utterance."""
        if not hasattr(self, "_read"):
            self._read, self._rest, self._spoken = 0, b"", []
        try:
            with open(self.log, "rb") as f:
                f.seek(self._read)
                new = f.read()
        except OSError:
            return list(self._spoken)
        self._read += len(new)
        # Orca writes an entry whole, then its line's end: one without it waits for the rest.
        entries = ENTRY.split(self._rest + new)
        self._rest = b"" if entries[-1].endswith(b"\n") else entries.pop()
        for entry in entries:
            m = SPOKEN.match(entry.decode(errors="replace"))
            if m:
                # The log indents an utterance's other lines.
                self._spoken.append(re.sub(r"\n {18}", "\n", m.group(1)))
        return list(self._spoken)

    def mark(self):
        """From now on: `heard` and `hear` look at what comes after this point."""
        self.since = len(self.spoken())
        return self.since

    def heard(self, since=None):
        return self.spoken()[self.since if since is None else since:]

    def hear(self, predicate, timeout=30.0, since=None):
        """The first utterance after the mark for which `predicate` (a function, a regular
        expression or a string it contains) holds, or None once `timeout` is over."""
        if isinstance(predicate, str):
            text = predicate
            predicate = lambda s: text in s
        elif isinstance(predicate, re.Pattern):
            pattern = predicate
            predicate = lambda s: pattern.search(s)
        return wait_until(lambda: next((s for s in self.heard(since) if predicate(s)), None), timeout, 0.1)

    def quiet(self, still=0.5, timeout=10.0):
        """Once Orca has said nothing new for `still` seconds, as a player waits for the reader
        to finish before the next key."""
        last = [len(self.spoken()), time.monotonic()]

        def still_enough():
            n = len(self.spoken())
            if n != last[0]:
                last[:] = [n, time.monotonic()]
            return time.monotonic() - last[1] >= still

        return wait_until(still_enough, timeout, 0.05)

    # -- the end

    def stop(self):
        # The browser first, so that it does not outlive the buses it talks to.
        self.close()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
        for p in reversed(self.procs):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait(5)
        # What they started and left behind: only this test's own descendants, by their ids.
        _kill(_descendants())
        if KEEP:
            KEEP.mkdir(parents=True, exist_ok=True)
            for f in [self.log, *self.home.glob("*.err")]:
                if f.exists():
                    shutil.copy(f, KEEP / f"{self.name}-{f.name}")
        shutil.rmtree(self.home, ignore_errors=True)

    def picture(self, name):
        """The X screen as it is, as NAME.png where KEEP says, for a failure's report."""
        if not KEEP or "DISPLAY" not in self.env:
            return None
        try:
            from PIL import ImageGrab
            KEEP.mkdir(parents=True, exist_ok=True)
            path = KEEP / (re.sub(r"\W+", "_", name) + ".png")
            ImageGrab.grab(xdisplay=self.env["DISPLAY"]).save(path)
            return path
        except Exception as e:  # a picture is a help, never the failure
            return f"no picture: {e}"


FIREFOX_PREFS = """
user_pref("accessibility.force_disabled", 0);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.firstrunSkipsHomepage", true);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("datareporting.healthreport.uploadEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("app.normandy.enabled", false);
user_pref("browser.tabs.warnOnClose", false);
user_pref("browser.sessionstore.resume_from_crash", false);
user_pref("extensions.autoDisableScopes", 15);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("browser.safebrowsing.malware.enabled", false);
user_pref("browser.safebrowsing.phishing.enabled", false);
user_pref("privacy.sanitize.sanitizeOnShutdown", false);
user_pref("media.autoplay.default", 0);
user_pref("browser.newtab.preload", false);
"""
