/*
 * Reads and changes a window's zoom within the settings text, without touching a file. Since
 * with_zoom replaces damaged text, settings_damaged has to be asked first if that text is to be
 * kept.
 */
#include "window_settings.hpp"

#include "zoom_steps.hpp"

#include <casement/safe_file.hpp>

#include <nlohmann/json.hpp>

namespace casement::detail {

namespace {

nlohmann::json parse_object(std::string_view text) {
  auto json = parse_json_text(text);
  if (!json || !json->is_object()) return nlohmann::json::object();
  return std::move(*json);
}

}  // namespace

bool settings_damaged(std::string_view text) {
  // Empty text counts as no settings yet, not as damage.
  if (text.empty()) return false;
  auto json = parse_json_text(text);
  return !json || !json->is_object();
}

std::optional<double> read_zoom(std::string_view text, std::string_view label) {
  auto json = parse_object(text);
  auto windows = json.find("windows");
  if (windows == json.end() || !windows->is_object()) return std::nullopt;
  auto window = windows->find(std::string(label));
  if (window == windows->end() || !window->is_object()) return std::nullopt;
  auto zoom = window->find("zoom");
  if (zoom == window->end() || !zoom->is_number()) return std::nullopt;
  // The number is moved to a zoom step, so a kept 1.3 is read as 1.25.
  return valid_zoom(zoom->get<double>());
}

std::string with_zoom(std::string_view text, std::string_view label, double zoom) {
  auto json = parse_object(text);
  // Absent entries start as null and become objects here; an existing window object keeps its
  // other keys.
  auto& windows = json["windows"];
  if (!windows.is_object()) windows = nlohmann::json::object();
  auto& window = windows[std::string(label)];
  if (!window.is_object()) window = nlohmann::json::object();
  window["zoom"] = zoom;
  return json.dump(2) + "\n";
}

}  // namespace casement::detail
