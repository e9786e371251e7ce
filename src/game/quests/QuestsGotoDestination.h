#pragma once

#include "game/app/GotoManager.h"

namespace veldrane {

/// Opens the quests screen, from anywhere.
class QuestsGotoDestination final : public GotoDestination {
public:
    static constexpr std::string_view LISTENERS[] = {"QuestsGotoDestination"};
    static constexpr std::string_view PAGENAME = "quests_page_short_name";
    static constexpr std::string_view DESC = "quests_page_generic_desc";

    /// Leaves the finish callback uncalled.
    void go(std::string_view uid, const Value& params, OnFinish onFinish) override;
    bool canAccess(std::string_view) const override { return true; }
    std::optional<Info> destinationInfo(std::string_view uid) const override;
};

/// The quest bar's setting of this deployment.
namespace QuestBarVariant {
inline constexpr bool use_chapter_progress_quest_bar_text = false;
}

} // namespace veldrane
