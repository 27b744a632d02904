#pragma once
// Which entries of the web view's right-click menu the window keeps. The page is an
// application, not a web site: copying and editing stay, while navigation (Back, Forward,
// Stop, Reload), opening or downloading links and images, media controls and the inspector go.

#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace corvane::shell {

// True for the actions that copy, edit or correct text.
bool keeps_context_menu_action(WebKitContextMenuAction action);

// One entry of a menu as WebKit offers it: an action, or nothing for a separator.
using MenuEntry = std::optional<WebKitContextMenuAction>;

// The positions of the entries to keep, in order. A separator is kept only between two kept
// groups, never first, last or twice in a row. Empty when nothing is worth showing.
std::vector<std::size_t> kept_context_menu_entries(std::span<const MenuEntry> entries);

// Filters the menu in place; true when nothing is left and the menu should not be shown.
bool trim_context_menu(WebKitContextMenu* menu);

}  // namespace corvane::shell
