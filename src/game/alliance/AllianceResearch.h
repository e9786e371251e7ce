#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"
#include "game/alliance/AllianceController.h"
#include "game/research/Research.h"

namespace veldrane {

/// An alliance's progress in one research, keyed by alliance id and research id.
class AllianceResearch final : public SyncedRecord<AllianceResearch> {
public:
    /// The record of the player's alliance, if there is one.
    static Ref<AllianceResearch> GetForAlliance(int researchId) {
        const AllianceController& alliance = AllianceController::GetInstance();
        return alliance.hasAlliance() ? Get(alliance.getAllianceId(), researchId) : nullptr;
    }
    static int GetLevel(std::string_view researchUid) {
        const Ref<AllianceResearch> record = Named(researchUid);
        return record ? record->completedLevel() : 0;
    }
    /// Of an item, a currency or a resource.
    static double GetItemDonationCount(std::string_view researchUid, std::string_view uid) {
        const Ref<AllianceResearch> record = Named(researchUid);
        return record ? record->row("donations"_k).number(uid) : 0;
    }

    int completedLevel() const { return integer("level"_k) - (number("ends"_k) > 0 ? 1 : 0); }
    double completion_time() const { return number("completion_time"_k); }
    double getPower() const {
        const Research* research = Research::Get(keyInteger(1));
        return research ? research->levelData(completedLevel()).number("power"_k) : 0;
    }

private:
    static Ref<AllianceResearch> Named(std::string_view researchUid) {
        const Research* research = Research::Get(researchUid);
        return research ? GetForAlliance(research->id()) : nullptr;
    }
};

namespace AllianceResearchUtils {

/// Whether the player has used up any of the donations allowed.
inline bool HasUsedLimit() {
    NOT_BUILT("AllianceResearchUtils::HasUsedLimit");
    return false;
}

/// What the alliance tab's badge counts for research.
inline double getBadgeCount() {
    NOT_BUILT("AllianceResearchUtils::getBadgeCount");
    return 0;
}

inline bool isResearchQueueFull() {
    NOT_BUILT("AllianceResearchUtils::isResearchQueueFull");
    return false;
}

inline Ref<AllianceResearch> getLeastTimeRemainingResearchInProgress() {
    NOT_BUILT("AllianceResearchUtils::getLeastTimeRemainingResearchInProgress");
    return nullptr;
}

} // namespace AllianceResearchUtils

} // namespace veldrane
