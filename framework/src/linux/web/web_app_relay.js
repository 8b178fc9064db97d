// The relay of the web's installed-app calls, in an isolated script world of
// every frame: page scripts cannot reach this world or its message handler.
// A call goes to native code stamped with what only the engine knows: the
// origin of the document that made it ("null" when opaque), whether that
// document is the top one, and its address. A message is these three and the
// call's text, each on a line of its own.
(function () {
  "use strict";
  var channel = window.webkit.messageHandlers.casementWebApp;
  var top = window === window.top ? "1" : "0";
  document.addEventListener("casement:web-app", function (event) {
    var text = event.detail;
    if (typeof text !== "string") return;
    channel.postMessage(self.origin + "\n" + top + "\n" + location.href + "\n" + text);
  });
})();
