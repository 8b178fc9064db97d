// The opener plug-in's page script: a primary click on a link that asks for
// a new window (target "_blank"), or any link clicked with control or shift
// held, opens an http, https, mailto or tel address with the system's
// default handler instead of navigating. It decides after the page's own
// handlers (in the bubble phase, on the window) and leaves alone a click the
// page cancelled; a link to a fragment of the current page ("#", "#x") never
// leaves.
(function () {
  "use strict";
  var api = window.__CASEMENT__;
  if (!api || !api.core || typeof api.core.invoke !== "function") return;
  var invoke = api.core.invoke;  // taken now, before page scripts run
  var schemes = { "http:": true, "https:": true, "mailto:": true, "tel:": true };

  function firstLink(event) {
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && node.nodeType === 1 && String(node.tagName).toUpperCase() === "A") return node;
    }
    return null;
  }

  function withoutFragment(text) {
    var hash = text.indexOf("#");
    return hash < 0 ? text : text.slice(0, hash);
  }

  function fragmentOfThisPage(href) {
    return href.indexOf("#") >= 0 && withoutFragment(href) === withoutFragment(String(document.URL));
  }

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var link = firstLink(event);
    if (!link) return;
    var href = link.href;
    if (typeof href !== "string" || href === "") return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    if (fragmentOfThisPage(href)) {
      if (link.target === "_blank") event.preventDefault();  // no new window, nothing outside
      return;
    }
    var scheme;
    try {
      scheme = new URL(href).protocol;
    } catch (e) {
      return;
    }
    if (!schemes[scheme]) return;
    event.preventDefault();
    invoke("plugin:opener|open_url", { url: href }).catch(function () {});
  });
})();
