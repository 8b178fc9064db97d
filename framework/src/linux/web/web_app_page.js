// The web's calls of an installed application that the engine lacks, in the
// page's own world of every frame: registerProtocolHandler and
// unregisterProtocolHandler, and in the top document setAppBadge and
// clearAppBadge. They check their arguments as browsers do (the same
// exceptions) and pass the call on as an event of the document, which the
// isolated world's relay stamps with the origin the engine computed. What a
// page changes here changes nothing the native side relies on: it decides
// again from that stamp.
(function (rules) {
  "use strict";
  var doc = document;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var Custom = CustomEvent;
  var Exception = DOMException;
  var Link = URL;
  var stringify = JSON.stringify;
  var origin = self.origin;

  function send(call) {
    dispatch.call(doc, new Custom("casement:web-app", { detail: stringify(call) }));
  }

  function security(message) {
    return new Exception(message, "SecurityError");
  }

  // "Normalize protocol handler parameters", then the application's rules.
  function normalize(scheme, url) {
    scheme = String(scheme).toLowerCase();
    url = String(url);
    if (rules.schemes.indexOf(scheme) < 0) {
      throw security("The scheme '" + scheme + "' is not one this application lets pages handle.");
    }
    if (url.indexOf("%s") < 0) throw new Exception("The handler URL must contain '%s'.", "SyntaxError");
    var parsed;
    try {
      parsed = new Link(url, doc.baseURI);
    } catch (e) {
      throw new Exception("The handler URL cannot be parsed.", "SyntaxError");
    }
    if (parsed.protocol !== "https:" && parsed.protocol !== "http:") {
      throw security("The handler URL must be an HTTP(S) URL.");
    }
    if (parsed.origin !== origin) throw security("The handler URL must be of the same origin as the document.");
    if (origin !== rules.origin) throw security("Only the service's own pages may register handlers here.");
    return { scheme: scheme, url: parsed.href };
  }

  function define(target, name, method) {
    Object.defineProperty(target, name, { value: method, writable: true, configurable: true, enumerable: true });
  }

  function twoArguments(name, count) {
    if (count < 2) {
      throw new TypeError("Failed to execute '" + name + "' on 'Navigator': 2 arguments required, but only " +
                          count + " present.");
    }
  }

  var navigatorType = Navigator.prototype;
  if (!("registerProtocolHandler" in navigatorType)) {
    define(navigatorType, "registerProtocolHandler", function registerProtocolHandler(scheme, url) {
      twoArguments("registerProtocolHandler", arguments.length);
      var handler = normalize(scheme, url);
      send({ call: "register", scheme: handler.scheme, url: handler.url });
    });
  }
  if (!("unregisterProtocolHandler" in navigatorType)) {
    define(navigatorType, "unregisterProtocolHandler", function unregisterProtocolHandler(scheme, url) {
      twoArguments("unregisterProtocolHandler", arguments.length);
      var handler = normalize(scheme, url);
      send({ call: "unregister", scheme: handler.scheme, url: handler.url });
    });
  }

  // The Badging API, for the service's top documents.
  if (window !== window.top || origin !== rules.origin || "setAppBadge" in navigatorType) return;
  var Resolved = Promise;
  var largest = 9007199254740991;  // [EnforceRange] unsigned long long, as far as a number is exact
  define(navigatorType, "setAppBadge", function setAppBadge(contents) {
    if (contents === undefined) {
      send({ call: "badge" });
      return Resolved.resolve();
    }
    var count = Number(contents);
    if (!isFinite(count)) return Resolved.reject(new TypeError("The badge is not a finite number."));
    count = Math.trunc(count);
    if (count < 0 || count > largest) return Resolved.reject(new TypeError("The badge is out of range."));
    send({ call: "badge", count: count });
    return Resolved.resolve();
  });
  define(navigatorType, "clearAppBadge", function clearAppBadge() {
    send({ call: "badge", count: 0 });
    return Resolved.resolve();
  });
})
