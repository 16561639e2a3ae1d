// The page's side of the game's browser services, run before the game starts (--pre-js). The
// game's C++ reaches these through Module.korvane; everything they report waits in queues the
// game drains once a frame, so no browser callback ever runs game code in the middle of a frame.

Module.korvane = (function () {
  'use strict';
  var marks = {};  // performance.now() of the game's milestones, read by the page and the tests

  // ---- log lines: errors to console.error, so the page's console shows what the game logs ----
  function logLine(text) {
    if (/\] \[(error|critical)\] /.test(text)) console.error(text);
    else if (/\] \[warning\] /.test(text)) console.warn(text);
    else console.log(text);
  }

  // ---- saves: the data folder lives in IndexedDB (IDBFS) ------------------------------------
  var saves = {
    dir: null,
    busy: false,
    again: false,
    failures: 0,
    lastError: '',
    syncs: 0,
    // Mounts the folder and reads what an earlier visit saved; `done(ok)` follows.
    mount: function (dir, done) {
      saves.dir = dir;
      try {
        FS.mkdirTree(dir);
        FS.mount(IDBFS, {}, dir);
      } catch (e) {
        saves.lastError = String(e);
        done(false);
        return;
      }
      FS.syncfs(true, function (err) {
        if (err) saves.lastError = String(err);
        done(!err);
      });
    },
    // Writes the folder's changes to IndexedDB in one transaction; a sync asked for while one
    // runs follows it, so the newest state always ends up stored.
    sync: function () {
      if (!saves.dir) return;
      if (saves.busy) { saves.again = true; return; }
      saves.busy = true;
      FS.syncfs(false, function (err) {
        saves.busy = false;
        saves.syncs++;
        if (err) {
          saves.failures++;
          saves.lastError = String(err);
          console.error('Saves: the browser refused to store progress (' + err + ')');
        }
        if (saves.again) { saves.again = false; saves.sync(); }
      });
    },
    idle: function () { return !saves.busy && !saves.again; },
  };
  // A page being hidden may be closed next: store what is pending now.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') saves.sync();
  });
  window.addEventListener('pagehide', function () { saves.sync(); });

  // ---- one game per save folder ---------------------------------------------------------------
  // The tabs of one site share its IndexedDB, so before a tab reads the saves it takes the
  // folder's lock (the Web Locks API) and holds it while it lives; a second tab waits for it,
  // and starts once the first has closed (web/WebDataFolderLock.cpp tells the game).
  var folders = {
    byDir: {},
    byHandle: {},
    nextHandle: 1,
    // `busy()` when another tab holds it (this one waits), then `done(held)` once it is this
    // tab's, or at once with false where the browser has no Web Locks.
    lock: function (dir, busy, done) {
      var f = folders.byDir[dir] = { state: 'asking', handle: 0, release: null, why: '' };
      var told = false;
      var finish = function (held) {
        if (told) return;
        told = true;
        done(held);
      };
      var hold = function () {
        f.state = 'held';
        f.handle = folders.nextHandle++;
        folders.byHandle[f.handle] = f;
        return new Promise(function (resolve) {
          f.release = resolve;
          finish(true);
        });
      };
      var unavailable = function (why) {
        if (f.state === 'held' || f.state === 'released') return;
        f.state = 'unavailable';
        f.why = String(why);
        finish(false);
      };
      if (!navigator.locks || !navigator.locks.request) {
        unavailable('no Web Locks');
        return;
      }
      var name = 'korvane-cubes ' + dir;
      try {
        navigator.locks.request(name, { ifAvailable: true }, function (lock) {
          if (lock) return hold();
          f.state = 'waiting';
          busy();
          navigator.locks.request(name, hold).catch(unavailable);
          return undefined;
        }).catch(unavailable);
      } catch (e) {
        unavailable(e);
      }
    },
    // The lock's handle (above 0) while this tab holds it; -1 while it waits, -2 without Web
    // Locks, -3 when nothing was asked for the folder.
    claim: function (dir) {
      var f = folders.byDir[dir];
      if (!f) return -3;
      return f.state === 'held' ? f.handle : f.state === 'waiting' ? -1 : f.state === 'unavailable' ? -2 : -3;
    },
    state: function (dir) { return folders.byDir[dir] ? folders.byDir[dir].state : ''; },
    unlock: function (handle) {
      var f = folders.byHandle[handle];
      if (!f) return;
      delete folders.byHandle[handle];
      f.state = 'released';
      if (f.release) f.release();
      f.release = null;
    },
  };

  // ---- checkout frames over the canvas ------------------------------------------------------
  // A frame is the checkout's web view (platform/webview/FrameWebView). It tells what the
  // desktop's helper tells of its page as far as the browser lets a page see into a frame: all of
  // it for pages of our own origin, only that a page loaded for another origin's.
  var kRefused = -1, kTimedOut = -2, kNotShown = -7;
  var frames = {
    views: {},
    nextId: 1,
    styled: false,
    canvasRect: function () { return Module.canvas.getBoundingClientRect(); },
    // Where the frame goes, kept as shares of the canvas: the canvas keeps its 9:16 shape and
    // the game's layout scales with it, so a turned phone moves the frame with the page area
    // even before the game has sent the new one.
    share: function (x, y, w, h) {
      var c = Module.canvas, cw = c.width || 1, ch = c.height || 1;
      if (w <= 0 || h <= 0) return { x: 0, y: 0, w: 1, h: 1 };
      return { x: x / cw, y: y / ch, w: w / cw, h: h / ch };
    },
    position: function (v) {
      var r = frames.canvasRect(), s = v.el.style;
      var left = window.scrollX + r.left + v.rect.x * r.width, top = window.scrollY + r.top + v.rect.y * r.height;
      var width = v.rect.w * r.width, height = v.rect.h * r.height;
      s.left = left + 'px';
      s.top = top + 'px';
      s.width = width + 'px';
      s.height = height + 'px';
      v.spin.style.left = (left + width / 2 - 20) + 'px';
      v.spin.style.top = (top + height / 2 - 20) + 'px';
    },
    style: function () {
      if (frames.styled) return;
      frames.styled = true;
      var css = document.createElement('style');
      css.textContent =
        '.korvane-checkout-spinner{position:absolute;width:40px;height:40px;box-sizing:border-box;' +
        'border-radius:50%;border:4px solid rgba(0,0,0,.15);border-top-color:#2f63d8;z-index:11;' +
        'pointer-events:none;animation:korvane-spin .8s linear infinite}' +
        '@keyframes korvane-spin{to{transform:rotate(360deg)}}';
      document.head.appendChild(css);
    },
    isWeb: function (url) { return /^https?:\/\//i.test(url); },
    absolute: function (url, base) {
      try { return new URL(url, base || window.location.href).href; } catch (e) { return url; }
    },
    ours: function (url) {
      try { return new URL(url, window.location.href).origin === window.location.origin; } catch (e) { return false; }
    },
    // The frame's window while the page in it is ours to read (same origin); null for another
    // origin's page, and for the browser's own error page.
    win: function (v) {
      try {
        var w = v.el.contentWindow;
        return w && w.document && w.location.href ? w : null;
      } catch (e) { return null; }
    },
    tell: function (v, e) { v.events.push(e); },
    refuse: function (v, url, ended) {
      frames.tell(v, { type: 'error', url: url, code: kRefused, message: 'only http and https pages are loaded', ended: ended });
    },
    // A load has begun: a page of a new number, whose scripts start afresh.
    begin: function (v, url) {
      v.load++;
      v.ran = Object.create(null);
      v.loading = true;
      v.abandoned = false;
      v.url = url;
      frames.tell(v, { type: 'started', url: url, load: v.load });
      clearTimeout(v.timer);
      if (v.timeoutMs > 0) v.timer = setTimeout(function () { frames.timedOut(v); }, v.timeoutMs);
      frames.spin(v);
    },
    // A page that has not loaded in time has failed; what the frame showed so far stays.
    timedOut: function (v) {
      if (!v.loading || !frames.views[v.id]) return;
      v.loading = false;
      v.abandoned = true;
      frames.tell(v, { type: 'error', url: v.url, code: kTimedOut, ended: true,
                       message: 'the page did not load in ' + v.timeoutMs / 1000 + ' s' });
      var w = frames.win(v);
      if (w) try { w.stop(); } catch (e) { /* gone meanwhile */ }
      frames.spin(v);
    },
    create: function (x, y, w, h, title, timeoutMs) {
      frames.style();
      var id = frames.nextId++;
      var el = document.createElement('iframe');
      el.className = 'korvane-checkout';
      el.title = title;
      el.setAttribute('allow', 'payment');
      // The checkout view's rules: scripts and forms, but no downloads, no dialogs (a page's
      // alert would stop the game's own thread), no new windows, and the game's page stays put.
      el.setAttribute('sandbox', 'allow-scripts allow-forms allow-same-origin');
      // Shown from the start, as the desktop's web view is, but clear and untouchable until its
      // first page has painted: the panel's own loading state shows through meanwhile.
      el.style.cssText = 'position:absolute;border:0;display:block;background:#ffffff;z-index:10;' +
        'opacity:0;pointer-events:none';
      var spin = document.createElement('div');
      spin.className = 'korvane-checkout-spinner';
      spin.style.display = 'none';
      var v = {
        id: id, el: el, spin: spin, rect: frames.share(x, y, w, h), events: [], url: '', load: 0,
        ran: Object.create(null), loading: false, abandoned: false, timer: 0, timeoutMs: timeoutMs,
        shown: true, revealed: false, spinnerWanted: true, pages: 0, depth: 0, backing: 0, how: '', own: '',
      };
      el.addEventListener('load', function () { frames.loaded(v); });
      frames.views[id] = v;
      document.body.appendChild(el);
      document.body.appendChild(spin);
      frames.position(v);
      return id;
    },
    loaded: function (v) {
      if (!v.el.getAttribute('src') || !frames.views[v.id]) return;  // the frame's first, empty document
      clearTimeout(v.timer);
      v.own = '';
      if (v.abandoned) {  // the end of a load already told failed
        v.abandoned = false;
        return;
      }
      var w = frames.win(v), href = w ? w.location.href : '';
      // A page the frame went to by itself, unseen (a redirect, another origin's form), is told
      // started once it is there; another origin's address stays the last one known.
      if (!v.loading) {
        frames.begin(v, href || v.url);
        clearTimeout(v.timer);
      }
      v.loading = false;
      // How many pages the frame has before this one, for the back arrow: a new entry unless it
      // was a step back, a reload or a replacement (of another origin's pages none are seen).
      if (v.backing > 0) v.backing--;
      else if (v.pages++ > 0 && (v.how === '' || v.how === 'push')) v.depth++;
      v.how = '';
      if (href) v.url = href;
      frames.spin(v);
      // A page of ours that cannot be read is the browser's own error page (unreachable, refused).
      if (!w && frames.ours(v.url)) {
        frames.tell(v, { type: 'error', url: v.url, code: kNotShown, message: 'the page could not be shown', ended: true });
        return;
      }
      if (w) frames.watch(v, w);
      var status = 0;  // not known: another origin's page, or a browser that does not say
      try {
        var nav = w && w.performance.getEntriesByType('navigation')[0];
        if (nav && nav.responseStatus) status = nav.responseStatus;
      } catch (e) { /* not known */ }
      frames.tell(v, { type: 'finished', url: v.url, status: status, load: v.load, back: frames.canGoBack(v) });
      frames.awaitPaint(v, w, v.load);
    },
    // Told once the finished page has drawn its first frame, as the helper tells it. Another
    // origin's frames are not ours to see: two frames of the game's own page after its load stand
    // in for them.
    awaitPaint: function (v, w, load) {
      var told = false;
      var done = function () {
        if (told) return;
        told = true;
        if (v.load !== load || !frames.views[v.id]) return;
        if (!v.revealed) {
          v.revealed = true;
          v.el.style.opacity = '1';
          v.el.style.pointerEvents = 'auto';
        }
        frames.tell(v, { type: 'painted', url: v.url, load: load });
        frames.spin(v);
      };
      try {
        if (w) w.requestAnimationFrame(function () { w.setTimeout(done, 0); });
        else requestAnimationFrame(function () { requestAnimationFrame(done); });
      } catch (e) { done(); }
      setTimeout(done, 1000);  // a page that never draws (hidden, busy) is not waited on for ever
    },
    // What the helper's policy does, for pages of ours: a navigation is told when it starts, and
    // one to anything but a web page is refused. window.close() asks the game, and window.open
    // shows its page here.
    watch: function (v, w) {
      try {
        w.close = function () { frames.tell(v, { type: 'close' }); };
        w.open = function (url) {
          if (url === undefined || url === '') return null;
          var to = frames.absolute(String(url), w.location.href);
          if (frames.isWeb(to)) w.location.href = to;
          else frames.refuse(v, to, false);
          return null;
        };
        if (w.navigation) w.navigation.addEventListener('navigate', function (e) { frames.navigating(v, e); });
      } catch (e) { /* the page went meanwhile */ }
    },
    navigating: function (v, e) {
      if (e.destination.sameDocument || !frames.views[v.id]) return;
      var to = e.destination.url;
      if (e.cancelable && !/^(https?:|about:blank$|about:srcdoc$)/i.test(to)) {
        e.preventDefault();
        frames.refuse(v, to, false);
        return;
      }
      v.how = e.navigationType;
      if (to === v.own) return;  // our own load, told already
      frames.begin(v, to);
    },
    // Our own pages' history is the browser's to tell; the count above covers what it cannot
    // see (the entries of another origin's pages before ours).
    canGoBack: function (v) {
      return v.depth > 0 || frames.navigationCanGoBack(v);
    },
    navigationCanGoBack: function (v) {
      var w = frames.win(v);
      try { return !!(w && w.navigation && w.navigation.canGoBack); } catch (e) { return false; }
    },
    load: function (id, url) {
      var v = frames.views[id];
      if (!v) return;
      if (!frames.isWeb(url)) {
        frames.refuse(v, url, true);
        return;
      }
      v.own = frames.absolute(url);
      frames.begin(v, url);
      v.el.setAttribute('src', url);
    },
    // A page back, never further: with nothing before the frame's page this does nothing, rather
    // than take the game's own page back.
    back: function (id) {
      var v = frames.views[id];
      if (!v || !frames.canGoBack(v)) return;
      var w = frames.win(v);
      var own = frames.navigationCanGoBack(v);
      v.depth = Math.max(0, v.depth - 1);
      v.backing++;
      try {
        if (own) {
          var r = w.navigation.back();
          r.committed.catch(function () {});
          r.finished.catch(function () {});
        } else {
          window.history.back();  // the tab's history, whose last entry is the frame's last page
        }
      } catch (e) { v.backing--; }
    },
    stop: function (id) {
      var v = frames.views[id];
      if (!v) return;
      clearTimeout(v.timer);
      var w = frames.win(v);
      if (w) try { w.stop(); } catch (e) { /* gone meanwhile */ }
      if (v.loading) {
        v.loading = false;
        v.abandoned = !w;  // another origin's page may still arrive: its load is not told
      }
      frames.spin(v);
    },
    url: function (id) {
      var v = frames.views[id];
      if (!v) return '';
      var now = frames.href(v);
      if (now && now !== 'about:blank') v.url = now;
      return v.url;
    },
    href: function (v) {
      var w = frames.win(v);
      return w ? w.location.href : '';
    },
    run: function (v, script) {
      var w = frames.win(v);
      if (!w) return { code: '1', data: 'the page is of another origin: the game cannot script it' };
      try {
        var value = w.eval(script);
        var text = typeof value === 'string' ? value : (value === undefined ? '' : JSON.stringify(value));
        return { code: '0', data: text === undefined ? '' : text };
      } catch (e) {
        return { code: '1', data: String(e && e.message || e) };
      }
    },
    // A script runs only in the page it was chosen for (`load`), and, added, once in that page.
    script: function (id, serial, script, once, load) {
      var v = frames.views[id];
      if (!v) return;
      var r;
      if (load !== v.load) r = { code: '-3', data: 'the page has changed since the script was chosen' };
      else if (once && v.ran[script]) r = { code: '-4', data: 'the script has already run in this page' };
      else {
        if (once) v.ran[script] = true;
        r = frames.run(v, script);
      }
      frames.tell(v, { type: 'result', id: serial, code: r.code, data: r.data });
    },
    show: function (id, shown) {
      var v = frames.views[id];
      if (!v) return;
      v.shown = shown;
      v.el.style.display = shown ? 'block' : 'none';
      if (shown) frames.position(v);
      frames.spin(v);
    },
    place: function (id, x, y, w, h) {
      var v = frames.views[id];
      if (!v) return;
      v.rect = frames.share(x, y, w, h);
      frames.position(v);
    },
    // The frame's own spinner, over a page that shows while the next one loads.
    spinner: function (id, on) {
      var v = frames.views[id];
      if (!v) return;
      v.spinnerWanted = on;
      frames.spin(v);
    },
    spin: function (v) {
      var on = v.spinnerWanted && v.loading && v.revealed && v.shown;
      v.spin.style.display = on ? 'block' : 'none';
    },
    background: function (id, css) {
      var v = frames.views[id];
      if (v) v.el.style.background = css;
    },
    // What happened since the last call, as JSON.
    take: function (id) {
      var v = frames.views[id];
      if (!v || v.events.length === 0) return '';
      var out = JSON.stringify(v.events);
      v.events = [];
      return out;
    },
    close: function (id) {
      var v = frames.views[id];
      if (!v) return;
      clearTimeout(v.timer);
      v.el.remove();
      v.spin.remove();
      delete frames.views[id];
    },
  };
  window.addEventListener('resize', function () {
    for (var id in frames.views) frames.position(frames.views[id]);
  });

  // ---- vibration, once the player has touched the page (browsers refuse it before) ----------
  function vibrate(ms) {
    var active = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    if (active && navigator.vibrate) navigator.vibrate(ms);
  }

  // ---- clipboard: what the game copied, or what the player last pasted into the page --------
  var clipboard = {
    text: '',
    set: function (text) {
      clipboard.text = text;
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(text).catch(function () { /* kept in the page all the same */ });
    },
  };
  document.addEventListener('paste', function (e) {
    var t = e.clipboardData && e.clipboardData.getData('text/plain');
    if (t) clipboard.text = t;
  });
  document.addEventListener('copy', function (e) {
    var t = window.getSelection && String(window.getSelection());
    if (t) clipboard.text = t;
  });

  // ---- text input: a hidden field brings up a phone's keyboard and takes typed text --------
  // Keys typed on a keyboard reach the game through SDL's key events; text that arrives
  // without them (a phone's keyboard, input methods, paste) comes through this field.
  var text = {
    el: null,
    wanted: false,
    pending: [],
    ensure: function () {
      if (text.el) return text.el;
      var el = document.createElement('input');
      el.type = 'text';
      el.id = 'korvane-text';
      el.autocomplete = 'off';
      el.setAttribute('autocapitalize', 'off');
      el.setAttribute('autocorrect', 'off');
      el.spellcheck = false;
      el.setAttribute('aria-label', 'Game text input');
      el.style.cssText = 'position:absolute;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
        'font-size:16px;z-index:-1';
      // A phone's keyboard erases with input events, not key events, even in an empty field.
      el.addEventListener('beforeinput', function (e) {
        if (e.inputType === 'deleteContentBackward' && !el.value) text.pending.push('\b');
      });
      el.addEventListener('input', function () {
        if (el.value) text.pending.push(el.value);
        el.value = '';
      });
      document.body.appendChild(el);
      text.el = el;
      return el;
    },
    start: function () {
      text.wanted = true;
      var el = text.ensure();
      if (document.activeElement !== el) el.focus({ preventScroll: true });
    },
    stop: function () {
      text.wanted = false;
      if (text.el && document.activeElement === text.el) text.el.blur();
    },
    take: function () {
      if (text.pending.length === 0) return '';
      var out = text.pending.join('');
      text.pending = [];
      return out;
    },
  };

  // Phones open their keyboard only for a field focused while a touch is being handled: the
  // game learns of the tap a frame later, so a field being edited is focused anew on each touch
  // of the canvas, inside its handler (a field focused already would not bring the keyboard).
  if (Module.canvas) {
    Module.canvas.addEventListener('touchend', function () {
      if (!text.wanted || !text.el) return;
      text.el.blur();
      text.el.focus({ preventScroll: true });
    });
  }

  return {
    marks: marks,
    mark: function (name) { if (!(name in marks)) marks[name] = performance.now(); },
    logLine: logLine,
    saves: saves,
    folders: folders,
    frames: frames,
    vibrate: vibrate,
    clipboard: clipboard,
    text: text,
  };
})();

Module.print = function (t) { Module.korvane.logLine(t); };
Module.printErr = function (t) { Module.korvane.logLine(t); };
