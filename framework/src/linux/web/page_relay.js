// The bridge relay, in an isolated script world of the top frame only: page
// scripts cannot reach this world, its message handler or its variables.
// It carries the page API's requests to native code, stamped with the
// origin (as the engine computed it: "null" when opaque) and the address of
// the document it runs in, and brings answers and events back.
//
// A request goes at once when no message is waiting for its reply; else the
// requests of one task go as one message, at the task's end. A message is
// the origin, a line feed, the address, a line feed, the number of calls, a
// line feed, and the calls' texts, one a line (a text with a line feed or
// NUL of its own goes alone). The
// reply, given once at least one answer is ready (or none is owed), is a
// line saying whether answers are still owed ("1") or not ("0"), then the
// answers, one a line. While answers are owed an empty message is out, its
// reply kept until one is ready.
//
// A click in this document on one of its own links with a download name and
// a data: address (the user's, or its scripts') is told to native code
// before the download starts: the origin, the address, "download" where the
// count goes, then the link's address. Only such a download of a data: URL
// is saved; a frame cannot click in this document.
(function () {
  "use strict";
  var channel = window.webkit.messageHandlers.casement;
  var doc = document;
  var batch = null;      // {url, texts} of this task's requests, not sent yet
  var polling = false;   // an empty message is out for the answers owed
  var unanswered = 0;    // messages with calls out, their replies not back yet
  // A text with a line feed, or a NUL that would end the message's text on
  // the native side, goes in a message of its own.
  var alone = /[\n\0]/;

  function toPage(type, text) {
    doc.dispatchEvent(new CustomEvent(type, { detail: text }));
  }

  function receive(reply) {
    var lines = reply.split("\n");
    for (var i = 1; i < lines.length; i++) toPage("casement:answer", lines[i]);
    if (lines[0] === "1") poll();
  }

  function dropped() {
    // Not taken: the document is going away.
  }

  function poll() {
    if (polling) return;
    polling = true;
    channel.postMessage("").then(function (reply) {
      polling = false;
      receive(reply);
    }, dropped);
  }

  function send(url, texts) {
    var message = self.origin + "\n" + url + "\n" + texts.length + "\n" + texts.join("\n");
    unanswered++;
    channel.postMessage(message).then(function (reply) {
      unanswered--;
      receive(reply);
    }, dropped);
  }

  function flush() {
    var gathered = batch;
    batch = null;
    if (gathered) send(gathered.url, gathered.texts);
  }

  doc.addEventListener("casement:request", function (event) {
    var text = event.detail;
    if (typeof text !== "string") return;
    var url = location.href;
    if (alone.test(text)) {
      flush();
      send(url, [text]);
      return;
    }
    if (batch && batch.url !== url) flush();
    if (!batch && unanswered === 0) {
      send(url, [text]);
      return;
    }
    if (!batch) {
      batch = { url: url, texts: [] };
      queueMicrotask(flush);
    }
    batch.texts.push(text);
  });

  // As native code takes no longer one.
  var longestDataAddress = 64 * 1024 * 1024;
  var dataAddress = /^data:/i;

  function downloadLink(event) {
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement) return node.hasAttribute("download") ? node : null;
    }
    return null;
  }

  window.addEventListener("click", function (event) {
    var link = downloadLink(event);
    if (!link || link.ownerDocument !== doc) return;
    var address = link.href;
    if (!dataAddress.test(address) || address.length > longestDataAddress) return;
    var message = self.origin + "\n" + location.href + "\ndownload\n" + address;
    channel.postMessage(message).then(function () {}, dropped);
  }, true);

  window.casementDeliver = function (text) {
    toPage("casement:event", text);
  };
})();
