#pragma once

#include "base/Errors.h"
#include "framework/ui/widgets/Popup.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane::fuzzing {

/// How each kept fixture ends, in the order they were made.
inline std::vector<std::function<void()>>& keptFixtureEnds() {
    static std::vector<std::function<void()>> ends;
    return ends;
}

/// Ends the kept fixtures, the newest first, while the `Runtime` of the last input is current. For a process that runs
/// one target after another.
inline void endKeptFixtures() {
    std::vector<std::function<void()>>& ends = keptFixtureEnds();
    while (!ends.empty()) {
        const std::function<void()> end = std::move(ends.back());
        ends.pop_back();
        end();
    }
}

/// Where a target's kept fixture lives. Nothing ends it at the exit: statics that the client made during an input go
/// before one made earlier, and its destructor would still use them. It stays reachable from here, and so no leak.
template <class Fixture> Fixture*& keptSlot() {
    static Fixture* fixture = nullptr;
    return fixture;
}

/// The fixture that takes every input of a target, made with the first. Starting a client with the game's features,
/// the sample sheets and the texts costs many times what an input does, so a target keeps one for as long as libFuzzer
/// runs it, and puts back, before or after each input, what an input can change, so that an input does the same however
/// many came before it. Its `Runtime` stays current in between.
///
/// It ends with `endKeptFixtures` or `discardKept`; its destructor makes its client's `Runtime` current again before
/// anything of it goes.
template <class Fixture> Fixture& kept() {
    Fixture*& fixture = keptSlot<Fixture>();
    if (!fixture) {
        fixture = new Fixture();
        keptFixtureEnds().emplace_back([] { delete std::exchange(keptSlot<Fixture>(), nullptr); });
    }
    return *fixture;
}

/// Ends the kept fixture now, after an input that left in it what its reset does not put back; the next input gets a
/// new one. The end listed for it ends whichever fixture the target keeps by then.
template <class Fixture> void discardKept() {
    delete std::exchange(keptSlot<Fixture>(), nullptr);
}

/// Puts `flag` on the command line ahead of the others, unless an option of its name is there already.
inline void defaultOption(int* argc, char*** argv, std::string_view flag) {
    const std::string_view name = flag.substr(0, flag.find('=') + 1);
    for (int index = 1; index < *argc; ++index) {
        if (std::string_view((*argv)[index]).starts_with(name))
            return;
    }
    // The new command line lives as long as the process; a deque keeps each flag where it was put.
    static std::deque<std::string> flags;
    static std::vector<char*> arguments;
    std::vector<char*> line(*argv, *argv + *argc);
    line.insert(line.begin() + 1, flags.emplace_back(flag).data());
    line.push_back(nullptr);
    arguments = std::move(line);
    *argc += 1;
    *argv = arguments.data();
}

/// For a target with a kept fixture: leaks are looked for once, when the process ends, rather than after each input,
/// unless the command line says otherwise. A kept client grows its caches over the first inputs, and each input that
/// ends with more of the heap in use than it began with would otherwise be run again and the whole heap scanned. At the
/// end the fixture is still reachable from its slot, so what is reported is memory that nothing holds any more.
inline void checkLeaksAtExit(int* argc, char*** argv) {
    defaultOption(argc, argv, "-detect_leaks=0");
}

/// For a target whose input runs a whole client: inputs are chosen for mutation by the plain schedule, unless the
/// command line says otherwise. Such an input reaches tens of thousands of features, and the schedule that favours
/// inputs with rare features then keeps their counts at a cost near that of the input itself. Every input is still
/// run whole under the sanitizers; only which one is mutated next is picked otherwise.
inline void choosePlainly(int* argc, char*** argv) {
    defaultOption(argc, argv, "-entropic=0");
}

/// Ends what the last input left under way: its open requests fail as a lost connection fails them, and the client
/// hears of it in a frame that takes no time; so does the catch-up call that such a failure sends, which would
/// otherwise wait for ever and hold its request; its popups close, to go at the end of the next frame; and the requests
/// and the lines of the log are forgotten.
inline void settleLeftovers(TestClient& client) {
    for (int round = 0; round < 4; ++round) {
        const std::vector<ScriptedRequest*> open = client.server().open();
        if (open.empty())
            break;
        for (ScriptedRequest* request : open)
            request->drop();
        client.advance(0);
    }
    protect([] { Popup::CloseAll(); });
    client.server().clear();
    client.forgetLog();
}

} // namespace veldrane::fuzzing
