#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <string>

namespace veldrane {

/// The tabs of the bottom bar: which is selected, and where each leads.
class UINavMenu final : public Singleton<UINavMenu> {
public:
    /// A name that no tab has selects none.
    void selectTabByName(std::string_view name);
    const std::string& selectedTab() const { return _tab; }
    /// What the scene toggle offers: "world", "city", or "swap" to end the city's edit mode.
    void setToggleByClass(std::string_view name);
    const std::string& toggleClass() const { return _toggle; }
    Connection addListener(std::function<void()> listener) { return _onChange.connect(std::move(listener)); }

    /// In points.
    double getHeight() const;

    void pressToggle();
    void loadWorldScene();
    void loadQuests();
    void loadItems();
    void loadAllianceUI();
    void loadMail();
    void loadMoreMenu();

private:
    void openTab(std::string_view tab, std::string_view documentName);

    std::string _tab;
    std::string _toggle = "world";
    Signal<> _onChange;
};

} // namespace veldrane
