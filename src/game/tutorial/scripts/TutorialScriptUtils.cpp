/*
 * Hands a scripted tutorial battle to the BattleStarter held in the runtime's Battles entry; with
 * an empty starter it logs a warning and answers false at once, so the tutorial sequence does not
 * wait.
 */
#include "game/tutorial/scripts/TutorialScriptUtils.h"

#include "base/Log.h"
#include "base/Runtime.h"

namespace veldrane::TutorialScriptUtils {
namespace {

struct Battles final {
    BattleStarter starter;
};

} // namespace

TutorialScript::OperationResult PlayTutorialGame(TutorialScript& script, const std::string& uid) {
    const BattleStarter& starter = Runtime::get<Battles>().starter;
    if (!starter) {
        log::warning("TUTORIAL: nothing stages the tutorial battle %s; the sequence goes on", uid);
        return {false, {Value(false)}};
    }
    return starter(script, uid);
}

} // namespace veldrane::TutorialScriptUtils
