"""A realistic web-mail start page for the start-up benchmark, generated deterministically.

One HTML document with the mailbox's state inline (200 messages), one script bundle of about
300 KB (a small view layer, a few hundred application modules, message tables) and one style
sheet of about 50 KB. The script renders the whole mailbox before the load event; after the
load event and one animation frame the page asks for READY_PATH, with its own timings in the
query, which is the benchmark's "ready" mark.

    write_site(folder)  # folder/en/login, folder/bench/mail.js, folder/bench/mail.css, ...
"""
import json
import os
import random

READY_PATH = "/bench/ready"
MESSAGES = 200
SCRIPT_BYTES = 300 * 1024
STYLE_BYTES = 50 * 1024
SEED = 20261215

FIRST = ["Ada", "Bruno", "Chiara", "Dmitri", "Elif", "Farah", "Gustav", "Hana", "Ines", "Jonas",
         "Kofi", "Lena", "Mateo", "Nora", "Oskar", "Priya", "Quentin", "Rosa", "Sven", "Tamar",
         "Uma", "Viktor", "Wen", "Ximena", "Yusuf", "Zoe"]
LAST = ["Andersen", "Bauer", "Costa", "Dubois", "Eriksen", "Fischer", "Garcia", "Horvat", "Ivanova",
        "Jensen", "Kowalski", "Lindqvist", "Moreau", "Novak", "Okafor", "Petrov", "Quinn", "Rossi",
        "Schmidt", "Tanaka", "Ueda", "Varga", "Weber", "Yilmaz", "Zimmermann"]
WORDS = ("project meeting invoice draft review quarterly report launch budget travel schedule "
         "contract update design notes agenda follow up call tomorrow team offsite feedback release "
         "roadmap hiring customer support ticket renewal payment receipt order shipping delivery "
         "weekend plans dinner photos family birthday reminder account security sign in alert "
         "newsletter digest summary weekly monthly proposal estimate timeline milestone").split()
LABELS = ["work", "personal", "finance", "travel", "updates", "social", "receipts", "important"]
FOLDERS = ["Inbox", "Starred", "Snoozed", "Sent", "Drafts", "Scheduled", "All mail", "Spam", "Trash"]


def _sentence(rng, low, high):
    words = [rng.choice(WORDS) for _ in range(rng.randint(low, high))]
    return (" ".join(words)).capitalize()


def messages(rng):
    out = []
    for i in range(MESSAGES):
        first, last = rng.choice(FIRST), rng.choice(LAST)
        out.append({
            "id": f"t{100000 + i * 7919 % 99991:06d}",
            "from": f"{first} {last}",
            "email": f"{first.lower()}.{last.lower()}@example.com",
            "subject": _sentence(rng, 3, 9),
            "snippet": _sentence(rng, 12, 24) + ".",
            "minutes": i * 37 + rng.randint(0, 30),
            "unread": rng.random() < 0.3,
            "starred": rng.random() < 0.1,
            "attachments": rng.randint(0, 3) if rng.random() < 0.2 else 0,
            "labels": rng.sample(LABELS, rng.randint(0, 2)),
            "count": rng.randint(1, 6),
        })
    return out


def html(state):
    folders = "".join(f'<li class="nav-item{" is-active" if i == 0 else ""}"><span class="nav-icon"></span>'
                      f'<span class="nav-label">{name}</span></li>' for i, name in enumerate(FOLDERS))
    # "</" cannot end the inline state early: JSON escapes it.
    data = json.dumps(state, separators=(",", ":")).replace("</", "<\\/")
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Inbox - Velto Mail</title>
<link rel="stylesheet" href="/bench/mail.css">
<script src="/bench/mail.js" defer></script>
</head><body>
<div class="app">
<header class="topbar"><div class="brand">Velto Mail</div>
<form class="search"><input class="search-input" type="search" placeholder="Search mail"></form>
<div class="account"><span class="avatar avatar-self">me</span></div></header>
<nav class="sidebar"><button class="compose">Compose</button><ul class="nav">{folders}</ul>
<div class="labels" id="labels"></div></nav>
<main class="content"><div class="toolbar" id="toolbar"></div>
<div class="list" id="list" role="list"></div></main>
<aside class="reader" id="reader"></aside>
</div>
<script type="application/json" id="state">{data}</script>
</body></html>
"""


VIEW_LAYER = r"""
var modules = {}, cache = {};
function define(name, factory) { modules[name] = factory; }
function require(name) {
  if (cache[name]) return cache[name].exports;
  var module = cache[name] = { exports: {} };
  modules[name](module.exports, require, module);
  return module.exports;
}
function h(tag, props, children) {
  var el = document.createElement(tag);
  if (props) for (var key in props) {
    var value = props[key];
    if (key === "class") el.className = value;
    else if (key === "text") el.textContent = value;
    else if (key.slice(0, 2) === "on") el.addEventListener(key.slice(2), value);
    else el.setAttribute(key, value);
  }
  if (children) for (var i = 0; i < children.length; i++) {
    var c = children[i];
    if (c == null || c === false) continue;
    el.appendChild(typeof c === "string" ? document.createTextNode(c) : c);
  }
  return el;
}
function when(minutes) {
  if (minutes < 60) return minutes + " min";
  if (minutes < 1440) return Math.floor(minutes / 60) + ":" + String(minutes % 60).padStart(2, "0");
  var d = new Date(Date.UTC(2026, 11, 15) - minutes * 60000);
  return ["Jan","Feb","Mar","Apr","May","Jun","Jul","Aug","Sep","Oct","Nov","Dec"][d.getUTCMonth()] + " " + d.getUTCDate();
}
function initials(name) { return name.split(" ").map(function (p) { return p[0]; }).join(""); }
function hue(text) { var x = 0; for (var i = 0; i < text.length; i++) x = (x * 31 + text.charCodeAt(i)) % 360; return x; }
"""

APP = r"""
function row(m, index) {
  var labels = m.labels.map(function (l) { return h("span", { "class": "chip chip-" + l, text: l }); });
  return h("div", { "class": "row" + (m.unread ? " is-unread" : "") + (index === 0 ? " is-selected" : ""),
                    role: "listitem", "data-id": m.id, onclick: function () { select(m); } }, [
    h("span", { "class": "check" }),
    h("span", { "class": "star" + (m.starred ? " is-on" : "") }),
    h("span", { "class": "avatar", style: "background:hsl(" + hue(m.email) + ",45%,55%)", text: initials(m.from) }),
    h("span", { "class": "sender", text: m.from + (m.count > 1 ? " (" + m.count + ")" : "") }),
    h("span", { "class": "summary" }, [h("span", { "class": "subject", text: m.subject }), " - ",
      h("span", { "class": "snippet", text: m.snippet })].concat(labels)),
    m.attachments ? h("span", { "class": "clip", text: String(m.attachments) }) : null,
    h("span", { "class": "date", text: when(m.minutes) })
  ]);
}
function select(m) {
  var reader = document.getElementById("reader");
  reader.textContent = "";
  reader.appendChild(h("article", { "class": "thread" }, [
    h("h1", { "class": "thread-subject", text: m.subject }),
    h("div", { "class": "thread-meta" }, [h("span", { "class": "avatar avatar-lg", text: initials(m.from) }),
      h("span", { "class": "thread-from", text: m.from + " <" + m.email + ">" }),
      h("span", { "class": "date", text: when(m.minutes) })]),
    h("div", { "class": "thread-body" }, [m.snippet, " ", m.snippet, " ", m.snippet].map(function (t) {
      return h("p", { text: t });
    }))
  ]));
}
function start() {
  var state = JSON.parse(document.getElementById("state").textContent);
  var features = require("app/features");
  var list = document.getElementById("list");
  var rows = document.createDocumentFragment();
  state.messages.forEach(function (m, i) { rows.appendChild(row(m, i)); });
  list.appendChild(rows);
  document.getElementById("toolbar").appendChild(h("div", { "class": "toolbar-inner" }, [
    h("span", { "class": "check" }), h("button", { "class": "tool", text: "Archive" }),
    h("button", { "class": "tool", text: "Delete" }), h("button", { "class": "tool", text: "Mark read" }),
    h("span", { "class": "pager", text: "1-" + state.messages.length + " of " + (state.messages.length * 12) })]));
  document.getElementById("labels").appendChild(h("ul", { "class": "nav" }, state.labels.map(function (l) {
    return h("li", { "class": "nav-item" }, [h("span", { "class": "dot chip-" + l }), h("span", { "class": "nav-label", text: l })]);
  })));
  select(state.messages[0]);
  window.__mail = { rows: list.children.length, features: features.count };
}
start();
window.addEventListener("load", function () {
  requestAnimationFrame(function () {
    var t = performance.timing, n = performance.now();
    var q = "rows=" + window.__mail.rows + "&origin=" + performance.timeOrigin.toFixed(1) +
      "&response=" + (t.responseEnd - t.navigationStart) + "&dcl=" + (t.domContentLoadedEventEnd - t.navigationStart) +
      "&load=" + (t.loadEventStart - t.navigationStart) + "&frame=" + n.toFixed(1);
    fetch("READY_PATH?" + q, { cache: "no-store" });
  });
});
"""


def _module(rng, index, names):
    """One application module: a few small functions of the kinds a mail client carries
    (formatting, sorting, validation, state reducers), exported under generated names."""
    fns = []
    for j in range(rng.randint(2, 5)):
        name = f"{rng.choice(WORDS)}_{index}_{j}"
        kind = rng.randrange(4)
        if kind == 0:
            body = (f"var out = []; for (var i = 0; i < items.length; i++) {{ var it = items[i]; "
                    f"if (it && it.{rng.choice(WORDS)} !== undefined) out.push(String(it.{rng.choice(WORDS)}).trim()); }} "
                    f"return out.sort().join(\"{rng.choice(', ;|')}\");")
        elif kind == 1:
            cases = " ".join(f"case \"{w}\": return {{ type: \"{w}\", weight: {rng.randint(1, 99)}, "
                             f"label: t(\"{w}.{rng.choice(WORDS)}\") }};"
                             for w in rng.sample(WORDS, rng.randint(3, 7)))
            body = f"switch (items) {{ {cases} default: return null; }}"
        elif kind == 2:
            body = (f"var state = Object.assign({{}}, items); state.{rng.choice(WORDS)} = "
                    f"(state.{rng.choice(WORDS)} || 0) + {rng.randint(1, 9)}; "
                    f"if (state.{rng.choice(WORDS)} > {rng.randint(10, 500)}) state.flag = \"{rng.choice(WORDS)}\"; "
                    f"return state;")
        else:
            body = (f"var re = /^[a-z0-9._%+-]+@[a-z0-9.-]+\\.[a-z]{{{rng.randint(2, 3)},}}$/i; "
                    f"return typeof items === \"string\" && re.test(items) && items.length < {rng.randint(64, 320)};")
        fns.append((name, body))
    deps = [n for n in rng.sample(names, min(len(names), rng.randint(0, 2)))]
    lines = [f'define("app/m{index}", function (exports, require) {{']
    for dep in deps:
        lines.append(f'  var {dep.replace("/", "_")} = require("{dep}");')
    lines.append(f'  function t(key) {{ return key.split(".").pop(); }}')
    for name, body in fns:
        lines.append(f"  exports.{name} = function (items) {{ {body} }};")
    lines.append("});")
    return "\n".join(lines)


def script(rng):
    parts = ['(function () {\n"use strict";', VIEW_LAYER]
    names = []
    index = 0
    size = sum(len(p) for p in parts) + len(APP) + 2000
    while size < SCRIPT_BYTES:
        text = _module(rng, index, names[-40:])
        parts.append(text)
        names.append(f"app/m{index}")
        size += len(text) + 1
        index += 1
    # About a third of the modules run at start, as a bundle's entry point pulls them in.
    used = names[::3]
    parts.append('define("app/features", function (exports, require) {\n  var list = ' +
                 json.dumps(used) + ';\n  list.forEach(function (n) { require(n); });\n'
                 '  exports.count = list.length;\n});')
    parts.append(APP.replace("READY_PATH", READY_PATH))
    parts.append("})();\n")
    return "\n".join(parts)


def style(rng):
    base = """
*{box-sizing:border-box}html,body{margin:0;height:100%;font:14px/1.4 system-ui,sans-serif;color:#1f2328;background:#f6f8fc}
.app{display:grid;grid-template-columns:240px minmax(480px,1fr) 420px;grid-template-rows:64px 1fr;height:100vh}
.topbar{grid-column:1/4;display:flex;align-items:center;gap:16px;padding:0 16px;background:#fff;border-bottom:1px solid #e3e6ea}
.brand{font-weight:600;font-size:20px;width:208px}.search{flex:1}.search-input{width:100%;max-width:720px;height:44px;border:0;border-radius:22px;padding:0 20px;background:#eaf1fb}
.sidebar{overflow:auto;padding:8px}.compose{height:52px;padding:0 24px;border:0;border-radius:16px;background:#c2e7ff;font-weight:600;margin:4px 0 12px}
.nav{list-style:none;margin:0;padding:0}.nav-item{display:flex;align-items:center;gap:12px;height:32px;padding:0 12px;border-radius:16px}
.nav-item.is-active{background:#d3e3fd;font-weight:600}.nav-icon{width:18px;height:18px;border-radius:4px;background:#c4c7c5}
.content{display:flex;flex-direction:column;min-width:0;background:#fff;border-radius:16px 16px 0 0}
.toolbar{height:48px;border-bottom:1px solid #eef0f2;display:flex;align-items:center;padding:0 16px}
.toolbar-inner{display:flex;align-items:center;gap:8px;width:100%}.tool{border:0;background:none;padding:6px 10px;border-radius:6px}.pager{margin-left:auto;color:#5f6368}
.list{flex:1;overflow-y:auto}
.row{display:flex;align-items:center;gap:10px;height:40px;padding:0 16px;border-bottom:1px solid #f1f3f4;cursor:pointer;white-space:nowrap}
.row:hover{box-shadow:inset 1px 0 0 #dadce0,inset -1px 0 0 #dadce0,0 1px 2px 0 rgba(60,64,67,.3)}
.row.is-unread{font-weight:600;background:#fff}.row.is-selected{background:#c2dbff}
.check{width:16px;height:16px;border:2px solid #8a8d91;border-radius:3px;flex:none}.star{width:16px;height:16px;flex:none;clip-path:polygon(50% 0,61% 35%,98% 35%,68% 57%,79% 91%,50% 70%,21% 91%,32% 57%,2% 35%,39% 35%);background:#c4c7c5}.star.is-on{background:#f4b400}
.avatar{width:28px;height:28px;border-radius:50%;display:inline-flex;align-items:center;justify-content:center;color:#fff;font-size:11px;flex:none}
.avatar-self{background:#6d4aff}.avatar-lg{width:40px;height:40px;font-size:14px}
.sender{width:180px;overflow:hidden;text-overflow:ellipsis;flex:none}.summary{flex:1;overflow:hidden;text-overflow:ellipsis;min-width:0}.snippet{color:#5f6368;font-weight:400}
.chip{display:inline-block;margin-left:6px;padding:0 6px;border-radius:4px;font-size:11px;background:#e8eaed;font-weight:500}
.clip{font-size:12px;color:#5f6368}.date{width:64px;text-align:right;font-size:12px;flex:none}
.reader{overflow:auto;background:#fff;border-left:1px solid #e3e6ea;padding:24px}.thread-subject{font-size:22px;font-weight:400;margin:0 0 16px}
.thread-meta{display:flex;align-items:center;gap:12px;margin-bottom:16px}.thread-from{flex:1}.thread-body p{margin:0 0 12px}
.dot{width:10px;height:10px;border-radius:50%}
"""
    rules = [base]
    size = len(base)
    palette = ["#1a73e8", "#d93025", "#188038", "#f9ab00", "#a142f4", "#24c1e0", "#e52592", "#5f6368"]
    for label, colour in zip(LABELS, palette):
        rules.append(f".chip-{label}{{background:{colour}22;color:{colour}}}.dot.chip-{label}{{background:{colour}}}")
    index = 0
    while size < STYLE_BYTES:
        component = f"{rng.choice(WORDS)}-{index}"
        rule = (f".c-{component}{{display:{rng.choice(['flex', 'block', 'inline-flex', 'grid'])};"
                f"padding:{rng.randint(0, 24)}px {rng.randint(0, 24)}px;margin:{rng.randint(0, 16)}px 0;"
                f"color:{rng.choice(palette)};border-radius:{rng.randint(0, 12)}px}}"
                f".c-{component}:hover{{background:{rng.choice(palette)}14}}"
                f".c-{component}>.c-{component}-item+.c-{component}-item{{border-top:1px solid #e8eaed}}")
        rules.append(rule)
        size += len(rule)
        index += 1
    return "\n".join(rules) + "\n"


def write_site(folder, login_path="en/login"):
    """Writes the page at `login_path` and its script and style under `folder`; returns
    the sizes of the three files in bytes."""
    rng = random.Random(SEED)
    state = {"messages": messages(rng), "labels": LABELS}
    files = {login_path: html(state), "bench/mail.js": script(rng), "bench/mail.css": style(rng),
             READY_PATH.lstrip("/"): ""}
    sizes = {}
    for rel, text in files.items():
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        sizes[rel] = len(text.encode())
    return sizes


if __name__ == "__main__":
    import sys
    print(write_site(sys.argv[1] if len(sys.argv) > 1 else "startup-site"))
