// The bridge relay, in an isolated script world of the top frame only: page
// scripts cannot reach this world, its message handler or its variables.
// It carries the page API's requests to native code, stamped with the
// origin (as the engine computed it: "null" when opaque) and the address of
// the document it runs in, and brings answers and events back.
(function () {
  "use strict";
  var channel = window.webkit.messageHandlers.casement;
  var doc = document;

  function toPage(type, text) {
    doc.dispatchEvent(new CustomEvent(type, { detail: text }));
  }

  doc.addEventListener("casement:request", function (event) {
    var text = event.detail;
    if (typeof text !== "string") return;
    channel.postMessage(self.origin + "\n" + location.href + "\n" + text).then(function (answer) {
      toPage("casement:answer", answer);
    }, function () {
      // Not taken: the document is going away.
    });
  });

  window.casementDeliver = function (text) {
    toPage("casement:event", text);
  };
})();
