#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

class TabViewModel;

/// The top bar of a tree scene, the view "research_top": a back button, the tree's title and a tab for each of its
/// categories.
class TreeTopBar final : public View {
public:
    static constexpr std::string_view kBackNotification = "research_top.back";

    static ViewDeclaration Elements();

    /// A text key.
    void setTitle(const std::string& title_key);
    void addTabs(std::vector<Ref<TabViewModel>> tabs);
    /// Selects the tab of that id and runs its action; nothing for an unknown id.
    void selectTab(std::string_view id);
    const std::vector<Ref<TabViewModel>>& getTabs() const { return _tabs; }
    /// Marks the tab of the category that the tree shows, without running its action.
    void setSkillCategory(std::string_view id);
    /// The id of the selected tab; empty when none is.
    std::string getSelectedTab() const;

private:
    void onInit() override;
    void showTabs();

    std::vector<Ref<TabViewModel>> _tabs;
};

} // namespace veldrane
