#pragma once

#include "base/Runtime.h"
#include "game/app/GotoManager.h"

namespace veldrane {

class SyncedBuilding;

/// A deployment's say in go-tos. This one has none.
class BuildingGotoDestinationVariant : public Singleton<BuildingGotoDestinationVariant> {
public:
    virtual ~BuildingGotoDestinationVariant() = default;

    /// What to try when no building suits the action. Attempts count from 1.
    virtual std::optional<std::string> GetFallbackAction(std::string_view /*action*/, int /*attempt*/) const {
        return std::nullopt;
    }
    /// Whether the action always searches for a building that suits it.
    virtual bool IsRestrictiveAction(std::string_view /*action*/) const { return false; }
    virtual void ProcessParamsForAction(std::string_view /*action*/, Value& /*params*/) const {}
};

/// Leads to a kind of building or, by its generic uid, to whichever suits the `action`. The other parameters are
/// `tutorial_tag` and `building`. An empty action, tag or uid stands for none.
class BuildingGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view kGenericUid = "BuildingGotoDestination";
    static constexpr std::string_view LISTENERS[] = {"Building", kGenericUid};
    static constexpr std::string_view PAGENAME = "building_page_short_name";
    static constexpr std::string_view DESC = "building_page_generic_desc";

    struct BuildingInfo {
        std::string uid;
        std::optional<int> slot_id;
        std::string goto_action;
    };

    /// Searches, falls back, and tells the player when there is nothing to go to.
    static BuildingInfo GetValidInfo(std::string_view action, std::string_view tutorialTag, std::string_view uid);
    static BuildingInfo FindBuilding(std::string_view action, std::string_view tutorialTag, std::string_view targetUid);
    static bool ValidateTutorialTag(std::string_view tutorialTag, std::string_view uid);
    static bool CanUpgradeBuilding(const Ref<SyncedBuilding>& building);
    static bool IsBuildingConstructing(const SyncedBuilding& building);

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view uid) const override;
    std::optional<Info> destinationInfo(std::string_view uid) const override;
};

} // namespace veldrane
