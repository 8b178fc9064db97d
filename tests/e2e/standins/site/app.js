// Test bed helper: pages report what happened to the bed, which writes it to reports.jsonl.
// Each document reports its load (with a per-tab load counter) and each visibility change.
(function () {
  "use strict";
  var key = "bed-loads:" + location.pathname + location.search;
  var count = Number(sessionStorage.getItem(key) || 0) + 1;
  sessionStorage.setItem(key, String(count));
  window.bedReport = function (data) {
    return fetch("/__report", {
      method: "POST", keepalive: true,
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(data)
    });
  };
  // Where the page's elements with an id are, in CSS pixels of the viewport, so that the
  // driver can click them for real: {id: [centre x, centre y]}.
  window.bedTargets = function () {
    var targets = {};
    document.querySelectorAll("[id]").forEach(function (el) {
      var r = el.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) {
        targets[el.id] = [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
      }
    });
    return targets;
  };
  window.addEventListener("load", function () {
    window.bedReport({
      kind: "load", url: location.href, count: count,
      bridge: typeof window.__VELTO_DESKTOP__,
      visibility: document.visibilityState,
      size: [window.innerWidth, window.innerHeight],
      targets: window.bedTargets()
    });
  });
  document.addEventListener("visibilitychange", function () {
    window.bedReport({ kind: "visibility", url: location.href, count: count, state: document.visibilityState });
  });
})();
