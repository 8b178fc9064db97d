// The framework's page API: window.__CASEMENT__ in the top document of every
// window. It never talks to native code itself: a call goes out as a
// "casement:request" event on the document, carrying the call as JSON text,
// to the relay that lives in an isolated script world, which adds the
// document's address and passes it on; the answer comes back as a
// "casement:answer" event, a page listener's event as "casement:event".
(function () {
  "use strict";
  // Taken now, before any page script can replace them.
  var doc = document;
  var apply = Reflect.apply;
  var dispatchEvent = EventTarget.prototype.dispatchEvent;
  var addEventListener = EventTarget.prototype.addEventListener;
  var CustomEventType = CustomEvent;
  var PromiseType = Promise;
  var stringify = JSON.stringify;
  var parse = JSON.parse;

  var pending = Object.create(null);    // call number -> {resolve, reject}
  var listeners = Object.create(null);  // listener id -> handler
  var nextCall = 1;

  function decode(event) {
    if (typeof event.detail !== "string") return null;
    try {
      return parse(event.detail);
    } catch (error) {
      return null;
    }
  }

  apply(addEventListener, doc, ["casement:answer", function (event) {
    var answer = decode(event);
    var call = answer && pending[answer.id];
    if (!call) return;
    delete pending[answer.id];
    if (answer.ok) call.resolve(answer.value);
    else call.reject(answer.value);
  }]);

  apply(addEventListener, doc, ["casement:event", function (event) {
    var message = decode(event);
    var handler = message && listeners[message.id];
    if (handler) handler({ event: message.event, id: message.id, payload: message.payload });
  }]);

  function invoke(cmd, args) {
    return new PromiseType(function (resolve, reject) {
      var id = nextCall++;
      var text;
      try {
        text = stringify({ id: id, cmd: cmd, args: args === undefined ? {} : args });
      } catch (error) {
        reject(String(error && error.message || error));
        return;
      }
      pending[id] = { resolve: resolve, reject: reject };
      apply(dispatchEvent, doc, [new CustomEventType("casement:request", { detail: text })]);
    });
  }

  function unlisten(event, id) {
    delete listeners[id];
    return invoke("plugin:event|unlisten", { event: event, eventId: id });
  }

  function listen(event, handler) {
    return invoke("plugin:event|listen", { event: event }).then(function (id) {
      listeners[id] = handler;
      return function () {
        return unlisten(event, id);
      };
    });
  }

  window.__CASEMENT__ = {
    core: { invoke: invoke },
    event: {
      listen: listen,
      unlisten: unlisten,
      emit: function (event, payload) {
        return invoke("plugin:event|emit", { event: event, payload: payload });
      },
      emitTo: function (target, event, payload) {
        return invoke("plugin:event|emit_to", { target: target, event: event, payload: payload });
      }
    }
  };
})();
