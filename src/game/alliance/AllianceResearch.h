#pragma once

#include "framework/core/containers/Counts.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/city/buffs/TimedResetLimit.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class ActionCount;
class EmpireActionCount;
class Research;

/// An alliance's progress in one research, keyed by alliance id and research id. While an upgrade runs `level`
/// already counts the level being researched.
class AllianceResearch final : public SyncedRecord<AllianceResearch> {
public:
    /// The record of the player's alliance, if there is one.
    static Ref<AllianceResearch> GetForAlliance(int researchId);
    /// The level that the player's alliance has completed; 0 without one.
    static int GetLevel(std::string_view researchUidOrId);
    /// Of an item, a currency or a resource.
    static double GetItemDonationCount(std::string_view researchUidOrId, std::string_view uid);
    static int NumMastered();
    static bool _expectByKey(int researchId, const Value& expectation);

    int alliance_id() const { return keyInteger(0); }
    int research_id() const { return keyInteger(1); }
    int level() const { return integer("level"_k); }
    double starts() const { return number("starts"_k); }
    std::optional<double> ends() const { return optionalNumber("ends"_k); }
    double start_time() const { return number("start_time"_k); }
    double completion_time() const { return number("completion_time"_k); }
    /// The alliance's leaders have marked it as the research that members should give to first.
    bool marked_important() const { return flag("marked_important"_k); }
    const Research* research() const;

    bool isResearching() const;
    bool isActive() const;
    int getMaxUnlockedLevel() const { return level() - (ends() ? 1 : 0); }
    /// The speed-up tiers of the level after the highest one unlocked, and the first of them.
    std::vector<std::string> getItemSpeedupTiers() const;
    std::optional<std::string> getMaxSpeedupTier() const;
    /// Only the player's own alliance adds to the player's power.
    double getPower() const;
    std::string getCategory() const;
    bool isDungeonMastery() const { return false; }
    void makeCompletionToast() const;

protected:
    bool _update(const Delta& what) override;
    void _delete() override;
};

/// How many donations a member may make to the alliance's research before the limit comes back. A member's rank names
/// one, and so may a research category.
class AllianceResearchLimit final : public StaticRecord<AllianceResearchLimit, TimedResetLimit> {};

/// The research categories that have a donation limit of their own.
namespace AllianceResearchCategoryLimit {

/// The uid of the category's limit; nothing when it has none.
std::optional<std::string> GetLimitByCategory(std::string_view category);

} // namespace AllianceResearchCategoryLimit

/// A donation that members pay with currency. Each donation counted in the period makes the next one dearer.
class AllianceResearchFavorDonation final : public StaticRecord<AllianceResearchFavorDonation> {
public:
    /// The action that counts these donations, and the player's counter of it, which is empty before the first.
    struct Actions {
        const ActionCount* action_count = nullptr;
        Ref<EmpireActionCount> empire_action_count;
    };

    /// What the next donation costs the current city; nothing while it cannot be made.
    std::optional<CountMap> getCostsForCity() const;
    bool meetsRequirements() const;
    std::optional<Actions> getActions() const;
};

/// The rules of the alliance's research: its queue, what members may donate, and their limits.
namespace AllianceResearchUtils {

inline constexpr int kResearchMax = 1;
inline constexpr std::string_view kResearchQueueBonusName = "alliance_research_queue";

bool isResearchAllianceResearch(int researchId);
/// "resource" and "pi", in any case.
bool isDonatable(std::string_view kind);
int getResearchQueueMax();
bool isResearchQueueFull();
std::vector<Ref<AllianceResearch>> getAllResearchesInProgress();
Ref<AllianceResearch> getResearchInProgressByUID(std::string_view researchUid);
Ref<AllianceResearch> getLeastTimeRemainingResearchInProgress();
void setDonationInProgress(bool inProgress);
bool hasDonationInProgress();
/// The share of a level's costs that one donation covers.
double getDonationPercentage(const Fields& levelRow);
/// The limit of a research's category, or else of the player's rank.
const AllianceResearchLimit* getAllianceResearchLimit(const Research* research = nullptr);
/// Whether the player has used any of the rank's donations.
bool HasUsedLimit();
/// What a donation of that kind ("resource" or "pi") is made of; null for anything else.
const StaticData* getDonatableDefinition(std::string_view uid, std::string_view kind);
/// How much of it the player has; nothing without a definition.
std::optional<double> getDonatableOwnedAmount(const StaticData* definition, std::string_view kind);
/// Fills the document's panel of the day's donations: how many of the limit are used, and until when.
void setUpDonationInfo(UIDocument* document, const Research* research);
double GetBadgeCount();
inline double getBadgeCount() {
    return GetBadgeCount();
}

} // namespace AllianceResearchUtils

} // namespace veldrane
