#include "sandbox/rules/AllRules.h"

namespace veldrane::sandbox {
namespace {

constexpr int kStartingFavor = 1000;

void createUser(Call& call) {
    const int id = call.player.id();
    call.player.set("user", std::to_string(id),
                    {{"install_ts", call.now}, {"favor", kStartingFavor}, {"lang_code", "en"}});
}

Value sendClasses(Call& call) {
    for (const Value& classKey : call.json("classes").items())
        call.player.sendClass(classKey.text());
    return {};
}

} // namespace

void addAccountRules(Rules& rules) {
    rules.onNewPlayer.push_back(createUser);
    rules.actions["sync/get"] = sendClasses;
}

} // namespace veldrane::sandbox
