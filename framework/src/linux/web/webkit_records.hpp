#pragma once
// Adopting owners of the engine's records that are no GObjects.

#include "gobject.hpp"

#include <webkit2/webkit2.h>

namespace casement::linux_backend {

using UserScript = glib::Adopted<WebKitUserScript, webkit_user_script_unref>;
using ContentFilter = glib::Adopted<WebKitUserContentFilter, webkit_user_content_filter_unref>;
using ScriptReply = glib::Adopted<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using FeatureList = glib::Adopted<WebKitFeatureList, webkit_feature_list_unref>;

}  // namespace casement::linux_backend
