"""The soak's site: the start-up benchmark's web-mail page with a driver script that runs the
soak's cycles from inside the page, across its loads, and reports each step to the service.

    write_site(folder)                     # the inbox, one page a thread, the driver script
    write_config(folder, run, cycles, ...)  # what the next program's page does
    release(folder, run, step, cycle)      # lets a page waiting at a step go on

The driver keeps its place in the tab's session storage. One cycle: open a thread (through the
shell's navigate event where the page has the bridge, else by loading the thread's address), and
back to the inbox (loading its address); with the bridge, then BRIDGE_CALLS calls spread over every
member of the page API, one notification, five draft saves and one delete. It stops and reports
{kind: "soak", event: STEP, cycle, run} to /__report at these steps and waits until the bench has
released it (a file at /bench/go/<run>-<step>-<cycle>, polled):
  sample  cycle 0, every `every` cycles and the last: the bench samples memory
  hide    every tenth cycle, with the bridge: the bench hides the window and shows it again
  done    after the last cycle (not waited on)
"""
import json
import os
import random

import startup_page

THREAD_PATH = "/en/account/thread/"
INBOX_PATH = "/en/login"
THREADS = 20  # the threads the cycles open in turn
BRIDGE_CALLS = 50
CONFIG_PATH = "bench/soak-config.json"
GO_FOLDER = "bench/go"

DRIVER = r"""
(function () {
  "use strict";
  var KEY = "velto-soak";
  var THREAD = "%(thread)s";
  var INBOX = "%(inbox)s";
  var CALLS = %(calls)d;
  var state = null;

  function report(data) {
    data.kind = "soak";
    if (!data.run) data.run = state ? state.config.run : null;
    return fetch("/__report", { method: "POST", keepalive: true,
                                headers: { "Content-Type": "application/json" }, body: JSON.stringify(data) });
  }
  function sleep(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }
  function frame() { return new Promise(function (resolve) { requestAnimationFrame(function () { resolve(); }); }); }
  function save() { sessionStorage.setItem(KEY, JSON.stringify(state)); }

  // Reports the step and waits until the bench releases it.
  async function pause(step, cycle, extra) {
    var data = { event: step, cycle: cycle };
    for (var key in extra || {}) data[key] = extra[key];
    await report(data);
    var flag = "/%(go)s/" + state.config.run + "-" + step + "-" + cycle;
    for (;;) {
      try {
        if ((await fetch(flag, { cache: "no-store" })).ok) return;
      } catch (error) { /* the service answers again in a moment */ }
      await sleep(100);
    }
  }

  async function bridgeObject() {
    for (var waited = 0; waited < 10000; waited += 20) {
      if (window.__VELTO_DESKTOP__ && window.__CASEMENT__) return window.__VELTO_DESKTOP__;
      await sleep(20);
    }
    throw new Error("no bridge object after 10 s");
  }

  // Counts answers other than the expected kind (fulfilled or refused).
  function settle(promise, fulfils) {
    return promise.then(function () {
      if (!fulfils) state.unexpected += 1;
    }, function (error) {
      if (fulfils) { state.unexpected += 1; state.lastError = String(error); }
    });
  }

  // Every member of the page API; those that act outside the page are given arguments the
  // shell refuses, so that fifty of them show nothing and open nothing.
  function apiCalls(d) {
    return [
      [function () { return d.getNetworkStatus(); }, true],
      [function () { return d.listOfflineDrafts(); }, true],
      [function () { return d.onNavigate(function () {}).then(function (stop) { return stop(); }); }, true],
      [function () { return d.notify({ title: 5 }); }, false],
      [function () { return d.saveOfflineDraft(); }, false],
      [function () { return d.deleteOfflineDraft(); }, false],
      [function () { return d.openExternal(5); }, false]
    ];
  }

  async function bridgeWork(d, cycle, threadId) {
    var kinds = apiCalls(d), calls = [];
    for (var i = 0; i < CALLS; i++) {
      var kind = kinds[i %% kinds.length];
      calls.push(settle(kind[0](), kind[1]));
    }
    await Promise.all(calls);
    await settle(d.notify({ title: "Soak", body: "Cycle " + cycle, threadId: threadId }), true);
    for (var j = 0; j < 5; j++) {
      await settle(d.saveOfflineDraft({ id: "soak-" + j, from: "me@velto.test", to: ["you@velto.test"],
                                        subject: "Cycle " + cycle, text_body: "x".repeat(2000) }), true);
    }
    await settle(d.deleteOfflineDraft("soak-" + (cycle %% 5)), true);
  }

  function state0() {
    try { return (JSON.parse(sessionStorage.getItem(KEY)) || {}).config || {}; } catch (error) { return {}; }
  }

  function threadOf(cycle) { return state.config.threads[cycle %% state.config.threads.length]; }

  function openNext(d) {
    state.cycle += 1;
    save();
    var id = threadOf(state.cycle);
    if (d) window.__CASEMENT__.event.emit("velto-desktop-navigate", { threadId: id });
    else location.assign(THREAD + encodeURIComponent(id));
  }

  async function step() {
    try { state = JSON.parse(sessionStorage.getItem(KEY)); } catch (error) { state = null; }
    var onThread = location.pathname.indexOf(THREAD) === 0;
    if (!state) {
      if (onThread) return;
      var config = await (await fetch("/%(config)s", { cache: "no-store" })).json();
      state = { config: config, cycle: 0, unexpected: 0, lastError: null };
      save();
    }
    var d = state.config.bridge ? await bridgeObject() : null;
    // As a mail page does on every load; never taken back.
    if (d) d.onNavigate(function () {});
    if (onThread) {
      var row = document.querySelector('[data-id="' + decodeURIComponent(location.pathname.slice(THREAD.length)) + '"]');
      if (row) row.click();
      await frame();
      location.assign(INBOX);
      return;
    }
    var cycle = state.cycle, last = state.config.cycles;
    if (cycle > 0 && d) await bridgeWork(d, cycle, threadOf(cycle));
    save();
    if (cycle > 0 && d && cycle %% 10 === 0) await pause("hide", cycle);
    if (cycle %% state.config.every === 0 || cycle === last) {
      await pause("sample", cycle, { unexpected: state.unexpected, lastError: state.lastError });
    }
    if (cycle >= last) {
      await report({ event: "done", cycle: cycle, unexpected: state.unexpected, lastError: state.lastError });
      return;
    }
    openNext(d);
  }

  window.addEventListener("pageshow", function (event) {
    var config = state0();
    if (config.trace) {
      report({ event: "trace", run: config.run, where: location.pathname, persisted: event.persisted });
    }
    step().catch(function (error) {
      report({ event: "error", cycle: state && state.cycle, error: String(error && error.stack || error) });
    });
  });
})();
"""


def thread_ids():
    rng = random.Random(startup_page.SEED)
    return [m["id"] for m in startup_page.messages(rng)[:THREADS]]


def write_site(folder):
    """The start-up page at /en/login with the driver, the same document at each thread's
    address (the page shows the thread), the driver script; returns startup_page's sizes."""
    sizes = startup_page.write_site(folder)
    login = os.path.join(folder, "en", "login")
    with open(login, encoding="utf-8") as f:
        page = f.read().replace("</head>", '<script src="/bench/soak.js" defer></script>\n</head>', 1)
    with open(login, "w", encoding="utf-8") as f:
        f.write(page)
    for thread in thread_ids():
        path = os.path.join(folder, THREAD_PATH.lstrip("/"), thread)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(page)
    script = DRIVER % {"thread": THREAD_PATH, "calls": BRIDGE_CALLS, "go": GO_FOLDER, "config": CONFIG_PATH,
                        "inbox": INBOX_PATH}
    with open(os.path.join(folder, "bench", "soak.js"), "w", encoding="utf-8") as f:
        f.write(script)
    os.makedirs(os.path.join(folder, GO_FOLDER), exist_ok=True)
    return sizes


def write_config(folder, run, cycles, every, bridge, trace=False):
    """`trace`: the page also reports each load it sees ("trace" steps, not waited on)."""
    with open(os.path.join(folder, CONFIG_PATH), "w", encoding="utf-8") as f:
        json.dump({"run": run, "cycles": cycles, "every": every, "bridge": bridge, "threads": thread_ids(),
                   "trace": trace}, f)


def release(folder, run, step, cycle):
    with open(os.path.join(folder, GO_FOLDER, f"{run}-{step}-{cycle}"), "w", encoding="utf-8") as f:
        f.write("go")
