#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "game/buildings/screens/BuildingListUtils.h"

namespace veldrane {

/// What can be built on the plot `slot_id` and, on a second tab, all that the city has; or, for the `location`
/// "Expansion", the kinds of building that may go up on the world map's `tile`.
class BuildListPage final : public DocumentController {
private:
    void onLoad() override;
    void showTab(bool plot) const;
    void fillPlot(int slot);
    void fillCity();
    void fillExpansions(const Value& tile);

    std::vector<BuildingListUtils::Data> _shownCity;
};

} // namespace veldrane
