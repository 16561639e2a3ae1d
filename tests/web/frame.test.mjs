// The checkout's frame (platform/webview/FrameWebView) in Chromium, in a page of its own
// (tests/web/FrameProbe.cpp), driven as the checkout panel drives its web view: what it tells of
// pages of the game's own origin (start, status, first paint, scripts once per page and only in
// their page, the page's own close), what it refuses, how it fails, and what little it can tell
// of another origin's page.
//
//   KORVANE_FETCH_PAGE=build-web/test-page KORVANE_SANDBOX=build/korvane-sandbox node --test tests/web/frame.test.mjs

import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';

test('the checkout frame tells what the desktop web view tells, as far as a page can see', async () => {
  const { sandbox, browser } = await h.startProbes('frame', 'korvane-frame-probe.wasm');
  const other = await h.startSandbox(h.tempDir('frame-other'));  // another origin (another port)
  try {
    const { page, errors } = await h.openProbe(browser, sandbox.url + 'frame.html');
    await page.waitForFunction(() => window.probeReady, { timeout: 30000 });

    const call = (name, ...args) => page.evaluate((n, a) =>
      Module.ccall(n, 'string', a.map((x) => typeof x === 'number' ? 'number' : 'string'), a), name, args);
    const state = async () => JSON.parse(await call('probe_state'));
    // What the view told, gathered until `done(all)` holds.
    let told = [];
    const until = async (what, done) => h.until(page, what, async () => {
      told = told.concat(JSON.parse(await call('probe_told')));
      return done(told);
    });
    const has = (ev, more = {}) => (all) => all.some((e) => e.ev === ev && Object.entries(more).every(([k, v]) => e[k] === v));
    const take = () => { const out = told; told = []; return out; };
    const kinds = (events) => events.map((e) => e.ev + (e.code !== undefined ? ' ' + e.code : ''));
    const fault = (p, kind, extra = {}) => page.evaluate((root, body) => fetch(root + '/sandbox/faults', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) }).then((r) => r.status),
    sandbox.root, { path: p, kind, count: 3, ...extra });
    const frame = () => page.$eval('iframe.korvane-checkout', (e) => {
      const b = e.getBoundingClientRect();
      return { x: b.left, y: b.top, w: b.width, h: b.height, opacity: getComputedStyle(e).opacity, display: getComputedStyle(e).display };
    });
    const spinner = () => page.$eval('.korvane-checkout-spinner', (e) => getComputedStyle(e).display);
    const a = sandbox.url + 'frame-a.html', b = sandbox.url + 'frame-b.html';

    // Over the canvas's pixels (600 x 800, drawn at 300 x 400 from 20, 10), clear until painted.
    assert.equal(await page.evaluate(() => Module.ccall('probe_open', 'number', ['number', 'number', 'number', 'number', 'number'],
                                                       [60, 80, 300, 400, 2])), 1);
    let f = await frame();
    assert.deepEqual([f.x, f.y, f.w, f.h, f.opacity], [50, 50, 150, 200, '0']);

    // A page of ours: started, finished with its status, painted; only then does it show.
    await call('probe_load', a);
    await until('page A painted', has('painted'));
    assert.deepEqual(take(), [{ ev: 'started', url: a }, { ev: 'finished', status: 200, url: a }, { ev: 'painted', url: a }]);
    assert.equal((await frame()).opacity, '1');
    assert.deepEqual(await state(), { alive: true, url: a, back: false });

    // An added script runs once in its page; evaluated ones as often as asked.
    await call('probe_add', 'document.title');
    await call('probe_add', 'document.title');
    await call('probe_eval', '1 + 1');
    await until('three answers', (all) => all.length === 3);
    assert.deepEqual(take().map((e) => [e.of, e.code, e.data]),
                     [['add', '0', 'Page A'], ['add', '-4', 'the script has already run in this page'], ['eval', '0', '2']]);

    // A script chosen for the page shown, sent after another page began: not run.
    await page.evaluate((url) => {
      Module.ccall('probe_load', null, ['string'], [url]);
      Module.ccall('probe_add', null, ['string'], ['document.title']);
    }, b);
    await until('page B painted', has('painted', { url: b }));
    assert.deepEqual(kinds(take()), ['started', 'result -3', 'finished', 'painted']);
    assert.equal((await state()).back, true, 'B has A before it');

    // Back to A, and no further: with nothing before A, back does nothing.
    await call('probe_back');
    await until('back on A', has('painted', { url: a }));
    take();
    assert.deepEqual(await state(), { alive: true, url: a, back: false });

    // The page's own link, its window.open, and a navigation to what is not a web page.
    await call('probe_eval', "document.getElementById('next').click(); 'went'");
    await until('B by its link', has('painted', { url: b }));
    assert.deepEqual(take().filter((e) => e.ev !== 'result'),
                     [{ ev: 'started', url: b }, { ev: 'finished', status: 200, url: b }, { ev: 'painted', url: b }]);
    await call('probe_eval', "window.open('frame-a.html'); 'opened'");
    await until('A in the same frame', has('painted', { url: a }));
    take();
    assert.equal(await page.$$eval('iframe', (l) => l.length), 1, 'no window of its own');
    await call('probe_eval', "location.href = 'data:text/html,<p>elsewhere</p>'; 'sent'");
    await until('the refusal', has('result'));
    assert.deepEqual(kinds(take()), ['error -1', 'result 0'], 'refused, and the page stays');
    assert.equal((await state()).url, a);
    await call('probe_load', 'javascript:1');
    await until('the refused load', has('failed'));
    assert.deepEqual(kinds(take()), ['error -1', 'failed -1']);

    // An answer of any status is a page; a page the browser cannot get is its own error page.
    await call('probe_load', sandbox.url + 'no-such-page.html');
    await until('the missing page', has('painted'));
    assert.deepEqual(take().filter((e) => e.ev === 'finished').map((e) => e.status), [404]);
    assert.equal(await fault('/game/frame-b.html', 'refuse'), 200);
    await call('probe_load', b);
    await until('the unreachable page', has('failed'));
    assert.deepEqual(kinds(take()), ['started', 'error -7', 'failed -7']);

    // A page that does not load in time has failed (2 s here); its spinner turns meanwhile
    // over the page still shown, which stays.
    await call('probe_load', a);
    await until('A again', has('painted'));
    take();
    await call('probe_spinner', 1);
    assert.equal(await fault('/game/frame-b.html', 'delay', { delay_ms: 5000, count: 1 }), 200);
    await call('probe_load', b);
    await until('the slow load begun', has('started'));
    assert.equal(await spinner(), 'block');
    await until('the slow load given up', has('failed'));
    assert.deepEqual(kinds(take()), ['started', 'error -2', 'failed -2']);
    assert.equal(await spinner(), 'none');
    assert.equal((await state()).url, a);

    // Moved and hidden as the panel asks.
    await call('probe_place', 0, 0, 600, 400);
    f = await frame();
    assert.deepEqual([f.x, f.y, f.w, f.h], [20, 10, 300, 200]);
    await call('probe_show', 0);
    assert.equal((await frame()).display, 'none');
    await call('probe_show', 1);
    assert.equal((await frame()).display, 'block');

    // Another origin's page: it loads and shows, but its status, address and scripts are its own.
    const away = other.url + 'frame-a.html';
    await call('probe_load', away);
    await until('the other origin painted', has('painted'));
    assert.deepEqual(take(), [{ ev: 'started', url: away }, { ev: 'finished', status: 0, url: away }, { ev: 'painted', url: away }]);
    await call('probe_add', 'document.title');
    await until('its answer', has('result'));
    assert.equal(take()[0].code, '1');
    assert.equal((await state()).url, away, 'the last address known');

    // The page's window.close() asks; the answer decides. Questions after that are answered
    // "gone".
    await call('probe_load', b);
    await until('B again', has('painted'));
    take();
    await call('probe_allow_close', 0);
    await call('probe_eval', 'window.close(); 1');
    await until('the first close', has('close'));
    assert.equal((await state()).alive, true);
    await call('probe_allow_close', 1);
    await page.evaluate(() => {
      Module.ccall('probe_eval', null, ['string'], ['window.close(); 2']);
      Module.ccall('probe_eval', null, ['string'], ['3']);
    });
    await until('the view gone', (all) => all.filter((e) => e.ev === 'result').length === 3);
    assert.deepEqual(take().map((e) => e.ev === 'result' ? e.code : e.ev), ['close', '0', 'close', '-1', '-1']);
    assert.equal((await state()).alive, false);
    assert.equal(await page.$$eval('iframe.korvane-checkout', (l) => l.length), 0);

    // What the browser itself says of the 404 and the refused connection, and nothing else.
    const unexpected = errors.filter((e) => !/status of 404|ERR_EMPTY_RESPONSE|ERR_CONNECTION|Failed to load resource/.test(e));
    assert.deepEqual(unexpected, []);
  } finally {
    await browser.close();
    await sandbox.stop();
    await other.stop();
  }
});
