// The web build played in Debian's Chromium as a phone player plays it: a phone's viewport with
// touch, taps as touch events, text as key events (and as inserted text, like a phone's
// keyboard), against korvane-sandbox serving the page and the payments on one origin.
//
//   KORVANE_WEB_PAGE=build-web/page KORVANE_SANDBOX=build/korvane-sandbox \
//   KORVANE_GAME=build/korvane-cubes KORVANE_RESOURCES=resources node --test tests/web/
//
// scripts/web/test.sh sets these up; every run also checks that the console stayed clean.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

const kForm = 'GameCanvas/CreditCardUI/No_Main/ScrollView/Content/';
const kDeposit = 'GameCanvas/DepositInfoUI/No_Main/';

let sandbox, dir, browser;

before(async () => {
  const needed = { KORVANE_WEB_PAGE: h.env.page, KORVANE_SANDBOX: h.env.sandbox, KORVANE_GAME: h.env.game,
                   KORVANE_RESOURCES: h.env.resources };
  for (const [k, v] of Object.entries(needed)) assert.ok(v && fs.existsSync(v), `${k} must name what was built`);
  assert.ok(h.findChromium(), 'no chromium on PATH (set CHROMIUM)');
});

// A fresh player: a new browser profile, a new sandbox with its own orders.
async function freshPlayer(t, query = '', sandboxArgs = []) {
  dir = h.tempDir(t.name.replace(/\W+/g, '_').slice(0, 40));
  sandbox = await h.startSandbox(dir, sandboxArgs);
  browser = await h.launchBrowser(path.join(dir, 'profile'));
  return h.openGame(browser, sandbox.url + query);
}

// A test of one fresh player's run; it fails too if the console showed an error. Before the
// body may come the page's query and the sandbox's arguments.
function playerTest(name, ...rest) {
  const body = rest.pop();
  const [query = '', sandboxArgs = []] = rest;
  test(name, async (t) => {
    const player = await freshPlayer(t, query, sandboxArgs);
    try {
      await body(player, t);
      assert.deepEqual(player.errors, []);
    } catch (e) {
      // What the page showed and what the sandbox served, for whoever reads the failure.
      const stem = path.join(h.env.out, 'failed-' + t.name.replace(/\W+/g, '_').slice(0, 60));
      await player.page.screenshot({ path: stem + '.png', captureBeyondViewport: false }).catch(() => {});
      fs.writeFileSync(stem + '.log', sandbox.log.join('') + '\nconsole errors:\n' + player.errors.join('\n'));
      throw e;
    } finally {
      await closePlayer();
    }
  });
}

async function closePlayer() {
  if (browser) await browser.close();
  if (sandbox) await sandbox.stop();
  browser = sandbox = undefined;
}
after(closePlayer);

async function saveCanvas(page, file) {
  const box = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return { x: b.left, y: b.top, width: b.width, height: b.height };
  });
  // Within the viewport: capturing beyond it resizes the page for a moment, which a frame over
  // the canvas does not come through unharmed.
  await page.screenshot({ path: file, clip: box, captureBeyondViewport: false });
  return file;
}

// The browser compares two pictures: the share of pixels that differ noticeably, and the mean
// difference per channel (0..255).
async function comparePictures(page, a, b) {
  const url = (f) => 'data:image/png;base64,' + fs.readFileSync(f).toString('base64');
  return page.evaluate(async (ua, ub) => {
    const load = (u) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = u; });
    const [ia, ib] = await Promise.all([load(ua), load(ub)]);
    const w = Math.min(ia.width, ib.width), hgt = Math.min(ia.height, ib.height);
    const px = (img) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = hgt;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0, w, hgt);
      return g.getImageData(0, 0, w, hgt).data;
    };
    const pa = px(ia), pb = px(ib);
    let sum = 0, off = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]), Math.abs(pa[i + 2] - pb[i + 2]));
      sum += (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2])) / 3;
      if (d > 40) off++;
    }
    const n = pa.length / 4;
    return { width: ia.width, height: ia.height, otherWidth: ib.width, otherHeight: ib.height, mean: sum / n, offShare: off / n };
  }, url(a), url(b));
}

function nativeHomeShot(out) {
  const data = path.join(out, 'native-data');
  fs.mkdirSync(data, { recursive: true });
  fs.writeFileSync(path.join(out, 'home.script'), 'wait 4.2\nscreenshot native-home.png\nquit\n');
  execFileSync(h.env.game, ['--headless', '--data-dir', data, '--resources', h.env.resources, '--seed', '7',
                            '--screenshot-dir', out, '--script', path.join(out, 'home.script')],
               { stdio: 'pipe', env: { ...process.env, XDG_CONFIG_HOME: path.join(out, 'no-config') } });
  return path.join(out, 'native-home.png');
}

// From the home screen through the shop to a pack's deposit panel, and a way to pay tapped.
async function payWith(page, cdp, pack, price, channel) {
  await h.waitForMark(page, 'homeShown');
  await h.tap(page, cdp, 'shopButton');
  await h.sleep(600);
  await h.tap(page, cdp, `GameCanvas/ShopView/card/packs/buyBtn${pack}`);
  await h.until(page, 'the deposit panel', async () => (await h.text(page, kDeposit + 'Info/Amount/Value')) === price);
  await h.sleep(800);  // panels slide in before their buttons take taps
  await h.tap(page, cdp, channel);
  await h.sleep(800);
}

// At the desktop's --seed 7, so both show the same shelf of tubes.
playerTest('the page shows the home screen as the desktop game does', '?seed=7', async ({ page }, t) => {
  await h.waitForMark(page, 'homeShown');
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert.deepEqual(size, [540, 960], 'the canvas is drawn at the device pixel ratio');
  assert.ok(await h.locate(page, 'normalModeButton'), 'the play button is shown');
  await h.sleep(700);  // the desktop's picture is taken a little after the home screen came
  const web = await saveCanvas(page, path.join(h.env.out, 'web-home.png'));
  const native = nativeHomeShot(h.env.out);
  const diff = await comparePictures(page, web, native);
  t.diagnostic(`home screen, web against desktop: ${JSON.stringify(diff)}`);
  assert.equal(diff.width, diff.otherWidth);
  assert.equal(diff.height, diff.otherHeight);
  assert.ok(diff.mean < 8, `the pictures differ by ${diff.mean.toFixed(2)} on average`);
  assert.ok(diff.offShare < 0.05, `${(100 * diff.offShare).toFixed(1)}% of the pixels differ`);
});

playerTest('level 1 is won by touch, NEXT goes on, and the progress outlives a reload', async ({ page, cdp }) => {
  await h.waitForMark(page, 'homeShown');
  await h.tap(page, cdp, 'normalModeButton');
  await h.until(page, 'the tutorial', async () =>
    (await h.text(page, 'GameCanvas/ToastView/messageText')) === 'Click To Select The Block');
  await h.sleep(2000);  // the cubes fall into their tubes first; a player waits for them
  // Level 1's shortest solution, tube by tube, as a finger plays it.
  const steps = JSON.parse(fs.readFileSync(path.join(h.env.resources, 'Data/SO/Level1.json'), 'utf8')).steps;
  for (const [from, to] of steps) {
    await h.tap(page, cdp, `tube:${from}`);
    await h.sleep(150);
    await h.tap(page, cdp, `tube:${to}`);
    await h.sleep(1300);
  }
  await h.until(page, 'the win screen', () => h.locate(page, 'nextButton'), 10000);
  await h.sleep(1500);  // the coins fly to the counter first
  await h.tap(page, cdp, 'nextButton');
  await h.until(page, 'level 2 saved', async () => (await h.pref(page, 'CurrentGameLevel')) === 2, 15000);
  await h.until(page, 'level 2 on the board', async () =>
    (await h.text(page, 'GameCanvas/GameView/levelImage/levelText')) === '2', 15000);
  assert.equal(await h.pref(page, 'CurrentCoins'), 1100);
  // Everything saved has reached the browser's storage before the page goes.
  await page.waitForFunction(() => Module.korvane.saves.syncs > 0 && Module.korvane.saves.idle(), { timeout: 10000 });
  assert.equal(await page.evaluate(() => Module.korvane.saves.failures), 0);

  await page.reload({ waitUntil: 'load' });
  await h.waitForMark(page, 'homeShown');
  assert.equal(await h.pref(page, 'CurrentGameLevel'), 2);
  assert.equal(await h.pref(page, 'CurrentCoins'), 1100);
  await h.tap(page, cdp, 'normalModeButton');
  await h.until(page, 'level 2 after the reload', async () =>
    (await h.text(page, 'GameCanvas/GameView/levelImage/levelText')) === '2', 15000);
  await saveCanvas(page, path.join(h.env.out, 'web-level2.png'));
});

playerTest('a pack bought by card is credited once, typed on the form key by key', async ({ page, cdp }) => {
  await payWith(page, cdp, 4, '$50', 'credit_card');
  const year = (new Date().getFullYear() + 3) % 100;
  // Most fields typed key by key; two as a phone's keyboard sends text, without keys.
  const fields = [
    ['InputField_Number', '4242424242424242', 'keys'], ['InputField_Date', `12/${year}`, 'insert'],
    ['InputField_CVC', '737', 'keys'], ['InputField_First', 'Ann', 'insert'], ['InputField_Last', 'Lee', 'keys'],
    ['InputField_Email', 'ann@example.com', 'keys'],
  ];
  for (const [field, value, how] of fields) {
    await h.tap(page, cdp, kForm + field);
    await h.sleep(150);
    if (how === 'keys') await h.typeKeys(page, value);
    else await h.insertText(cdp, value);
    await h.sleep(150);
  }
  await saveCanvas(page, path.join(h.env.out, 'web-card.png'));
  await h.tap(page, cdp, 'GameCanvas/CreditCardUI/No_Main/OnConfirm');
  await h.until(page, '5000 coins credited', async () => (await h.pref(page, 'CurrentCoins')) === 6000, 30000);
  await h.sleep(3000);  // late answers and the reconciler must not credit it again
  assert.equal(await h.pref(page, 'CurrentCoins'), 6000);
  assert.equal(await h.text(page, 'GameCanvas/CoinView/coinText'), '6000');
  const journal = JSON.parse(await h.pref(page, 'PurchaseJournal'));
  const credited = journal.filter((e) => e.state === 'credited');
  assert.equal(credited.length, 1, JSON.stringify(journal));
  await page.waitForFunction(() => Module.korvane.saves.idle(), { timeout: 10000 });
  await page.reload({ waitUntil: 'load' });
  await h.waitForMark(page, 'homeShown');
  await h.sleep(3000);  // the reconciler looks at pending orders after a start
  assert.equal(await h.pref(page, 'CurrentCoins'), 6000);
});

// Through the payment centre (the sandbox's default) and through the game's own backend.
for (const [mode, sandboxArgs] of [['payment centre', []], ['backend', ['--backend']]]) {
  playerTest(`a PayPal checkout is paid in its frame over the canvas (${mode})`, '', sandboxArgs, async ({ page, cdp }) => {
    await payWith(page, cdp, 1, '$5', 'paypal');
    // The sandbox's hosted page, in a frame of the game's page, on the game's own origin.
    const frameEl = await page.waitForSelector('iframe.korvane-checkout', { visible: true, timeout: 20000 });
    const frame = await frameEl.contentFrame();
    const pay = await frame.waitForSelector('#pay', { visible: true, timeout: 20000 });
    assert.ok(frame.url().startsWith(sandbox.root + '/checkout/paypal/'), frame.url());
    await saveCanvas(page, path.join(h.env.out, 'web-paypal.png'));
    await page.screenshot({ path: path.join(h.env.out, 'web-paypal-page.png'), captureBeyondViewport: false });
    // The player turns the phone and back: the frame follows the panel's page area.
    const where = () => frameEl.boundingBox();
    const upright = await where();
    await page.setViewport({ ...h.phone, width: h.phone.height, height: h.phone.width });
    await h.sleep(800);
    const turned = await where();
    assert.ok(turned.height < upright.height * 0.7, `the frame kept its size: ${JSON.stringify(turned)}`);
    await page.setViewport(h.phone);
    await h.sleep(800);
    for (const k of ['x', 'y', 'width', 'height']) assert.ok(Math.abs((await where())[k] - upright[k]) < 1.5, k);
    const box = await pay.boundingBox();  // the page's CSS pixels, frame offset included
    await h.tapAt(cdp, box.x + box.width / 2, box.y + box.height / 2);
    await h.until(page, '500 coins credited', async () => (await h.pref(page, 'CurrentCoins')) === 1500, 30000);
    await h.until(page, 'the frame closed', () =>
      page.evaluate(() => !document.querySelector('iframe.korvane-checkout') ||
                          getComputedStyle(document.querySelector('iframe.korvane-checkout')).display === 'none'));
    await h.sleep(2000);
    assert.equal(await h.pref(page, 'CurrentCoins'), 1500);
  });
}

playerTest('a damaged save is kept aside and play starts from the defaults, as on the desktop', async ({ page, errors }) => {
  await h.waitForMark(page, 'homeShown');
  // What a torn write or a meddler could leave in the browser's storage.
  await page.evaluate(() => {
    FS.writeFile('/korvane/prefs.json', '{"CurrentCoins": 99999, "CurrentGameLevel": 7');
    Module.korvane.saves.sync();
  });
  await page.waitForFunction(() => Module.korvane.saves.idle(), { timeout: 10000 });
  errors.length = 0;
  await page.reload({ waitUntil: 'load' });
  await h.waitForMark(page, 'homeShown');
  assert.notEqual(await h.pref(page, 'CurrentCoins'), 99999);
  await h.until(page, 'the starting coins', async () => (await h.text(page, 'GameCanvas/CoinView/coinText')) === '1000');
  const files = await page.evaluate(() => FS.readdir('/korvane'));
  assert.ok(files.includes('prefs.json.corrupt'), files.join(' '));
  assert.equal(await page.evaluate(() => FS.readFile('/korvane/prefs.json.corrupt', { encoding: 'utf8' })),
               '{"CurrentCoins": 99999, "CurrentGameLevel": 7');
  // The one error said is the game's own line about the file it kept aside.
  assert.equal(errors.length, 1, errors.join('\n'));
  assert.match(errors[0], /Prefs: could not read .*prefs\.json.*kept it as .*prefs\.json\.corrupt/);
  errors.length = 0;  // that one was expected
});
