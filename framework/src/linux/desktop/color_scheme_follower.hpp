#pragma once

namespace casement::linux_backend {

// Makes pages' prefers-color-scheme follow the desktop, once a process: the
// XDG desktop portal's org.freedesktop.appearance color-scheme where a
// portal answers (read at start and followed through SettingChanged), else
// the toolkit's theme, which the engine follows by itself
// (gtk-application-prefer-dark-theme, a "-dark" theme name).
void follow_desktop_color_scheme();

}  // namespace casement::linux_backend
