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

  // ---- checkout frames over the canvas ------------------------------------------------------
  var frames = {
    views: {},
    nextId: 1,
    canvasRect: function () { return Module.canvas.getBoundingClientRect(); },
    // Where the frame goes, kept as shares of the canvas: the canvas keeps its 9:16 shape and
    // the game's layout scales with it, so a turned phone moves the frame with the page area,
    // whenever the canvas's own pixels follow the new size.
    share: function (x, y, w, h) {
      var c = Module.canvas, cw = c.width || 1, ch = c.height || 1;
      if (w <= 0 || h <= 0) return { x: 0, y: 0, w: 1, h: 1 };
      return { x: x / cw, y: y / ch, w: w / cw, h: h / ch };
    },
    place: function (v) {
      var r = frames.canvasRect(), s = v.el.style;
      s.left = (window.scrollX + r.left + v.rect.x * r.width) + 'px';
      s.top = (window.scrollY + r.top + v.rect.y * r.height) + 'px';
      s.width = (v.rect.w * r.width) + 'px';
      s.height = (v.rect.h * r.height) + 'px';
    },
    create: function (x, y, w, h, title) {
      var id = frames.nextId++;
      var el = document.createElement('iframe');
      el.className = 'korvane-checkout';
      el.title = title;
      el.setAttribute('allow', 'payment');
      el.style.position = 'absolute';
      el.style.border = '0';
      // Shown from the start, as the desktop's web view window is; Hide() takes it away.
      el.style.display = 'block';
      el.style.background = '#ffffff';
      el.style.zIndex = '10';
      var v = { id: id, el: el, rect: frames.share(x, y, w, h), events: [], scripts: [], url: '', loading: false };
      el.addEventListener('load', function () {
        if (!el.getAttribute('src')) return;
        v.url = frames.href(v) || v.url;
        // A frame does not say where it goes before it gets there: a page the frame went to by
        // itself (a form, a redirect) is reported started when it has loaded.
        if (!v.loading) v.events.push({ type: 'started', url: v.url });
        v.loading = false;
        // Scripts added for every page run on each page that loads, before the game hears of it.
        for (var i = 0; i < v.scripts.length; i++) frames.run(v, v.scripts[i]);
        v.events.push({ type: 'finished', status: 200, url: v.url });
      });
      frames.views[id] = v;
      document.body.appendChild(el);
      frames.place(v);
      return id;
    },
    // The page's address, when the page is ours to read (same origin); '' otherwise.
    href: function (v) {
      try { return v.el.contentWindow.location.href; } catch (e) { return ''; }
    },
    run: function (v, script) {
      try {
        var value = v.el.contentWindow.eval(script);
        var text = typeof value === 'string' ? value : (value === undefined ? '' : JSON.stringify(value));
        return { code: '0', data: text === undefined ? '' : text };
      } catch (e) {
        return { code: '1', data: String(e && e.message || e) };
      }
    },
    load: function (id, url) {
      var v = frames.views[id];
      if (!v) return;
      v.url = url;
      v.loading = true;
      v.events.push({ type: 'started', url: url });
      v.el.setAttribute('src', url);
    },
    back: function (id) {
      var v = frames.views[id];
      try { v.el.contentWindow.history.back(); } catch (e) { /* nothing to go back to */ }
    },
    stop: function (id) {
      var v = frames.views[id];
      try { v.el.contentWindow.stop(); } catch (e) { /* not ours */ }
    },
    url: function (id) {
      var v = frames.views[id];
      if (!v) return '';
      var now = frames.href(v);
      if (now && now !== 'about:blank') v.url = now;
      return v.url;
    },
    script: function (id, serial, script, keep) {
      var v = frames.views[id];
      if (!v) return;
      if (keep) v.scripts.push(script);
      var r = frames.run(v, script);
      v.events.push({ type: 'result', id: serial, code: r.code, data: r.data });
    },
    show: function (id, shown) {
      var v = frames.views[id];
      if (!v) return;
      v.el.style.display = shown ? 'block' : 'none';
      if (shown) frames.place(v);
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
      v.el.remove();
      delete frames.views[id];
    },
  };
  window.addEventListener('resize', function () {
    for (var id in frames.views) frames.place(frames.views[id]);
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
    frames: frames,
    vibrate: vibrate,
    clipboard: clipboard,
    text: text,
  };
})();

Module.print = function (t) { Module.korvane.logLine(t); };
Module.printErr = function (t) { Module.korvane.logLine(t); };
