#include "game/military/marches/rallies/RallyChecks.h"

#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEvents.h"
#include "game/world/provinces/Province.h"

namespace veldrane::MarchUtil {

bool ValidateProvinceStatus(int defender_tile_province_id, bool suppress_popup) {
    const Ref<City> city = City::current();
    if (city && city->province_id() == defender_tile_province_id)
        return true;
    if (!suppress_popup)
        Popup::LoadModal("msg_popup.rml",
                         {{"title", "popup_title_notice"}, {"description", "alliancewar_to_other_kingdom"}});
    return false;
}

bool ValidateJoinRally(const AllianceWar& war) {
    const Ref<Empire> empire = Empire::current();
    const int home = empire ? empire->home_province_id() : 0;
    const auto refuse = [](std::string_view description) {
        CommonPopups::Error({.title = "alliancewar_cannot_rally_title", .description = description});
        return false;
    };
    if (war.attacker_home_province_id() != home) {
        // Only a rally on a wonder is closed to members from another kingdom; one on a city there is open to them.
        const Ref<Province> defended = Province::getProvinceInfo(war.defender_province_id());
        if (war.isWonderWarType() && defended && defended->isRegularWonder())
            return refuse("alliancewar_cannot_rally_desc");
        return true;
    }
    // A player who came into the province during a province event with teleports waits for the event's end.
    const Ref<GameEvents> event = GameEvents::getFirstActiveEventByType(GameEvents::kEventTypeProvince);
    if (event && event->integer("is_teleport_event"_k) == 1 && empire) {
        const double arrived = empire->home_province_ts();
        if (arrived >= event->start_time() && arrived <= event->end_time())
            return refuse("alliancewar_cannot_rally_desc_beginner");
    }
    return true;
}

} // namespace veldrane::MarchUtil
