#pragma once

#include "base/Markup.h"
#include "base/Ref.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}

class LazyView;

/// The rows of the watchtower page's incoming-march table, as this deployment draws them.
namespace BuildWatchtowerVariant {

Markup tower_march_table_cell_rml();
Markup tower_march_table_moreinfo_rml();
/// Nothing when this deployment has no row of the tower's level benefits.
std::optional<Markup> tower_march_table_lockinfo_rml();
inline constexpr bool show_lock_info = false;
/// Fills the benefits row's element with what the tower's previous and next levels give.
void showLockInformation(rml::Element& element);

} // namespace BuildWatchtowerVariant

/// The list of marches that a tower reports coming at the player's city: one row per alert and threatened tile, then
/// the optional row of the tower's benefits and the row of the "more information" button.
class TowerMarchTable final : public Object {
public:
    static constexpr std::string_view WATCH_TOWER = "Watchtower";

    /// Told the march key and the province, chunk and tile of the target of a tapped row.
    using MarchSelected = std::function<void(const std::string& marchKey, int province, int chunk, int tile)>;

    /// `moreInfo` answers a tap on the "more information" button.
    TowerMarchTable(std::vector<std::string> alertKeys, int towerLevel, Ref<rml::Element> container, std::string tower,
                    MarchSelected marchSelected, std::function<void()> moreInfo = {});

    /// Appends the rows of those alerts.
    void setData(const std::vector<std::string>& alertKeys);
    void clear();
    /// Lets go of the list; its time bars close with their document.
    void destroy();

    const Ref<LazyView>& view() const { return _towerView; }

private:
    void init() override;

    std::vector<std::string> _initialKeys;
    int _towerLevel = 0;
    Ref<rml::Element> _containerElement;
    std::string _tower;
    MarchSelected _marchSelected;
    std::function<void()> _moreInfo;
    Ref<LazyView> _towerView;
};

} // namespace veldrane
