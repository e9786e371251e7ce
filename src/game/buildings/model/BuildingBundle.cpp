#include "game/buildings/model/BuildingBundle.h"

#include "base/Sort.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

namespace veldrane {

namespace {

/// Plays the grants through on the current city.
class GrantPreview {
public:
    void apply(const BuildingBundle::Grant& grant, std::size_t pass) {
        const Building* kind = Building::GetByUID(grant.grant_uid);
        if (!kind)
            return;
        const std::size_t standing = _standing[kind->uid()].size();
        const int newLevel = std::min(kind->getMaxLevel(), grant.level);
        if (pass == 1 && standing > 0)
            raiseAll(*kind, grant);
        else if (standing < pass && takePlot(*kind, newLevel))
            details.changed.push_back(Row(*kind, newLevel));
        else if (pass == 1)
            details.unbuilt.push_back(Row(*kind, newLevel));
    }

    BaseBundle::Details details;

private:
    static Value Row(const Building& kind, int level) {
        return {{"name_text", kind.localizedName()}, {"to_lv_text", localize("bundle_not_maxed", {{"level", level}})}};
    }

    void raiseAll(const Building& kind, const BuildingBundle::Grant& grant) {
        const bool adds = grant.operation == BuildingBundle::OPERATION_UPGRADE_ADDITIVE;
        for (const Ref<SyncedBuilding>& building : _standing[kind.uid()]) {
            const int level = building->getLevel();
            const int endLevel = std::max(level, std::min(kind.getMaxLevel(), grant.level + (adds ? level : 0)));
            (level < endLevel ? details.changed : details.unchanged).push_back(Row(kind, endLevel));
        }
    }

    bool takePlot(const Building& kind, int level) {
        std::vector<int>& plots = _freePlots[kind.location()];
        int& granted = _granted[kind.uid()];
        const int limit = kind.getLimit(level);
        if (plots.empty() || (limit > 0 && std::ssize(_standing[kind.uid()]) + granted >= limit))
            return false;
        plots.pop_back();
        ++granted;
        return true;
    }

    City::BuildingsByUid _standing = City::current()->getCurrentBuildings();
    BuildingSlot::SlotsByLocation _freePlots = BuildingSlot::GetEmptySlots(_standing);
    std::map<std::string, int> _granted;
};

} // namespace

std::array<std::vector<BuildingBundle::Grant>, BuildingBundle::kMaxLimit> BuildingBundle::levelsByGrantOrder() const {
    std::vector<Grant> grants;
    for (const Fields& entry : rows("levels"_k)) {
        grants.push_back({entry.text("grant_uid"_k), entry.integer("level"_k), entry.text("operation"_k),
                          entry.integer("build_count"_k), entry.number("priority"_k)});
    }
    sortBy(grants, [](const Grant& grant) { return grant.priority; });

    std::array<std::vector<Grant>, kMaxLimit> passes;
    for (const Grant& grant : grants) {
        for (int pass = 0; pass < std::min(grant.build_count, kMaxLimit); ++pass)
            passes[pass].push_back(grant);
    }
    return passes;
}

bool BuildingBundle::isUsable() const {
    return City::current()->getBuildQueueInUseCount() <= 0;
}

BaseBundle::Details BuildingBundle::getFormattedDetails(const SourceContext*) const {
    GrantPreview preview;
    const auto passes = levelsByGrantOrder();
    for (std::size_t pass = 1; pass <= passes.size(); ++pass) {
        for (const Grant& grant : passes[pass - 1])
            preview.apply(grant, pass);
    }
    return preview.details;
}

} // namespace veldrane
