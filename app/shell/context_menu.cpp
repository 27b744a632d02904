#include "shell/context_menu.hpp"

namespace corvane::shell {

bool keeps_context_menu_action(WebKitContextMenuAction action) {
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
        case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
            return true;
        default:
            return false;
    }
}

std::vector<std::size_t> kept_context_menu_entries(std::span<const MenuEntry> entries) {
    std::vector<std::size_t> kept;
    // The latest separator after a kept entry, held back until a kept entry follows it.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t separator = none;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i]) {
            if (!kept.empty()) separator = i;
            continue;
        }
        if (!keeps_context_menu_action(*entries[i])) continue;
        if (separator != none) kept.push_back(separator);
        separator = none;
        kept.push_back(i);
    }
    return kept;
}

bool trim_context_menu(WebKitContextMenu* menu) {
    GList* items = webkit_context_menu_get_items(menu);
    std::vector<WebKitContextMenuItem*> all;
    std::vector<MenuEntry> entries;
    for (GList* l = items; l; l = l->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(l->data);
        all.push_back(item);
        if (webkit_context_menu_item_is_separator(item)) entries.emplace_back(std::nullopt);
        else entries.emplace_back(webkit_context_menu_item_get_stock_action(item));
    }
    const std::vector<std::size_t> kept = kept_context_menu_entries(entries);
    std::size_t next_kept = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (next_kept < kept.size() && kept[next_kept] == i) {
            ++next_kept;
            continue;
        }
        webkit_context_menu_remove(menu, all[i]);
    }
    return kept.empty();
}

}  // namespace corvane::shell
