// The web build against the desktop build, side by side in one run: download size, start to the
// first frame of the home screen, frame time while cubes fly, memory. The page runs in headless
// Chromium (Debian's, found on PATH or in CHROMIUM) on a phone-sized viewport, served by
// korvane-sandbox; the desktop figures come from korvane-probe on SDL's offscreen driver.
// Prints a Markdown table (docs/web.md holds the last one).
//
//   node bench/web/compare.mjs [--page build-web/page] [--build build] [--runs 5]
//
// Needs tests/web's packages (npm ci in tests/web) and both builds.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const opt = (name, def) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : def; };
const page = path.resolve(opt('--page', path.join(root, 'build-web/page')));
const build = path.resolve(opt('--build', path.join(root, 'build')));
const runs = Number(opt('--runs', '5'));
process.env.KORVANE_WEB_PAGE = page;
process.env.KORVANE_SANDBOX = path.join(build, 'korvane-sandbox');
process.env.KORVANE_RESOURCES = path.join(root, 'resources');
const h = await import('../../tests/web/harness.mjs');

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const mb = (bytes) => (bytes / 1048576).toFixed(2);

// ---- download size -------------------------------------------------------------------------
const files = ['korvane-cubes.wasm', 'korvane-cubes.data', 'korvane-cubes.js', 'index.html'];
let raw = 0, gz = 0;
const sizes = files.map((f) => {
  const bytes = fs.readFileSync(path.join(page, f));
  const z = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length; gz += z;
  return { f, raw: bytes.length, gz: z };
});

// ---- the desktop: korvane-probe ------------------------------------------------------------
const probe = path.join(build, 'korvane-probe');
const probeArgs = ['--resources', path.join(root, 'resources')];
const kv = (text) => Object.fromEntries(text.trim().split('\n').map((l) => l.split(/\s+/)).map(([k, ...v]) => [k, Number(v.at(-1))]));
const nativeFirst = [], nativeHome = [];
for (let i = 0; i < runs; i++) {
  const t0 = Date.now() / 1000;
  const out = kv(execFileSync(probe, ['first-frame', ...probeArgs], { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } }));
  nativeFirst.push((out.first_frame_at - t0) * 1000);
  nativeHome.push(kv(execFileSync(probe, ['idle-home', '--seconds', '1', ...probeArgs], { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } })).peak_rss_kb * 1024);
}
const nativePlay = kv(execFileSync(probe, ['play', '--levels', '1', ...probeArgs], { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } }));

// ---- the page ------------------------------------------------------------------------------
const dir = h.tempDir('web-bench');
const sandbox = await h.startSandbox(dir);
const browser = await h.launchBrowser(path.join(dir, 'profile'));
const webFirst = [], webHome = [], webSplashHome = [];
let flight, memory;
try {
  for (let i = 0; i < runs; i++) {
    // A fresh context each time: nothing cached, no saves, as a first visit.
    const ctx = await browser.createBrowserContext();
    const p = await ctx.newPage();
    await p.emulate({ viewport: h.phone });
    await p.goto(sandbox.url + '?scene=Game&seed=7', { waitUntil: 'load' });
    webHome.push(await h.waitForMark(p, 'homeShown'));
    webFirst.push(await p.evaluate(() => Module.korvane.marks.firstFrame));
    await p.goto(sandbox.url + '?seed=7', { waitUntil: 'load' });
    webSplashHome.push(await h.waitForMark(p, 'homeShown'));
    await ctx.close();
  }
  // Level 1 by its solution, by touch; the frames of the moves are timed inside the page.
  const ctx = await browser.createBrowserContext();
  const p = await ctx.newPage();
  await p.emulate({ viewport: h.phone });
  const cdp = await p.createCDPSession();
  await p.goto(sandbox.url + '?scene=Game&seed=7', { waitUntil: 'load' });
  await h.waitForMark(p, 'homeShown');
  await h.tap(p, cdp, 'normalModeButton');
  await h.sleep(2600);
  await p.evaluate(() => Module.ccall('korvane_frame_stats', 'string', ['number'], [1]));
  const steps = JSON.parse(fs.readFileSync(path.join(root, 'resources/Data/SO/Level1.json'), 'utf8')).steps;
  for (const [from, to] of steps) {
    await h.tap(p, cdp, `tube:${from}`);
    await h.sleep(150);
    await h.tap(p, cdp, `tube:${to}`);
    await h.sleep(1300);
  }
  flight = JSON.parse(await p.evaluate(() => Module.ccall('korvane_frame_stats', 'string', ['number'], [1])));
  await h.sleep(3000);  // the win screen and its coins
  const metrics = Object.fromEntries((await cdp.send('Performance.enable').then(() => cdp.send('Performance.getMetrics'))).metrics.map((m) => [m.name, m.value]));
  memory = { wasm: await p.evaluate(() => wasmMemory.buffer.byteLength), js: metrics.JSHeapUsedSize };
  await ctx.close();
} finally {
  await browser.close();
  await sandbox.stop();
}

const chromium = execFileSync(h.findChromium(), ['--version'], { encoding: 'utf8' }).trim();
const row = (...c) => console.log('| ' + c.join(' | ') + ' |');
console.log(`Measured ${new Date().toISOString().slice(0, 10)}, ${runs} runs each (medians), ${chromium} headless with software WebGL (SwiftShader), ` +
            `viewport ${h.phone.width}x${h.phone.height} at ${h.phone.deviceScaleFactor}x; desktop: korvane-probe, SDL's offscreen driver and software renderer, 540x960.\n`);
row('figure', 'web (Chromium)', 'desktop', 'note');
row('---', '---', '---', '---');
row('download: wasm + data + js + html', `${mb(raw)} MB (${mb(gz)} MB gzip -9)`, '-', sizes.map((s) => `${s.f} ${mb(s.gz)} MB gz`).join(', '));
row('start to the first frame (no splash: the game scene first)', `${median(webFirst).toFixed(0)} ms`, `${median(nativeFirst).toFixed(0)} ms`, 'web: from navigation; desktop: from process start');
row('start to the home screen shown (no splash)', `${median(webHome).toFixed(0)} ms`, `${median(nativeFirst).toFixed(0)} ms`, 'the first frame is the home screen on the desktop');
row('start to the home screen through the 3.5 s splash', `${median(webSplashHome).toFixed(0)} ms`, '-', 'as a player opens the page');
row('frame time while cubes fly (level 1 by its solution): mean', `${flight.mean.toFixed(2)} ms`, `${nativePlay.frame_ms_mean.toFixed(2)} ms`, `input, logic and drawing of one frame; web ${flight.frames} frames`);
row('frame time while cubes fly: 95th percentile', `${flight.p95.toFixed(2)} ms`, `${nativePlay.frame_ms_p95.toFixed(2)} ms`, '16.7 ms is a frame at 60 Hz');
row('frame time while cubes fly: worst', `${flight.max.toFixed(2)} ms`, `${nativePlay.frame_ms_max.toFixed(2)} ms`, '');
row('memory after level 1', `${mb(memory.wasm + memory.js)} MB (wasm ${mb(memory.wasm)} + JS heap ${mb(memory.js)})`, `${mb(nativePlay.peak_rss_kb * 1024)} MB peak RSS`, 'web: the page\'s heaps, not the browser\'s processes; desktop: the whole process');
row('memory, home screen', '-', `${mb(median(nativeHome))} MB peak RSS`, '');
