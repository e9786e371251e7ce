#pragma once

#include "base/Ref.h"

#include <functional>
#include <optional>
#include <string>

namespace veldrane {

class Watcher;

/// The gold store's search in one watched record: `search_mode` and `search_text`, which the screen writes, and
/// `sales_list` (entries of `sale` and `ui_index`), `search_hint` and `search_uid`, which the state answers. A search
/// runs 0.2 seconds after the text last changed.
namespace SalesSearchUIState {

inline constexpr double kSearchDelay = 0.2;

struct State {
    Ref<Watcher> record;
    std::function<void()> shutdown;
    std::function<void()> refresh;
};

/// With an item uid, the search starts from that item.
State create_state(const std::optional<std::string>& uid = std::nullopt);

} // namespace SalesSearchUIState
} // namespace veldrane
