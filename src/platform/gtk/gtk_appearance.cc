// Light or dark: the desktop portal's colour scheme, the page's own choice,
// and the window background behind the page.
#include "platform/gtk/gtk_internal.h"

#include <cstring>

namespace tolvane::platform {

namespace {

// Keeps GTK's dark preference in step with the desktop or the page's choice, and paints
// backgrounds. `system_dark_` holds what the portal last reported and `theme_override_` the page's
// choice, which wins while it is set; apply_dark hands the outcome to GTK. The portal is read
// once, then followed through its change signal. Colours are packed as 0xRRGGBBAA: the web view
// gets each byte as a fraction, so 0x80 becomes 128/255, about 0.5, while the window's CSS drops
// the alpha.
GdkRGBA rgba_of(unsigned rgba) {
  return GdkRGBA{((rgba >> 24) & 0xFF) / 255.0, ((rgba >> 16) & 0xFF) / 255.0, ((rgba >> 8) & 0xFF) / 255.0,
                 (rgba & 0xFF) / 255.0};
}

}  // namespace

void GtkPlatform::apply_dark(bool dark) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

void GtkPlatform::read_portal_appearance() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // Without a session bus nothing is applied or subscribed to.
  if (!bus) return;
  // Blocks for at most 500 ms; on failure `system_dark_` keeps its value.
  GVariant* result = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "ReadOne", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
  if (result) {
    GVariant* inner = nullptr;
    g_variant_get(result, "(v)", &inner);
    // The value may arrive wrapped in further variants, so they are peeled off one by one, each
    // released once its content is held.
    while (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
      GVariant* next = g_variant_get_variant(inner);
      g_variant_unref(inner);
      inner = next;
    }
    // In the portal's colour scheme 1 means dark is preferred; no preference (0) and light (2)
    // both count as not dark.
    if (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) system_dark_ = g_variant_get_uint32(inner) == 1;
    if (inner) g_variant_unref(inner);
    g_variant_unref(result);
  }
  // The callback gets a bare `this`, so the subscription must not outlive the platform.
  portal_signal_ = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings", "SettingChanged",
      "/org/freedesktop/portal/desktop", "org.freedesktop.appearance", G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params, gpointer self) {
        auto* p = static_cast<GtkPlatform*>(self);
        const char *ns = nullptr, *key = nullptr;
        GVariant* value = nullptr;
        // The two strings are borrowed from `params`; `value` is a new reference and is released
        // below.
        g_variant_get(params, "(&s&sv)", &ns, &key, &value);
        if (key && std::strcmp(key, "color-scheme") == 0 && value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
          p->system_dark_ = g_variant_get_uint32(value) == 1;
          // The desktop's value is remembered even under an override, ready for when the override
          // is lifted.
          if (!p->theme_override_) p->apply_dark(p->system_dark_);
        }
        if (value) g_variant_unref(value);
      },
      this, nullptr);
  if (!theme_override_) apply_dark(system_dark_);
  g_object_unref(bus);
}

// No theme returns to the desktop's value; any text other than "dark" forces light.
void GtkPlatform::set_theme(std::optional<std::string> theme) {
  if (!theme) theme_override_.reset();
  else theme_override_ = *theme == "dark";
  apply_dark(theme_override_ ? *theme_override_ : system_dark_);
}

std::optional<bool> GtkPlatform::dark_appearance(const std::string& label) {
  if (!find(label)) return std::nullopt;
  gboolean prefer = FALSE;
  gchar* theme = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer, "gtk-theme-name", &theme,
               nullptr);
  bool dark = prefer;
  if (theme) {
    std::string name = theme;
    // A theme can be dark by name alone: "Adwaita-dark" counts even when the preference is off.
    dark = dark || (name.size() > 5 && name.substr(name.size() - 5) == "-dark");
    g_free(theme);
  }
  return dark;
}

Status GtkPlatform::set_background(const std::string& label, unsigned rgba) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  v->background = rgba;
  GdkRGBA color = rgba_of(rgba);
  webkit_web_view_set_background_color(v->view, &color);
  // A view not yet in a window has no toplevel, so only the web view is coloured.
  if (v->toplevel) apply_background(v);
  return std::nullopt;
}

void GtkPlatform::apply_background(View* v) {
  char css[96];
  // The shift drops the alpha byte: 0x1E2030FF becomes #1e2030.
  std::snprintf(css, sizeof css, "window, notebook, overlay { background-color: #%06x; }", v->background >> 8);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(v->toplevel), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace tolvane::platform
