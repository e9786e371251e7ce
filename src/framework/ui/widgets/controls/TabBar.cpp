#include "framework/ui/widgets/controls/TabBar.h"

#include "base/Log.h"

namespace veldrane {

TabBarClass::TabBarClass(rml::Element& bar, const std::vector<Entry>& entries, std::function<void(int)> onTab,
                         TabBarOptions options)
    : _row(bar.GetFirstChild()), _onTab(std::move(onTab)), _options(std::move(options)) {
    for (const Entry& entry : entries) {
        const Markup rml = markup("<div class='tab {}'><img class='{}' src='{}'/><h3 class='{}' onclick=''>{}</h3>"
                                  "<div class='badge hidden' id='left_tab_badge'/></div>",
                                  _options.tab.off, _options.icon.off, entry.icon, _options.title.off, entry.text);
        const Ref<rml::Element> tab = _row->AppendChildFromRML(rml, true);
        tab->SetProperty("width", formatText("%s%%", 100.0 / static_cast<double>(entries.size())));
        _clicks += tab->AddEventListener("click", guard([this](rml::Event& event) { ProcessEvent(event); }),
                                         rml::Phase::Capture);
    }
}

void TabBarClass::SetCurrentTab(int index) {
    const Ref<rml::Element> tab = index >= 0 ? _row->GetChild(static_cast<std::size_t>(index)) : nullptr;
    if (!tab)
        return;
    if (_currentTab)
        mark(*_currentTab, false);
    mark(*tab, true);
    _currentTab = tab;
    if (_onTab)
        _onTab(index);
}

void TabBarClass::ProcessEvent(rml::Event& event) {
    log::info("TabBarClass.ProcessEvent()");
    int index = 0;
    for (Ref<rml::Element> tab = event.GetCurrentElement(); (tab = tab->GetPreviousSibling());)
        ++index;
    SetCurrentTab(index);
}

void TabBarClass::mark(rml::Element& tab, bool on) const {
    const auto apply = [on](rml::Element& element, const TabBarOptions::Classes& classes) {
        element.RemoveClass(on ? classes.off : classes.on);
        element.AddClass(on ? classes.on : classes.off);
    };
    apply(tab, _options.tab);
    apply(*tab.GetChild(0), _options.icon);
    apply(*tab.GetChild(1), _options.title);
}

} // namespace veldrane
