#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

namespace veldrane {

class Watcher;

/// Reports which sales the player saw in a store and what the player searched for, by following the store's state:
/// the sales data's `list` and the search's `search_mode`, `search_text`, `sales_list` and `search_uid`. One lives as
/// long as one store screen.
class SalesEventHandler final : public Object {
public:
    SalesEventHandler(Ref<Watcher> salesModelState, Ref<Watcher> searchState);

    /// The sale at that position, from 1, of the list on screen came into view.
    void onSaleVisible(int position);
    /// Sends what was seen and stops following.
    void shutdown();

private:
    void init() override;
    void pointAtScreen();
    bool searching() const;
    void onSearchMode();
    void onSearchText(const Value& now, const Value& before);
    void onList();
    void onResults();

    Ref<Watcher> sales_model_state;
    Ref<Watcher> search_state;
    Connections _listeners;
};

} // namespace veldrane
