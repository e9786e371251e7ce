/*
 * Answers pings, client event reports and support tickets with fixed or freshly made replies,
 * reading nothing from the request and storing nothing.
 */
#include "platform/device/Digest.h"
#include "sandbox/rules/AllRules.h"

namespace veldrane::sandbox {
namespace {

Value acknowledge(const Value&) {
    return {};
}

Value submitTicket(const Value&) {
    // The ticket's text is dropped; its id is just a new UUID's first eight characters.
    return {{"result", true}, {"ticket_id", platform::makeUuid().substr(0, 8)}};
}

} // namespace

void addServiceRules(Rules& rules) {
    rules.openActions["ping/time"] = acknowledge;
    rules.openActions["ping/pinger"] = acknowledge;
    // As std::string, each name can be joined to the prefix with +, which two C strings cannot.
    for (const std::string event : {"send_event", "click_item", "click_city_timer_bar_event", "click_quest_bar_event",
                                    "send_alliance_popup_event", "send_download_popup_event"})
        rules.openActions["biclient/" + event] = acknowledge;
    rules.openActions["desk/submit_ticket_noauth"] = submitTicket;
}

} // namespace veldrane::sandbox
