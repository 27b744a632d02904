#include "shell/context_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::shell {
namespace {

constexpr MenuEntry kSeparator = std::nullopt;

TEST(ContextMenu, KeepsEditingAndDropsNavigation) {
    for (WebKitContextMenuAction kept : {WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
                                         WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS})
        EXPECT_TRUE(keeps_context_menu_action(kept)) << kept;
    for (WebKitContextMenuAction dropped :
         {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, WEBKIT_CONTEXT_MENU_ACTION_STOP,
          WEBKIT_CONTEXT_MENU_ACTION_RELOAD, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
          WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
          WEBKIT_CONTEXT_MENU_ACTION_CUSTOM})
        EXPECT_FALSE(keeps_context_menu_action(dropped)) << dropped;
}

TEST(ContextMenu, KeepsSeparatorsOnlyBetweenKeptGroups) {
    constexpr auto back = WEBKIT_CONTEXT_MENU_ACTION_GO_BACK;
    constexpr auto reload = WEBKIT_CONTEXT_MENU_ACTION_RELOAD;
    constexpr auto copy = WEBKIT_CONTEXT_MENU_ACTION_COPY;
    constexpr auto paste = WEBKIT_CONTEXT_MENU_ACTION_PASTE;
    constexpr auto all = WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
    constexpr auto inspect = WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT;
    struct Case {
        std::string name;
        std::vector<MenuEntry> menu;
        std::vector<std::size_t> kept;
    };
    for (const Case& c : std::vector<Case>{
             {"empty menu", {}, {}},
             {"the page's menu: navigation only", {back, reload, kSeparator, inspect}, {}},
             {"selected text", {copy, kSeparator, inspect}, {0}},
             {"leading separator dropped", {back, kSeparator, copy}, {2}},
             {"two kept groups keep one separator", {copy, kSeparator, kSeparator, paste}, {0, 2, 3}},
             {"separator around a dropped group collapses", {copy, kSeparator, back, kSeparator, all}, {0, 3, 4}},
             {"trailing separator dropped", {copy, paste, kSeparator, back}, {0, 1}},
             {"separators alone", {kSeparator, kSeparator}, {}},
         }) {
        EXPECT_EQ(kept_context_menu_entries(c.menu), c.kept) << c.name;
    }
}

}  // namespace
}  // namespace corvane::shell
