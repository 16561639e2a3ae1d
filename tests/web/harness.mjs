// What the browser tests share: the sandbox serving the built page on loopback, Debian's
// Chromium driven over the DevTools protocol (puppeteer-core, no browser of its own), a phone's
// viewport with touch, and the player's moves: taps as touch events, text as key events.

import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const env = {
  page: process.env.KORVANE_WEB_PAGE,          // the built page (build-web/page)
  sandbox: process.env.KORVANE_SANDBOX,        // the korvane-sandbox program
  game: process.env.KORVANE_GAME,              // the desktop korvane-cubes, for comparisons
  resources: process.env.KORVANE_RESOURCES,    // the game's resources folder
  out: process.env.KORVANE_WEB_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-web-out-')),
};

// A phone held upright: 360 x 640 CSS pixels at a device pixel ratio of 1.5, so the canvas has
// the desktop window's 540 x 960 pixels and the two can be compared pixel for pixel.
export const phone = { width: 360, height: 640, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  return '';
}

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `korvane-${name}-`));
}

// korvane-sandbox with the page as its web root, on a free loopback port.
export async function startSandbox(dir, extra = []) {
  const child = spawn(env.sandbox, ['--db', path.join(dir, 'sandbox.db'), '--web-root', env.page, ...extra],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  child.stderr.on('data', (d) => lines.push(String(d)));
  const root = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the sandbox did not start: ' + lines.join(''))), 15000);
    child.stdout.on('data', (d) => {
      text += String(d);
      const m = /serving (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the sandbox ended (${code}): ${lines.join('')}`)); });
  });
  return {
    root,
    url: root + '/game/',
    log: lines,
    async stop() {
      if (child.exitCode !== null) return;
      child.kill('SIGTERM');
      await new Promise((r) => child.once('exit', r));
    },
  };
}

export async function launchBrowser(profileDir) {
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
    '--no-first-run', '--no-default-browser-check', '--disable-features=Translate,MediaRouter',
    // WebGL through Chromium's software GL, so the game's accelerated renderer runs as on a phone.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium's own sandbox cannot start as root; only then is it turned off.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profileDir,
    args,
    ignoreDefaultArgs: ['--enable-automation'],
    protocolTimeout: 120000,
  });
}

// A page on a phone's viewport that records every console error and uncaught exception.
export async function openGame(browser, url) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: phone,
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
  });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await page.createCDPSession();
  await page.goto(url, { waitUntil: 'load' });
  return { page, cdp, errors };
}

export async function waitForMark(page, mark, timeout = 60000) {
  await page.waitForFunction((m) => window.Module && Module.korvane && Module.korvane.marks[m] !== undefined,
                             { timeout, polling: 50 }, mark);
  return page.evaluate((m) => Module.korvane.marks[m], mark);
}

// The centre of a game object on the page, in CSS pixels; null when it is not shown.
export async function locate(page, name) {
  return page.evaluate((n) => {
    const r = JSON.parse(Module.ccall('korvane_locate', 'string', ['string'], [n]));
    if (!r) return null;
    const c = Module.canvas, b = c.getBoundingClientRect();
    const sx = b.width / c.width, sy = b.height / c.height;
    return { x: b.left + (r.x + r.w / 2) * sx, y: b.top + (r.y + r.h / 2) * sy };
  }, name);
}

export async function text(page, name) {
  return page.evaluate((n) => JSON.parse(Module.ccall('korvane_text', 'string', ['string'], [n])), name);
}

export async function pref(page, key) {
  return page.evaluate((k) => JSON.parse(Module.ccall('korvane_pref', 'string', ['string'], [k])), key);
}

export async function until(page, what, fn, timeout = 20000) {
  const start = Date.now();
  let last;
  for (;;) {
    last = await fn();
    if (last) return last;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A finger's tap: down and up at one point, as a phone reports it.
export async function tapAt(cdp, x, y) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await new Promise((r) => setTimeout(r, 60));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

export async function tap(page, cdp, name) {
  const at = await until(page, `${name} on screen`, () => locate(page, name));
  await tapAt(cdp, at.x, at.y);
  return at;
}

// Typed key by key, as a keyboard does (keydown, the character, keyup).
export async function typeKeys(page, s) {
  for (const ch of s) await page.keyboard.type(ch, { delay: 15 });
}

// Text that arrives without keys, as a phone's keyboard or an input method sends it.
export async function insertText(cdp, s) {
  await cdp.send('Input.insertText', { text: s });
}

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}
