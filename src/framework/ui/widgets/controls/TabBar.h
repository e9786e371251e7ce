#pragma once

#include "platform/rml/Element.h"

namespace veldrane {

struct TabBarOptions {
    struct Classes {
        std::string on, off;
    };

    Classes tab = {"toggle_on", "toggle_off"};
    Classes title = {"tab_text_on", "tab_text_off"};
    Classes icon = {"icon_on", "icon_off"};
    int initialIndex = 0;
};

/// Builds a row of tabs in the first child of an element. Tabs count from 0.
class TabBarClass final : public Object {
public:
    struct Entry {
        /// A text key.
        std::string text;
        std::string icon;
    };

    /// `onTab` hears of the initial tab during `make`, and of each click, even on the current tab.
    TabBarClass(rml::Element& bar, const std::vector<Entry>& entries, std::function<void(int index)> onTab,
                TabBarOptions options = {});

    void SetCurrentTab(int index);
    void ProcessEvent(rml::Event& event);
    void unload() { _clicks.clear(); }

private:
    void init() override { SetCurrentTab(_options.initialIndex); }
    void mark(rml::Element& tab, bool on) const;

    Ref<rml::Element> _row;
    Ref<rml::Element> _currentTab;
    std::function<void(int)> _onTab;
    TabBarOptions _options;
    Connections _clicks;
};

} // namespace veldrane
