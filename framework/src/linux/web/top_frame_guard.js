// The top frame's guard, in an isolated script world of its own: page
// scripts cannot reach it or remove its listeners, which run before theirs.
// A navigation that would replace the top document with one that makes no
// request (about:, data:, blob:) does nothing, whether a link, a form or a
// script of the document asked for it: such a document would never reach the
// window's navigation hook. Downloads are left alone.
(function () {
  "use strict";
  var requestless = { "about:": true, "data:": true, "blob:": true };

  function replacesTop(target) {
    if (!target) target = (document.querySelector("base[target]") || {}).target || "";
    target = String(target).toLowerCase();
    return target === "" || target === "_self" || target === "_top" || target === "_parent";
  }

  function requestlessUrl(text) {
    try {
      return requestless[new URL(text, document.baseURI).protocol] === true;
    } catch (e) {
      return false;
    }
  }

  function linkOf(event) {
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && node.nodeType === 1 && (node.localName === "a" || node.localName === "area") &&
          node.hasAttribute("href")) {
        return node;
      }
    }
    return null;
  }

  window.addEventListener("click", function (event) {
    var link = linkOf(event);
    // A link that downloads replaces nothing: the window's downloads decide it.
    if (link && !link.hasAttribute("download") && replacesTop(link.target) && requestlessUrl(link.href)) {
      event.preventDefault();
    }
  }, true);

  // Scripts of the document and of its same-origin frames: the navigation is
  // cancelled before the document is unloaded. (A frame of another origin
  // gets no such event; the window undoes what it does.)
  if (typeof navigation === "object" && navigation) {
    navigation.addEventListener("navigate", function (event) {
      if (event.cancelable && !event.downloadRequest && requestlessUrl(event.destination.url)) {
        event.preventDefault();
      }
    });
  }

  window.addEventListener("submit", function (event) {
    var form = event.target;
    if (!form || form.localName !== "form") return;
    var submitter = event.submitter;
    var action = (submitter && submitter.hasAttribute("formaction")) ? submitter.formAction : form.action;
    var target = (submitter && submitter.hasAttribute("formtarget")) ? submitter.formTarget : form.target;
    if (replacesTop(target) && requestlessUrl(action)) event.preventDefault();
  }, true);
})();
