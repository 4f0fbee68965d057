// The two file commands that hand work to the desktop: the freedesktop Trash
// and showing an item in the file manager.
#pragma once

#include <string>

namespace tolvane::commands::desktop {

// Moves the item to the user's Trash; false when that failed.
bool trash(const std::string& path);

// Asks the file manager to show the item (org.freedesktop.FileManager1 over
// D-Bus), falling back to opening its folder. The path travels only as a
// file URI, never as a program argument. Empty on success, else the error.
std::string reveal(const std::string& path);

}  // namespace tolvane::commands::desktop
