#include "sandbox/rules/AllRules.h"

namespace veldrane::sandbox {
namespace {

/// The answer to the terms of use, with the player's word on the age.
Value acceptTermsOfUse(Call& call) {
    call.player.set("user", std::to_string(call.player.id()),
                    {{"tou_response_ts", call.now}, {"is_over_age", call.integer("is_over_age") > 0 ? 1 : 0}});
    return {};
}

} // namespace

void addConsentRules(Rules& rules) {
    rules.actions["user/accept_tou"] = acceptTermsOfUse;
}

} // namespace veldrane::sandbox
