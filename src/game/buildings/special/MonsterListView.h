#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

/// The bestiary's monsters: an egg for each that the city lacks. Its taps are `MonsterListEvents`.
class MonsterListView final : public View {
public:
    static constexpr std::string_view kName = "monster_list";

    static ViewDeclaration Elements();

    /// "monster" or "favorite".
    void setTab(std::string_view tabId) { _onlyFavorites = tabId == "favorite"; }
    void update();

private:
    bool _onlyFavorites = false;
};

} // namespace veldrane
