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
  window.addEventListener("load", function () {
    window.bedReport({
      kind: "load", url: location.href, count: count,
      bridge: typeof window.__VELTO_DESKTOP__,
      size: [window.innerWidth, window.innerHeight]
    });
  });
  document.addEventListener("visibilitychange", function () {
    window.bedReport({ kind: "visibility", url: location.href, count: count, state: document.visibilityState });
  });
})();
