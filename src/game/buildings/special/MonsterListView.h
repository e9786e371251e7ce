#pragma once

#include "framework/ui/views/View.h"

#include "base/Ref.h"

namespace veldrane {

class CityMonsterToggle;
class MonsterToggle;

/// The bestiary's monsters: an egg for each that the city lacks. Its taps are `MonsterListEvents`.
class MonsterListView final : public View {
public:
    static constexpr std::string_view kName = "monster_list";

    static ViewDeclaration Elements();

    /// "monster" or "favorite".
    void setTab(std::string_view tabId) { _onlyFavorites = tabId == "favorite"; }
    void update();

private:
    void addRow(const MonsterToggle& kind, const Ref<CityMonsterToggle>& owned);

    bool _onlyFavorites = false;
};

} // namespace veldrane
