/*
 * Decides whether the player may do an action from its sheet row, alliance rank first, then group
 * rank; no row means refusal.
 */
#include "game/alliance/groups/GroupFramework.h"

#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/groups/AllianceGroupModels.h"

namespace veldrane::AclBase {

bool HasPermission(std::string_view uid) {
    const StaticClass* sheet = StaticData::FindClass(kSheet);
    const StaticData* row = sheet ? sheet->GetByUID(uid) : nullptr;
    if (!row || AllianceController::GetInstance().getMemberRank() < row->integer("min_alliance_rank"_k))
        return false;
    const int groupRank = row->integer("min_group_rank"_k);
    if (!AllianceGroup::Current())
        return groupRank == 0;
    // An action with group rank 0 is refused inside a group, whatever the player's rank there.
    return groupRank > 0 && AllianceGroupMemberRank::PlayerRank() >= groupRank;
}

} // namespace veldrane::AclBase
