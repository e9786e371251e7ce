#pragma once

#include "framework/data/Watcher.h"
#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class Unit;
class UnitSliderView;

/// The salvage panel of one wall page, where the player picks damaged traps to repair.
///
/// The page publishes `setHealBtnsRML`, `setDefenseProgressRML`, `see_salvaging_info`, `onGotoSale` and
/// `onGotoResearch`.
class BuildWallUpgradeVariant {
public:
    explicit BuildWallUpgradeVariant(DocumentController& page) : _page(page) {}

    void initVariant();
    /// Makes a row for each salvageable trap.
    void updateSalvagingTable();
    void updateTrapQueue() const;
    void unload() const;
    void setWallTopRML(std::string_view titleKey) const;
    /// Without the salvage bonus this also hides the sliders.
    Markup setWallBottomRml() const;
    void OnTrainTimebarEnabled() const;

    /// As many of those asked for as can be healed and as the wall can take. Fewer than are queued is always allowed.
    double cap_queued_increase_count(int unitId, double requested) const;
    void post_slider_bar_changed_callback(int unitId, double count);
    double totalCount() const { return _totalCount->get("count"_k).number(); }

    std::vector<const Unit*> salvageable_traps;
    /// By unit id.
    std::map<int, double> queued_traps;

private:
    void checkSalvageBonus();

    DocumentController& _page;
    Ref<UnitSliderView> _panel;
    bool _hasSalvageBonus = false;
    Ref<Watcher> _totalCosts = make<Watcher>();
    Ref<Watcher> _totalCount = make<Watcher>(Value{{"count", 0}});
};

} // namespace veldrane
