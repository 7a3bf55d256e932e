// The settings sheet in the browser. The sheet itself lives in qx: this page
// draws the state qx sends (GET state) and hands every user action to it
// (POST action), one at a time, each stamped with the serial of the state it
// was made on. Every answer is the sheet as it stands after the action.
"use strict";

const NO_ID = 0xffff;
let state = null;
let queue = Promise.resolve();

function el(tag, attrs, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs || {})) {
    if (v === false || v === null || v === undefined) continue;
    if (k === "class") e.className = v;
    else if (k === "style") Object.assign(e.style, v);
    else if (k.startsWith("on")) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v === true ? "" : v);
  }
  for (const c of children) if (c !== null && c !== undefined) e.append(c);
  return e;
}

// A caption with its mnemonic: "&D" underlines D and makes it the access key;
// "&&" is a plain "&".
function caption(text) {
  const frag = document.createDocumentFragment();
  let key = null;
  let plain = "";
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === "&" && i + 1 < text.length) {
      const next = text[++i];
      if (next === "&") { plain += "&"; continue; }
      frag.append(plain);
      plain = "";
      frag.append(el("u", {}, next));
      if (key === null) key = next.toLowerCase();
      continue;
    }
    plain += c;
  }
  frag.append(plain);
  return { frag, key };
}

function notice(text) {
  const n = document.getElementById("notice");
  n.textContent = text;
  n.hidden = !text;
  if (text) setTimeout(() => { if (n.textContent === text) n.hidden = true; }, 6000);
}

async function request(path, init) {
  let res;
  try {
    res = await fetch(path, init);
  } catch (e) {
    return { status: 0, body: { error: "qx ui does not answer (" + e.message + ")" } };
  }
  let body = null;
  try { body = await res.json(); } catch (e) { body = { error: "unreadable answer" }; }
  return { status: res.status, body };
}

async function load() {
  const r = await request("state");
  if (r.status === 200 || r.status === 410) show(r.body);
  else notice(r.body.error || "error " + r.status);
}

// Queues an action for `layer`; the serial is taken when it is sent, so that
// actions made in quick succession follow each other's results.
function act(layer, action) {
  queue = queue.then(async () => {
    if (!state || state.closed) return;
    const r = await request("action", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(Object.assign({ serial: state.serial, layer }, action)),
    });
    if (r.status === 200 || r.status === 410) {
      show(r.body);
      if (r.body.done === false) {
        notice("この操作は受け付けられませんでした。");
        console.warn("refused: " + JSON.stringify(action));
      }
    } else {
      notice(r.body.error || "error " + r.status);
      if (r.status === 409) await load();
    }
  });
  return queue;
}

// Dialog units across and down, in pixels.
function px(du) { return "calc(var(--dux) * " + du + ")"; }
function py(du) { return "calc(var(--duy) * " + du + ")"; }

function place(c, height) {
  return { left: px(c.x), top: py(c.y), width: px(c.cx), height: py(height === undefined ? c.cy : height) };
}

function controlId(layer, c) { return c.id === NO_ID ? null : "c-" + layer + "-" + c.id; }

// One control of a page or dialog, placed from its template.
function control(layer, c, isModal) {
  const id = controlId(layer, c);
  const off = !c.enabled;
  const common = { "data-id": c.id, "data-kind": c.kind };
  const cap = caption(c.label || "");
  switch (c.kind) {
    case "group":
      return el("div", Object.assign({ class: "ctl group", style: place(c) }, common), el("span", {}, cap.frag));
    case "static":
      return el("div", Object.assign({ class: "ctl static" + (off ? " disabled" : ""), style: place(c) }, common),
        c.text ? caption(c.text).frag : cap.frag);
    case "check":
    case "radio": {
      const input = el("input", {
        type: c.kind === "check" ? "checkbox" : "radio", id, disabled: off, accesskey: cap.key,
        onclick: (e) => { e.preventDefault(); act(layer, { do: "click", id: c.id }); },
      });
      input.checked = c.checked;
      return el("label", Object.assign({ class: "ctl " + c.kind + (off ? " disabled" : ""), style: place(c) }, common),
        input, el("span", {}, cap.frag));
    }
    case "button": {
      const text = caption(c.text || c.label || "");
      const press = isModal && (c.id === 1 || c.id === 2);
      return el("div", Object.assign({ class: "ctl button", style: place(c) }, common),
        el("button", {
          type: "button", id, disabled: off, accesskey: text.key,
          onclick: () => act(layer, press ? { do: "press", id: c.id } : { do: "click", id: c.id }),
        }, text.frag));
    }
    case "list":
      return listBox(layer, c, id, off, common);
    case "combo": {
      const select = el("select", {
        id, disabled: off, accesskey: cap.key,
        onchange: (e) => act(layer, { do: "select", id: c.id, index: e.target.selectedIndex }),
      }, ...c.items.map((t) => el("option", {}, t)));
      select.selectedIndex = c.selection;
      return field(c, cap, id, select, common, 12);
    }
    default: {
      let input;
      if (c.multiline) {
        input = el("textarea", { id, readonly: true, disabled: off, tabindex: c.readOnly ? "-1" : null });
        input.value = c.text.replace(/\r\n/g, "\n");
      } else {
        input = el("input", {
          type: "text", id, readonly: c.readOnly, disabled: off, accesskey: cap.key, spellcheck: "false",
          onchange: (e) => act(layer, { do: "type", id: c.id, text: e.target.value }),
        });
        input.value = c.text;
      }
      return field(c, cap, id, input, common);
    }
  }
}

// An edit or combo box with its caption to its left.
function field(c, cap, id, input, common, height) {
  const box = el("div", Object.assign({ class: "ctl field", style: place(c, height) }, common));
  if (c.label) {
    box.append(el("label", { for: id }, cap.frag));
    box.style.width = "auto";
    box.style.minWidth = px(c.cx);
  }
  box.append(input);
  return box;
}

// A list box; a caption with tabs is the row of column heads, items split the
// same way.
function listBox(layer, c, id, off, common) {
  const box = el("div", Object.assign({ class: "ctl list" + (off ? " disabled" : ""), style: place(c), id, role: "listbox" }, common));
  if (c.label && c.label.includes("\t")) {
    box.append(el("div", { class: "list-head" }, ...c.label.split("\t").map((h) => el("span", {}, h))));
  }
  const body = el("div", { class: "list-body" });
  c.items.forEach((item, i) => {
    body.append(el("div", {
      class: "list-row", role: "option", "aria-selected": i === c.selection ? "true" : "false",
      onclick: () => { if (!off) act(layer, { do: "select", id: c.id, index: i }); },
    }, ...item.split("\t").map((t) => el("span", {}, t))));
  });
  box.append(body);
  return box;
}

function surface(layer, d, isModal) {
  const s = el("div", { class: "surface", style: { width: px(d.width), height: py(d.height) } });
  for (const c of d.controls) if (!c.hidden) s.append(control(layer, c, isModal));
  return s;
}

function modalWindow(d) {
  return el("div", { class: "shade", "data-layer": d.layer },
    el("div", { class: "window modal", role: "dialog", "aria-modal": "true", "data-caption": d.caption },
      el("div", { class: "caption" }, d.caption),
      el("div", { class: "panel", style: { margin: "8px", background: "var(--face)", "--bg": "var(--face)" } },
        surface(d.layer, d, true))));
}

const ICONS = { 1: "×", 2: "?", 3: "!", 4: "i" };

function messageBox(b) {
  const win = el("div", { class: "window box", role: "alertdialog", "aria-modal": "true", "data-caption": b.caption },
    el("div", { class: "caption" }, b.caption),
    el("div", { class: "body" },
      ICONS[b.icon] ? el("div", { class: "icon i" + b.icon }, ICONS[b.icon]) : null,
      el("div", { class: "text" }, b.text)),
    el("div", { class: "buttons" }, ...b.buttons.map((k) => {
      const cap = caption(k.caption);
      return el("button", { type: "button", accesskey: cap.key, "data-answer": k.answer,
        onclick: () => act(b.layer, { do: "answer", answer: k.answer }) }, cap.frag);
    })));
  return el("div", { class: "shade", "data-layer": b.layer }, win);
}

function show(s) {
  const focused = document.activeElement && document.activeElement.id;
  state = s;
  const win = document.getElementById("window");
  if (s.closed) {
    const words = { ok: "設定を保存しました。", cancel: "設定は変更されませんでした。", failed: "設定を保存できませんでした。" };
    win.replaceChildren(el("div", { class: "caption" }, document.getElementById("title")?.textContent || "プリンタの設定"),
      el("div", { class: "closed", id: "closed", "data-result": s.result },
        (words[s.result] || "") + (s.message ? "\n" + s.message : ""), el("br"), "このページは閉じてかまいません。"));
    document.getElementById("layers").replaceChildren();
    return;
  }
  const tabs = document.getElementById("tabs");
  const page = document.getElementById("page");
  if (s.sheet) {
    document.getElementById("title").textContent = s.sheet.title + " のプロパティ";
    document.title = s.sheet.title + " のプロパティ";
    tabs.replaceChildren(...s.sheet.pages.map((t, i) => el("button", {
      type: "button", role: "tab", "aria-selected": i === s.sheet.current ? "true" : "false",
      onclick: () => { if (i !== state.sheet.current) act(0, { do: "page", index: i }); },
    }, t)));
    page.replaceChildren(surface(0, s.sheet.page, false));
    document.getElementById("sheet-apply").disabled = !s.sheet.applyEnabled;
  }
  const layers = document.getElementById("layers");
  layers.replaceChildren(...s.dialogs.map(modalWindow), s.box ? messageBox(s.box) : "");
  win.inert = s.layer > 0;
  for (const d of layers.querySelectorAll(".shade")) d.inert = Number(d.dataset.layer) !== s.layer;
  const again = focused && document.getElementById(focused);
  if (again && !again.closest("[inert]")) again.focus();
  else if (s.box) layers.querySelector(".box button")?.focus();
}

// While the page is open it looks in once a minute, which also tells qx that
// somebody still has the sheet (a sheet left alone long enough is cancelled).
setInterval(() => {
  queue = queue.then(async () => {
    if (!state || state.closed) return;
    const r = await request("state");
    if ((r.status === 200 || r.status === 410) && (r.body.closed || r.body.serial !== state.serial)) show(r.body);
  });
}, 60000);

// Escape cancels what is in front: a message box with a Cancel button, else
// a modal dialog.
document.addEventListener("keydown", (e) => {
  if (e.key !== "Escape" || !state || state.closed) return;
  if (state.box) {
    if (state.box.buttons.some((b) => b.answer === 2)) act(state.box.layer, { do: "answer", answer: 2 });
  } else if (state.dialogs.length) {
    act(state.layer, { do: "press", id: 2 });
  }
});

document.getElementById("sheet-ok").addEventListener("click", () => act(0, { do: "ok" }));
document.getElementById("sheet-cancel").addEventListener("click", () => act(0, { do: "cancel" }));
document.getElementById("sheet-apply").addEventListener("click", () => act(0, { do: "apply" }));
load();
