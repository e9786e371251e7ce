/*
 * Looks up bundles of any kind and picks the popup that follows the use of one.
 */
#include "game/items/BaseBundle.h"

#include "framework/ui/widgets/Popup.h"

namespace veldrane {

const BaseBundle* BaseBundle::GetByUID(std::string_view uid) {
    const StaticData* row = FetchByUID(uid);
    return row ? row->as<BaseBundle>() : nullptr;
}

std::function<void()> BaseBundle::GetItemUsedCallback(const Fields& level_data) {
    if (!level_data.exists())
        return [] { Popup::Load("bundle_item_popup.rml"); };
    // The uid is read now rather than when the callback runs, which may be after a server reply.
    return [uid = level_data.text("linear_research_uid"_k)] {
        Popup::LoadModal("explorer_dungeon_store_details.rml",
                         {{"linear_research_uid", uid}, {"show_only_current_level", true}});
    };
}

} // namespace veldrane
