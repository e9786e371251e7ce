#pragma once

#include "framework/core/Promise.h"
#include "framework/data/SyncedData.h"

#include <optional>

namespace veldrane {

/// A group of alliances. Its key is the group id; `Current` is the group of the player's alliance.
class AllianceGroup final : public SyncedRecord<AllianceGroup> {
public:
    static constexpr int MAX_MEMBERS = 2;
    static constexpr std::string_view BASE_RML = "alliance.rml";

    /// The player's group, or empty.
    static Ref<AllianceGroup> Current();
    /// The id of the player's current group; absent outside a group.
    static std::optional<int> currentGroupId();
    /// Forgets the player's group, as if the server had deleted it.
    static void ClearCurrent();

    int group_id() const { return integer("group_id"_k, keyInteger(0)); }
    std::string name() const { return text("name"_k); }
    std::string tag() const { return text("tag"_k); }
};

/// The server's controller of alliance groups.
namespace AllianceGroupController {

inline constexpr std::string_view CONTROLLER = "alliancegroup";

/// Looks the group up and makes it the player's, behind the loading screen. Rejected, with the screen taken down, when
/// the lookup fails.
Promise<> LookupAndSetCurrent(int groupId);

} // namespace AllianceGroupController

} // namespace veldrane
