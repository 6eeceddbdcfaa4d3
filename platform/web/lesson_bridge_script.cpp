// The script injected into every document of a browser page. In store-scheme documents it
// puts a canvas in place of each <object> whose class the program hosts, gives the canvas
// the control's members, and runs the page's handlers of the control's events.
#include "platform/web/lesson_controls.h"

namespace qvx::web {
namespace {
// Carries out the page side of the controls as one JavaScript text. scan() finds object elements,
// host() asks the program to create a control for them and swaps in a canvas, and from then on
// member calls and input go out through request(). Replies come back through apply(), which paints
// the changed pixels and then fires the events; push() lets the program send the same kind of
// reply unasked. The Map from control id to canvas links the two sides, and the random doc value
// in each message tells one load of a page from the next.
const char* const kScript = R"JS(
(function () {
  'use strict';
  if (location.protocol !== 'chm:' || window.__qvxLessonBridge) return;
  const base = location.protocol + '//' + location.host + '/__qvx_controls__/@TOKEN@';
  const doc = Math.random().toString(36).slice(2) + Date.now().toString(36);
  const ask = window.prompt.bind(window);  // the page's own scripts may replace prompt
  const controls = new Map();   // control id -> canvas
  const done = new WeakSet();   // <object> elements already looked at

  function request(message) {
    message.doc = doc;
    const text = JSON.stringify(message);
    // The quick way: a prompt the browser answers at once; a synchronous request of the
    // page's own origin where the browser does not.
    let answer = ask('\x01qvx-lesson-controls', text);
    if (answer === null || answer === '') {
      const x = new XMLHttpRequest();
      x.open('GET', base + '?' + encodeURIComponent(text), false);
      x.send();
      if (x.status !== 200) throw new Error('The lesson control did not answer.');
      answer = x.responseText;
    }
    const reply = JSON.parse(answer);
    apply(reply);
    if (!reply.ok) throw new Error(reply.error);
    return reply;
  }

  function paint(canvas, u) {
    if (u.size) {
      canvas.width = u.size[0];
      canvas.height = u.size[1];
    }
    if (!u.image) return;
    const bin = atob(u.image.data);
    const bytes = new Uint8ClampedArray(bin.length);
    for (let i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
    canvas.getContext('2d').putImageData(new ImageData(bytes, u.image.w, u.image.h), u.image.x, u.image.y);
  }

  // Handlers of <script for="id" event="Name(a, b)">, compiled once.
  const forHandlers = new WeakMap();
  function scriptHandlers(script) {
    if (forHandlers.has(script)) return forHandlers.get(script);
    let entry = null;
    const m = /^\s*([A-Za-z_$][\w$]*)\s*(?:\(([^)]*)\))?\s*;?\s*$/.exec(script.getAttribute('event') || '');
    if (m) {
      const params = (m[2] || '').split(',').map(s => s.trim()).filter(s => s.length);
      if (params.every(p => /^[A-Za-z_$][\w$]*$/.test(p))) {
        try { entry = { name: m[1].toLowerCase(), fn: new Function(...params, script.text) }; }
        catch (e) { console.error(e); }
      }
    }
    forHandlers.set(script, entry);
    return entry;
  }

  function fire(canvas, name, args) {
    const handlers = [];
    const own = canvas['on' + name];
    if (typeof own === 'function') handlers.push(own);
    if (canvas.id) {
      for (const s of document.querySelectorAll('script[for][event]')) {
        if (s.getAttribute('for') !== canvas.id) continue;
        const h = scriptHandlers(s);
        if (h && h.name === name.toLowerCase()) handlers.push(h.fn);
      }
    }
    for (const h of handlers) {
      try { h.apply(canvas, args); }
      catch (e) { setTimeout(() => { throw e; }); }
    }
  }

  function apply(reply) {
    for (const u of reply.updates || []) {
      const canvas = controls.get(u.ctl);
      if (canvas) paint(canvas, u);
    }
    for (const e of reply.events || []) {
      const canvas = controls.get(e.ctl);
      if (canvas) fire(canvas, e.name, e.args);
    }
  }

  function invoke(ctl, kind, name, args) {
    return request({ op: 'invoke', ctl: ctl, kind: kind, name: name, args: args }).value;
  }

  function addMembers(canvas, ctl, members) {
    for (const m of members) {
      if (m.method || m.params > 0) {
        // A property with index arguments reads with them and is set with one more.
        const n = m.params;
        canvas[m.name] = function (...args) {
          if (m.method) return invoke(ctl, 'call', m.name, args);
          return invoke(ctl, args.length > n ? 'put' : 'get', m.name, args);
        };
      } else {
        Object.defineProperty(canvas, m.name, {
          configurable: true,
          get() { return invoke(ctl, 'get', m.name, []); },
          set(v) { if (m.readOnly) throw new TypeError(m.name + ' is read-only'); invoke(ctl, 'put', m.name, [v]); }
        });
      }
    }
  }

  function mods(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
  }

  function listen(canvas, ctl) {
    const send = (m) => {
      const r = canvas.getBoundingClientRect();
      m.op = 'input';
      m.ctl = ctl;
      m.cx = Math.round(r.left);
      m.cy = Math.round(r.top);
      try { return request(m); } catch (e) { console.error(e); return {}; }
    };
    const at = (e, type) => {
      const r = canvas.getBoundingClientRect();
      return { type: type, x: Math.round(e.clientX - r.left), y: Math.round(e.clientY - r.top),
               button: e.button, buttons: e.buttons, mods: mods(e) };
    };
    canvas.addEventListener('mousedown', (e) => {
      canvas.focus();
      e.preventDefault();
      send(at(e, e.detail === 2 ? 'dblclick' : 'down'));
    });
    canvas.addEventListener('mouseup', (e) => { send(at(e, 'up')); });
    canvas.addEventListener('mousemove', (e) => { if (e.buttons) send(at(e, 'move')); });
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      const m = at(e, 'wheel');
      m.dx = Math.sign(e.deltaX);
      m.dy = Math.sign(e.deltaY);
      send(m);
    }, { passive: false });
    const key = (type) => (e) => {
      const r = send({ type: type, key: e.keyCode, text: e.key.length === 1 ? e.key : '', mods: mods(e) });
      if (r.value) e.preventDefault();
    };
    canvas.addEventListener('keydown', key('keydown'));
    canvas.addEventListener('keyup', key('keyup'));
  }

  function size(el, name) {
    const a = el.getAttribute(name);
    if (a && /^\s*\d+\s*(px)?\s*$/.test(a)) return parseInt(a, 10);
    const s = el.style[name];
    if (s && /^\d+px$/.test(s)) return parseInt(s, 10);
    return 0;
  }

  function host(el) {
    done.add(el);
    const classid = el.getAttribute('classid');
    if (!classid) return;
    const params = [];
    for (const p of el.querySelectorAll('param')) {
      if (p.closest('object') === el) params.push([p.getAttribute('name') || '', p.getAttribute('value') || '']);
    }
    let reply;
    try {
      reply = request({ op: 'create', classid: classid, params: params,
                        width: size(el, 'width'), height: size(el, 'height') });
    } catch (e) {
      return;  // not a control the program hosts: the element stays
    }
    const canvas = document.createElement('canvas');
    canvas.width = reply.width;
    canvas.height = reply.height;
    canvas.tabIndex = 0;
    for (const a of ['id', 'class', 'style', 'title']) {
      if (el.hasAttribute(a)) canvas.setAttribute(a, el.getAttribute(a));
    }
    if (!canvas.id && el.getAttribute('name')) canvas.id = el.getAttribute('name');
    canvas.style.outline = 'none';
    if (reply.cursor) canvas.style.cursor = reply.cursor;
    controls.set(reply.ctl, canvas);
    addMembers(canvas, reply.ctl, reply.members);
    listen(canvas, reply.ctl);
    el.replaceWith(canvas);
    apply(reply);
  }

  // An element is complete once the parser has gone past it.
  function complete(el) {
    if (document.readyState !== 'loading') return true;
    for (let n = el; n; n = n.parentNode) if (n.nextSibling) return true;
    return false;
  }

  function scan() {
    for (const el of Array.from(document.getElementsByTagName('object'))) {
      if (!done.has(el) && complete(el)) host(el);
    }
  }

  window.__qvxLessonBridge = Object.freeze({
    push(reply) { apply(reply); }
  });
  new MutationObserver(scan).observe(document, { childList: true, subtree: true });
  document.addEventListener('DOMContentLoaded', scan);
})();
)JS";
}  // namespace

// Makes one page's copy of the script by putting its token in place of the marker in the base
// address. AttachPage returns the result to its caller, and the token comes back as the last part
// of the request path, where Serve uses it to find the page.
QString CLessonControlHost::BridgeScript(const QString& token) {
  // fromLatin1() turns each byte into one character, so the script has to stay plain ASCII; a
  // character written there in UTF-8 would arrive as several wrong ones. The token needs no
  // escaping in the quoted string or the address, since AttachPage builds it from hexadecimal
  // digits.
  return QString::fromLatin1(kScript).replace(QLatin1String("@TOKEN@"), token);
}

}  // namespace qvx::web
