(function () {
  var DEFAULT_TITLE = "%DEFAULT_TITLE%";

  function install() {
    var api = window.__CASEMENT__;
    if (!api) return false;
    var invoke = api.core.invoke;
    var listen = api.event.listen;
    window.__VELTO_DESKTOP__ = {
      version: "@VELTO_VERSION@",
      notify: function (opts) {
        return invoke("show_notification", {
          title: opts.title || DEFAULT_TITLE,
          body: opts.body || "",
          threadId: opts.threadId || null
        });
      },
      saveOfflineDraft: function (payload) {
        return invoke("save_offline_draft", { payload: payload });
      },
      listOfflineDrafts: function () {
        return invoke("list_offline_drafts");
      },
      deleteOfflineDraft: function (id) {
        return invoke("delete_offline_draft", { id: id });
      },
      getNetworkStatus: function () {
        return invoke("get_network_status");
      },
      openExternal: function (url) {
        return invoke("open_external_url", { url: url });
      },
      onNavigate: function (callback) {
        return listen("velto-desktop-navigate", function (event) {
          callback(event.payload || {});
        });
      }
    };
    return true;
  }

  if (install()) return;
  var failures = 0;
  var timer = setInterval(function () {
    if (install()) {
      clearInterval(timer);
    } else if (++failures >= 50) {
      clearInterval(timer);
    }
  }, 100);
})();
