/*
 * Opens the quests screen through the navigation menu and describes it with a fixed title and
 * text, whatever uid is asked for.
 */
#include "game/quests/QuestsGotoDestination.h"

#include "game/hud/UINavMenu.h"

namespace veldrane {

void QuestsGotoDestination::go(std::string_view, const Value&, OnFinish) {
    UINavMenu::GetInstance().loadQuests();
}

std::optional<GotoDestination::Info> QuestsGotoDestination::destinationInfo(std::string_view) const {
    return Info{.title = std::string(PAGENAME), .desc = std::string(DESC)};
}

} // namespace veldrane
