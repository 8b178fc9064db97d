// The shell plug-in's page script: a link that asks for a new window
// (target "_blank") with an http, https, mailto or tel address opens with the
// system's default handler instead. It decides after the page's own handlers
// (in the bubble phase, on the window) and leaves alone a click the page
// cancelled; a link to a fragment of the current page ("#", "#x") never
// leaves. Other clicks are left alone.
(function () {
  "use strict";
  var api = window.__CASEMENT__;
  if (!api || !api.core || typeof api.core.invoke !== "function") return;
  var invoke = api.core.invoke;  // taken now, before page scripts run
  var outside = /^(https?:\/\/|mailto:|tel:)/;

  function withoutFragment(text) {
    var hash = text.indexOf("#");
    return hash < 0 ? text : text.slice(0, hash);
  }

  function fragmentOfThisPage(href) {
    return href.indexOf("#") >= 0 && withoutFragment(href) === withoutFragment(String(document.URL));
  }

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented) return;
    var target = event.target;
    if (!target || typeof target.closest !== "function") return;
    var link = target.closest("a");
    if (!link || link.target !== "_blank") return;
    var href = link.href;
    if (typeof href !== "string" || href === "") return;
    if (fragmentOfThisPage(href)) {
      event.preventDefault();  // no new window, nothing outside
      return;
    }
    if (!outside.test(href)) return;
    event.preventDefault();
    invoke("plugin:shell|open", { path: href }).catch(function () {});
  });
})();
