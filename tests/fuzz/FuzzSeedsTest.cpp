#include "KeptFixture.h"
#include "base/Runtime.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Each fuzz target's entry points, as the test build names them; a target without seeds has no `Initialize`.
#define VELDRANE_FUZZ_TARGET(name)                                                                                     \
    extern "C" int name##_TestOneInput(const std::uint8_t* data, std::size_t size);                                    \
    extern "C" __attribute__((weak)) int name##_Initialize(int* argc, char*** argv);
#include "FuzzTargets.inc"
#undef VELDRANE_FUZZ_TARGET

namespace veldrane {
namespace {

struct FuzzTarget {
    const char* name;
    int (*testOneInput)(const std::uint8_t*, std::size_t);
    int (*initialize)(int*, char***);
};

#define VELDRANE_FUZZ_TARGET(name) FuzzTarget{#name, name##_TestOneInput, name##_Initialize},
const FuzzTarget kTargets[] = {
#include "FuzzTargets.inc"
};
#undef VELDRANE_FUZZ_TARGET

/// The seeds that the target writes into an empty corpus when libFuzzer starts it, in the order it wrote them.
std::vector<std::string> seedsOf(const FuzzTarget& target) {
    if (!target.initialize)
        return {};
    const TemporaryDirectory corpus;
    std::string program = "fuzz";
    std::string folder = corpus.path();
    std::vector<char*> arguments{program.data(), folder.data(), nullptr};
    int count = 2;
    char** values = arguments.data();
    target.initialize(&count, &values);
    std::vector<std::string> names = platform::files::list(corpus.path());
    std::ranges::sort(names, [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::string> seeds;
    for (const std::string& name : names)
        seeds.push_back(platform::files::read(corpus.path() + "/" + name).value_or(""));
    return seeds;
}

/// Every fuzz target takes each of its own seeds, and an empty input, without tripping its checks or the sanitizers:
/// a check that the seeds fail stops the fuzzer at once, and the target then fuzzes nothing. A target that aborts ends
/// this process, after the line that names it and the seed.
TEST(FuzzSeeds, EveryTargetTakesItsOwnSeeds) {
    int seeded = 0;
    for (const FuzzTarget& target : kTargets) {
        std::vector<std::string> inputs = seedsOf(target);
        seeded += inputs.empty() ? 0 : 1;
        inputs.emplace_back();
        const platform::Process process = platform::Process::Current();
        Runtime* kept = nullptr;
        for (std::size_t index = 0; index < inputs.size(); ++index) {
            Runtime::SwapCurrent(kept);
            std::fprintf(stderr, "%s, input %zu of %zu\n", target.name, index + 1, inputs.size());
            const std::string& input = inputs[index];
            EXPECT_EQ(target.testOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0)
                << target.name << ", input " << index + 1;
            // A target may keep a Runtime for all its inputs, as in a process of its own; it waits aside meanwhile.
            kept = Runtime::SwapCurrent(nullptr);
        }
        // A fixture that the target kept for all its inputs ends with them, as it would with a process of its own.
        Runtime::SwapCurrent(kept);
        fuzzing::endKeptFixtures();
        Runtime::SwapCurrent(nullptr);
        platform::Process::Current() = process;
    }
    EXPECT_GT(seeded, 0) << "no target wrote seeds";
}

} // namespace
} // namespace veldrane
