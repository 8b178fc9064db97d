// Hands files dropped on the window to the page, in an isolated world of the
// top frame that page scripts cannot reach: File objects made from the bytes
// the shell read go, as a DragEvent "drop" with their DataTransfer, to the
// element under the point, as a browser's drop would; on an
// <input type=file> they become its files. Called as
// casementDropFiles(origin, x, y, [{name, type, lastModified, base64}]).
// The answer says what took them: "page", "input", or why nothing did.
function casementDropFiles(origin, x, y, files) {
  "use strict";
  if (self.origin !== origin) return "another origin";
  var target = document.elementFromPoint(x, y);
  if (!target) return "no element";
  if (target.localName === "iframe" || target.localName === "frame" || target.localName === "object" ||
      target.localName === "embed") {
    return "a frame";
  }
  var transfer = new DataTransfer();
  for (var i = 0; i < files.length; i++) {
    var text = atob(files[i].base64);
    var bytes = new Uint8Array(text.length);
    for (var j = 0; j < text.length; j++) bytes[j] = text.charCodeAt(j);
    transfer.items.add(new File([bytes], files[i].name, {type: files[i].type, lastModified: files[i].lastModified}));
  }
  if (target.localName === "input" && String(target.type).toLowerCase() === "file" && !target.disabled) {
    target.files = target.multiple ? transfer.files : (function () {
      var one = new DataTransfer();
      if (transfer.files.length) one.items.add(transfer.files[0]);
      return one.files;
    })();
    target.dispatchEvent(new Event("input", {bubbles: true, composed: true}));
    target.dispatchEvent(new Event("change", {bubbles: true}));
    return "input";
  }
  var init = {bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, dataTransfer: transfer};
  target.dispatchEvent(new DragEvent("drop", init));
  return "page";
}
