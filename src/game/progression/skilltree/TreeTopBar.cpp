/*
 * Shows the title, the back button and the category tabs of a tree scene. The back button only
 * posts a notification, which the scene turns into its own back step. `_tabs` holds the selection,
 * and each change to it rebuilds the rows through `showTabs`.
 */
#include "game/progression/skilltree/TreeTopBar.h"

#include "framework/ui/views/TabViewModel.h"
#include "framework/ui/views/ViewModel.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

ViewDeclaration TreeTopBar::Elements() {
    return {
        {"tree_title", MVC::TEXT},
        {"tree_back"},
        {"tree_tabs", MVC::TABLE({{"tab", MVC::STATE("selected"), {"tab_title", MVC::TEXT}}})},
    };
}

void TreeTopBar::onInit() {
    child("tree_back").onClick([] { ZRNotificationCenter::GetInstance().post(kBackNotification); });
}

void TreeTopBar::setTitle(const std::string& title_key) {
    child("tree_title").setText(title_key);
}

void TreeTopBar::addTabs(std::vector<Ref<TabViewModel>> tabs) {
    // Tabs are appended, so a second call adds to those already there.
    for (Ref<TabViewModel>& tab : tabs)
        _tabs.push_back(std::move(tab));
    showTabs();
}

void TreeTopBar::selectTab(std::string_view id) {
    // The tab is looked up before any mark changes, so an unknown id keeps the current selection.
    // If two tabs share the id, the last one wins.
    Ref<TabViewModel> chosen;
    for (const Ref<TabViewModel>& tab : _tabs) {
        if (tab->id == id)
            chosen = tab;
    }
    if (!chosen)
        return;
    for (const Ref<TabViewModel>& tab : _tabs)
        tab->selected = tab == chosen;
    showTabs();
    // The action runs last, when the rows already show the new selection.
    chosen->select();
}

void TreeTopBar::setSkillCategory(std::string_view id) {
    // Unlike `selectTab`, an unknown id here leaves no tab marked.
    for (const Ref<TabViewModel>& tab : _tabs)
        tab->selected = tab->id == id;
    showTabs();
}

std::string TreeTopBar::getSelectedTab() const {
    for (const Ref<TabViewModel>& tab : _tabs) {
        if (tab->selected)
            return tab->id;
    }
    return {};
}

void TreeTopBar::showTabs() {
    ViewModel& list = child("tree_tabs");
    list.clear();
    for (const Ref<TabViewModel>& tab : _tabs) {
        const Ref<ViewModel> row = list.insert();
        ViewModel& cell = row->child("tab");
        cell.set("selected"_k, tab->selected);
        cell.child("tab_title").setText(tab->title);
        // The id is captured by value, as the handler runs long after this loop.
        cell.onClick([this, id = tab->id] { selectTab(id); });
    }
}

} // namespace veldrane
