#pragma once

#include "framework/data/StaticData.h"

#include <cstdint>
#include <map>

namespace veldrane {

/// One rank of alliance members, from the sheet of the same name: the rank's number and a "Y" for each permission
/// that it grants. A rank at or above the lowest that grants a permission holds it.
class AllianceRank final : public StaticRecord<AllianceRank> {
public:
    static constexpr std::uint32_t ALLIANCERANK_INVITE = 0x00000001;
    static constexpr std::uint32_t ALLIANCERANK_MANAGE_INVITES = 0x00000002;
    static constexpr std::uint32_t ALLIANCERANK_PROMOTE = 0x00000004;
    static constexpr std::uint32_t ALLIANCERANK_DEMOTE = 0x00000008;
    static constexpr std::uint32_t ALLIANCERANK_KICK = 0x00000010;
    static constexpr std::uint32_t ALLIANCERANK_MANAGE_BLOCK = 0x00000020;
    static constexpr std::uint32_t ALLIANCERANK_EDIT_DESCRIPTION = 0x00000040;
    static constexpr std::uint32_t ALLIANCERANK_EDIT_NAME_TAG = 0x00000080;
    static constexpr std::uint32_t ALLIANCERANK_EDIT_EMBLEM = 0x00000100;
    static constexpr std::uint32_t ALLIANCERANK_EDIT_HEADLINE = 0x00000200;
    static constexpr std::uint32_t ALLIANCERANK_ALLIANCE_STORE = 0x00000400;
    static constexpr std::uint32_t ALLIANCERANK_RECEIVE_GIFTS = 0x00000800;
    static constexpr std::uint32_t ALLIANCERANK_TRANSFER = 0x00002000;
    static constexpr std::uint32_t ALLIANCERANK_DISBAND = 0x00004000;
    static constexpr std::uint32_t ALLIANCERANK_OPEN_RECRUITMENT = 0x00008000;
    static constexpr std::uint32_t ALLIANCERANK_PRIMARY_LANGUAGE = 0x00010000;
    static constexpr std::uint32_t ALLIANCERANK_INITIATE_RESEARCH = 0x00040000;
    static constexpr std::uint32_t ALLIANCERANK_HEAL_TRAP = 0x02000000;
    static constexpr std::uint32_t ALLIANCERANK_MANAGE_CHATBOT = 0x04000000;
    static constexpr std::uint32_t ALLIANCERANK_TERRITORY_BUILD = 0x08000000;

    struct Permission {
        std::uint32_t bit;
        std::string_view column;
        /// The province feature without which the permission's feature does not exist; empty for none.
        std::string_view feature;
    };
    static constexpr Permission kPermissions[] = {
        {ALLIANCERANK_INVITE, "invite", {}},
        {ALLIANCERANK_MANAGE_INVITES, "manage_invites", {}},
        {ALLIANCERANK_PROMOTE, "promote", {}},
        {ALLIANCERANK_DEMOTE, "demote", {}},
        {ALLIANCERANK_KICK, "kick", {}},
        {ALLIANCERANK_MANAGE_BLOCK, "manage_block", {}},
        {ALLIANCERANK_EDIT_DESCRIPTION, "edit_description", {}},
        {ALLIANCERANK_EDIT_NAME_TAG, "edit_name_tag", {}},
        {ALLIANCERANK_EDIT_EMBLEM, "edit_emblem", {}},
        {ALLIANCERANK_EDIT_HEADLINE, "edit_headline", {}},
        {ALLIANCERANK_ALLIANCE_STORE, "alliance_store", {}},
        {ALLIANCERANK_RECEIVE_GIFTS, "receive_gifts", {}},
        {ALLIANCERANK_TRANSFER, "transfer", {}},
        {ALLIANCERANK_DISBAND, "disband", {}},
        {ALLIANCERANK_OPEN_RECRUITMENT, "open_recruitment", {}},
        {ALLIANCERANK_PRIMARY_LANGUAGE, "primary_language", {}},
        {ALLIANCERANK_INITIATE_RESEARCH, "initiate_research", {}},
        {ALLIANCERANK_HEAL_TRAP, "heal_trap", {}},
        {ALLIANCERANK_MANAGE_CHATBOT, "manage_chatbot", "AllianceChatbotFeature"},
        {ALLIANCERANK_TERRITORY_BUILD, "territory_build", "AllianceTerritoryFeature"},
    };

    int rank() const { return integer("rank"_k); }
    std::string alliance_research_limit_uid() const { return text("alliance_research_limit_uid"_k); }

    /// Rebuilds the masks and the required ranks from the sheet.
    static void Load();
    /// The number of ranks, which is the leader's.
    static int getMaxRank();
    /// The lowest rank that has the permission; the leader's when none has.
    static int getRequiredRank(std::uint32_t permission);
    /// Whether the feature behind the permission exists in the player's province.
    static bool isPermissionEnabled(std::uint32_t permission);
    static bool hasPermission(std::uint32_t permission);
    /// By rank number; what the rank's own row grants.
    static const std::map<int, std::uint32_t>& permissions_mapping();
    static const std::map<std::uint32_t, int>& rank_required();

    RequirementAnswer meetsRequirement(double requirement) const override;
};

} // namespace veldrane
