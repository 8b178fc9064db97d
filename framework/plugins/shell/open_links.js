// The shell plug-in's page script: a link that asks for a new window
// (target "_blank") with an http, https, mailto or tel address opens with the
// system's default handler instead. Other clicks are left alone.
(function () {
  "use strict";
  var api = window.__CASEMENT__;
  if (!api || !api.core || typeof api.core.invoke !== "function") return;
  var invoke = api.core.invoke;  // taken now, before page scripts run
  var outside = /^(https?:\/\/|mailto:|tel:)/;

  function onClick(event) {
    var target = event.target;
    if (!target || typeof target.closest !== "function") return;
    var link = target.closest("a");
    if (!link || link.target !== "_blank") return;
    var href = link.href;
    if (typeof href !== "string" || href === "" || !outside.test(href)) return;
    event.preventDefault();
    invoke("plugin:shell|open", { path: href }).catch(function () {});
  }

  function start() {
    if (document.body) document.body.addEventListener("click", onClick, true);
  }

  if (document.readyState === "interactive" || document.readyState === "complete") {
    start();
  } else {
    window.addEventListener("DOMContentLoaded", start, true);
  }
})();
