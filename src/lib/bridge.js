// Injected at document start into the top frame of every document window.
// It is the page's only way to the host: commands, events, the local-file
// address form, and the replacements of alert/confirm and the link opener.
// The per-run key never leaves this closure except inside messages, so a
// frame or a page from elsewhere cannot forge a call.
(function () {
  "use strict";
  const NAME = "@HOST_IPC_NAME@";
  const KEY = "__TOLVANE_RUN_KEY__";
  const ORIGIN = "@APP_ORIGIN@";
  const ASSET = "@ASSET_SCHEME@";
  // Local files are served only to addresses carrying this run's token, which
  // only this top frame knows: a page framed in the document cannot load them.
  const ASSET_TOKEN = "__TOLVANE_ASSET_TOKEN__";
  if (window.top !== window) return;
  if (location.protocol + "//" + location.host !== ORIGIN) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tolvane;
  if (!channel || Object.prototype.hasOwnProperty.call(window, NAME)) return;
  const post = channel.postMessage.bind(channel);

  // The host keeps keys and clicks in the order they were made, and needs
  // to know what the page has received (its view sends them on separately):
  // each key press, and each release of the pointer, or the end of the drag
  // it started. Said the moment the event arrives, before any handler of the
  // page can stop it or keep it busy; pointer events come even when a page
  // handler cancels the press, which ends the mouse events that follow it.
  const seen = handlers.tolvaneInput;
  if (seen) {
    // Only what came from the window: keys the page hands on to an editor itself are no input to wait for.
    const report = (what) => (e) => {
      if (e.isTrusted) seen.postMessage(KEY + " " + what);
    };
    window.addEventListener("keydown", report("key"), true);
    for (const type of ["pointerup", "dragend"]) {
      window.addEventListener(type, report("click"), true);
    }
  }

  const reason = (e) =>
    typeof e === "string" ? e : e && typeof e.message === "string" ? e.message : String(e);

  function fromBase64(s) {
    const bin = atob(s);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  }

  // Host failures reject with the plain error text, never an Error object.
  async function call(cmd, args) {
    let text;
    try {
      text = JSON.stringify(args === undefined || args === null ? {} : args);
    } catch (e) {
      throw reason(e);
    }
    let reply;
    try {
      reply = await post(JSON.stringify({ key: KEY, cmd: String(cmd), args: text }));
    } catch (e) {
      throw reason(e);
    }
    let env;
    try {
      env = JSON.parse(reply);
    } catch (e) {
      throw "Malformed answer from the host";
    }
    if (!env || env.ok !== true) throw String(env && env.error !== undefined ? env.error : "Host call failed");
    if (typeof env.bytes === "string") return fromBase64(env.bytes);
    return env.value;
  }

  // A window made for a file asks for the file's path and text at once,
  // while the page's own scripts still load, so the document is at hand when
  // the application starts. The page takes the answer once; a reloaded page
  // asks again and hears that nothing is pending. Whether a file is coming
  // can be read at once once the host has answered, so the page's first
  // script can start loading the document screen without waiting a turn.
  let expected;
  let startDocument = call("take_pending_path").then((path) => {
    expected = typeof path === "string" && path !== "";
    if (!expected) return null;
    const read = call("read_file", { path });
    read.catch(() => {});
    return { path, read };
  });
  startDocument.catch(() => {});
  function takeStartDocument() {
    const answer = startDocument;
    startDocument = null;
    return answer;
  }

  const listeners = new Map();
  function listen(event, handler) {
    const name = String(event);
    let set = listeners.get(name);
    if (!set) {
      set = new Set();
      listeners.set(name, set);
      call("shell:event.listen", { event: name }).catch(() => {});
    }
    const entry = { handler };
    set.add(entry);
    let active = true;
    return () => {
      if (!active) return;
      active = false;
      set.delete(entry);
      if (set.size === 0 && listeners.get(name) === set) {
        listeners.delete(name);
        call("shell:event.unlisten", { event: name }).catch(() => {});
      }
    };
  }

  // Called by the host with the event name and the payload as JSON text.
  function deliver(event, payloadJson) {
    const set = listeners.get(String(event));
    if (!set) return false;
    let payload = null;
    try {
      payload = JSON.parse(payloadJson);
    } catch (e) {
      payload = null;
    }
    for (const entry of Array.from(set)) {
      try {
        entry.handler(payload);
      } catch (e) {
        setTimeout(() => {
          throw e;
        });
      }
    }
    return true;
  }

  const api = Object.freeze({
    invoke: (command, args) => call(command, args),
    listen,
    emit: (event, payload) =>
      call("shell:event.emit", { event: String(event), payload: payload === undefined ? null : payload }).then(
        () => undefined,
      ),
    takeStartDocument,
    startDocumentExpected: () => expected,
    convertFileSrc: (path) => ASSET + "://localhost/" + encodeURIComponent(String(path)) + "?t=" + ASSET_TOKEN,
    // The page draws window chrome of its own only where the window has none.
    platform: "@HOST_PLATFORM@",
  });
  Object.defineProperty(window, NAME, { value: api, enumerable: false, configurable: false, writable: false });
  Object.defineProperty(window, NAME + "Deliver", {
    value: deliver,
    enumerable: false,
    configurable: false,
    writable: false,
  });

  // alert shows the message dialog without waiting; confirm answers a promise
  // that callers must await (true exactly when OK was chosen).
  window.alert = function (message) {
    call("shell:dialog.message", { message: message === undefined ? "" : String(message) }).catch(() => {});
  };
  window.confirm = function (message) {
    return call("shell:dialog.confirm", { message: message === undefined ? "" : String(message) }).then(
      (v) => v === true,
      () => false,
    );
  };

  // Links meant for a new window, or clicked with Ctrl or Shift, go to the
  // system's default handler instead of replacing the application page.
  window.addEventListener("click", (ev) => {
    if (ev.defaultPrevented || ev.button !== 0 || ev.metaKey || ev.altKey) return;
    const path = typeof ev.composedPath === "function" ? ev.composedPath() : [];
    let link = null;
    for (const node of path) {
      if (node && typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A") {
        link = node;
        break;
      }
    }
    if (!link) return;
    const raw = link.getAttribute("href");
    if (!raw) return;
    let href;
    try {
      href = new URL(raw, document.baseURI).href;
    } catch (e) {
      return;
    }
    let target = link.getAttribute("target");
    if (!target) {
      const base = document.querySelector("base");
      target = base ? base.getAttribute("target") : null;
    }
    if (target !== "_blank" && !ev.ctrlKey && !ev.shiftKey) return;
    if (!/^(https?|mailto|tel):/i.test(href)) return;
    ev.preventDefault();
    call("shell:opener.open_url", { url: href }).catch(() => {});
  });
})();
