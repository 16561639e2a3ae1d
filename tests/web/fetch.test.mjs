// The browser's HTTP client (platform/http/FetchHttpClient) in Chromium, in a page of its own
// (tests/web/FetchProbe.cpp), against korvane-sandbox with faults armed: every way a request can
// end reaches its callback once, on the game's frame, with the state the payment code expects.
//
//   KORVANE_FETCH_PAGE=build-web/test-page KORVANE_SANDBOX=build/korvane-sandbox node --test tests/web/fetch.test.mjs

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as h from './harness.mjs';

test('each way a request ends is reported once, with its state', async () => {
  const probePage = process.env.KORVANE_FETCH_PAGE;
  assert.ok(probePage && fs.existsSync(path.join(probePage, 'korvane-fetch-probe.wasm')), 'KORVANE_FETCH_PAGE');
  const dir = h.tempDir('fetch');
  h.env.page = probePage;
  const sandbox = await h.startSandbox(dir, ['--test-control']);
  const browser = await h.launchBrowser(path.join(dir, 'profile'));
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push('uncaught: ' + e));
    await page.goto(sandbox.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.probeResults, { timeout: 30000 });
    const r = await page.evaluate(() => window.probeResults);
    const expect = {
      found: { state: 'Finished', status: 200, body: '{"probe": true}' },
      missing: { state: 'Finished', status: 404 },  // an answer, whatever its status
      'server error': { state: 'Finished', status: 500 },
      'connection reset': { state: 'Error', status: 0 },
      'timed out': { state: 'TimedOut', status: 0 },
      aborted: { state: 'Aborted', status: 0 },
      'not http': { state: 'Error', status: 0 },
    };
    for (const [name, want] of Object.entries(expect)) {
      assert.ok(r[name], `${name}: no outcome`);
      for (const [k, v] of Object.entries(want)) assert.equal(r[name][k], v, `${name}: ${k} ${JSON.stringify(r[name])}`);
      assert.equal(r[name].calls, 1, `${name} was reported ${r[name].calls} times`);
    }
    // The form went as URL-encoded fields and the sandbox answered it (refusing its signature).
    assert.equal(r.form.state, 'Finished', JSON.stringify(r.form));
    assert.ok(r.form.body.length > 0);
    assert.equal(r['after its client went'], 0, 'a destroyed client called back');
    // What the browser itself says of the failures the faults made, and nothing else.
    const unexpected = errors.filter((e) => !/ERR_CONNECTION_RESET|ERR_EMPTY_RESPONSE|status of (404|500)|Failed to load resource/.test(e));
    assert.deepEqual(unexpected, []);
    // Headers the browser keeps for itself were left out rather than refused in the console.
    assert.ok(!errors.some((e) => /Refused to set unsafe header/.test(e)), errors.join('\n'));
  } finally {
    await browser.close();
    await sandbox.stop();
  }
});
