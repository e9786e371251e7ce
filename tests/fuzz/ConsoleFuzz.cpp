#include "FuzzSeeds.h"
#include "base/Runtime.h"
#include "framework/engine/ZRConfig.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "platform/devtools/DebugCommandMatcher.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using namespace veldrane;

// Each input is a line typed into the developer console. It is tested against the forms of all the game's developer
// commands, as the console does before it runs one; nothing is run.
//
// Whatever the line holds, it may fit no command, but nothing may crash, exhaust the stack, leak or misuse memory, and
// a line that fits must fit the same command with the same arguments when it is tested again.

namespace {

constexpr std::string_view kSeeds[] = {
    "/resources",
    "/set_hero_level 30 2",
    "/capture_hero 12,Bram",
    "/theme dark",
    "/td 5",
    "/eval City.current():getLevel()",
    "/add_vip_points -20 vip_tier.1",
    "/param_test a%.b 12 ABC def",
    "/newempire  Ash of the North",
    "/team_score 1,2,3",
};

/// The game's commands, registered once for the whole run: the forms are all that the matcher reads.
struct Commands {
    Commands() {
        ZRConfig::set("debug_commands"_k, true);
        DebugCommandHelper::add_debug_commands();
    }
    Runtime runtime;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto commands = std::make_unique<Commands>();
    const std::string line(reinterpret_cast<const char*>(data), size);
    platform::DebugCommandMatcher& matcher = platform::DebugCommandMatcher::GetInstance();
    const auto first = matcher.match(line);
    const auto again = matcher.match(line);
    if (first.has_value() != again.has_value() ||
        (first && (first->name != again->name || first->captures != again->captures)))
        std::abort();
    return 0;
}
