#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"

#include <functional>

namespace veldrane {

class DocumentController;
class Watcher;

/// Binds a row of tabs into a document: `tabs` lists them, and `tab_state.selected` is the chosen one, counted from 1.
class HeroSelectionTabs final : public Object {
public:
    using OnSelected = std::function<void(int index)>;

    HeroSelectionTabs(DocumentController& document, std::string_view tabsElement, Value tabsInfo,
                      OnSelected onSelectedTab = {}, std::optional<int> initSelection = {});
    static Ref<HeroSelectionTabs> Bind(DocumentController& document, std::string_view tabsElement, Value tabsInfo,
                                       OnSelected onSelectedTab = {}, std::optional<int> initSelection = {});

    void selectTab(int index);
    int selected() const;

private:
    Ref<Watcher> _state;
    Connection _listener;
};

} // namespace veldrane
