/*
 * Decides by fixed lists what a page may ask of the window-system services. A call passes when its
 * window label is a document's and its operation is listed word for word; there are no wildcards,
 * so a new operation needs its own entry. Link addresses are judged separately, by their scheme
 * alone.
 */
#include "lib/permissions.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <string>

namespace tolvane::permissions {

namespace {

// The default set of every service, plus six window operations (close,
// destroy, set_focus, set_theme, set_title, start_dragging). Operations the
// host does not offer at all are simply not in the table either.
constexpr std::string_view kAllowed[] = {
    "app.name", "app.version", "app.identifier", "app.platform_version", "app.bundle_type",
    "app.supports_multiple_windows",
    "event.listen", "event.unlisten", "event.emit", "event.emit_to",
    "dialog.message", "dialog.confirm", "dialog.open", "dialog.save",
    "opener.open_url", "opener.reveal",
    "path.basename", "path.dirname", "path.extname", "path.is_absolute", "path.join",
    "path.normalize", "path.resolve", "path.resolve_directory",
    "window.label", "window.title", "window.is_focused", "window.is_fullscreen",
    "window.is_maximized", "window.is_visible", "window.toggle_maximize",
    "window.close", "window.destroy", "window.set_focus", "window.set_theme",
    "window.set_title",
};
constexpr std::string_view kStartDragging = "window.start_dragging";

}  // namespace

bool is_document_label(std::string_view label) {
  // substr clamps to the label's length, so "doc" is compared as it is and fails, while a bare
  // "doc-" passes.
  return label == "main" || label.substr(0, 4) == "doc-";
}

bool allowed(std::string_view label, std::string_view operation) {
  if (!is_document_label(label)) return false;
  if (operation == kStartDragging) return true;
  return std::find(std::begin(kAllowed), std::end(kAllowed), operation) != std::end(kAllowed);
}

bool opener_url_allowed(std::string_view url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view l = lower;
  return l.substr(0, 7) == "http://" || l.substr(0, 8) == "https://" || l.substr(0, 7) == "mailto:" ||
         l.substr(0, 4) == "tel:";
}

}  // namespace tolvane::permissions
