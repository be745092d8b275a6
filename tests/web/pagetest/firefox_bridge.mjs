// Firefox for the page's tests: puppeteer-core (tests/web/package-lock.json) drives Debian's
// Firefox ESR through its own WebDriver BiDi. pagetest/firefox.py writes one JSON command a
// line on stdin; each answer is one line on stdout, {id, value} or {id, error}, in order.
import readline from 'node:readline';
import puppeteer from 'puppeteer-core';

let browser = null, page = null;

// The script's text as selenium runs it: a function's body, its arguments in `arguments`.
// Made here, in Node: the page's Content-Security-Policy allows no eval of its own.
function body(source, async) {
  if (!async) return new Function(source);
  return new Function(`const args = [...arguments];
    return new Promise((done, fail) => {
      try { (function () { ${source}\n }).apply(this, [...args, done]); } catch (e) { fail(e); }
    });`);
}

const BUTTONS = {left: 'left', middle: 'middle', right: 'right'};

const commands = {
  async launch({executable, width, height, prefs, headless}) {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: executable, headless, extraPrefsFirefox: prefs,
      defaultViewport: {width, height}, protocolTimeout: 60000,
      // The browser's own chatter stays out of the tests' output.
      dumpio: false,
    });
    [page] = await browser.pages();
    return await browser.version();
  },
  async viewport({width, height, scale}) {
    await page.setViewport({width, height, deviceScaleFactor: scale});
    return null;
  },
  async get({url}) {
    await page.goto(url, {waitUntil: 'load', timeout: 30000});
    return null;
  },
  async reload() {
    await page.reload({waitUntil: 'load', timeout: 30000});
    return null;
  },
  async url() {
    return page.url();
  },
  async script({source, args, async}) {
    const value = await page.evaluate(body(source, async), ...args);
    return value === undefined ? null : value;
  },
  async preload({source}) {
    return (await page.evaluateOnNewDocument(source)).identifier;
  },
  async unload({identifier}) {
    await page.removeScriptToEvaluateOnNewDocument(identifier);
    return null;
  },
  // Keys as puppeteer names them ('Tab', 'Control', 'a'), in order: [['down', key], ...].
  async keys({steps}) {
    for (const [how, key] of steps) await page.keyboard[how](key);
    return null;
  },
  async mouse({kind, x, y, button}) {
    await page.mouse.move(x, y);
    if (kind === 'down') await page.mouse.down({button: BUTTONS[button]});
    else if (kind === 'up') await page.mouse.up({button: BUTTONS[button]});
    else if (kind === 'click') await page.mouse.click(x, y, {button: BUTTONS[button]});
    return null;
  },
  async click({selector}) {
    await page.click(selector);
    return null;
  },
  async screenshot() {
    return await page.screenshot({encoding: 'base64', type: 'png'});
  },
  async quit() {
    if (browser) await browser.close();
    browser = null;
    return null;
  },
};

const lines = readline.createInterface({input: process.stdin});
for await (const line of lines) {
  const {id, op, ...params} = JSON.parse(line);
  let answer;
  try {
    answer = {id, value: await commands[op](params)};
  } catch (e) {
    answer = {id, error: String(e && e.stack || e)};
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
  if (op === 'quit') break;
}
// Stdin closed (the test process gone): the browser goes with it.
if (browser) await browser.close().catch(() => {});
process.exit(0);
