/*
 * Builds a flat table of memory figures, with percentages scaled by share(). takeMemoryPicture
 * prefers the probe's tagged figures, which are split by category; without them it has only the
 * process total and the script heap, and counts the remainder as os.
 */
#include "framework/diagnostics/memory/MemoryPicture.h"

#include "platform/device/Device.h"
#include "platform/diagnostics/HeapProbe.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

using namespace platform;

namespace {

constexpr double kLeastExtent = 650;
constexpr double kWarningLevel = 600;

// The name is the prefix of the keys: the row "lua" reads the script member and gives luaMem,
// luaMemPct, luaUiMem and luaUiPct.
struct Category {
    const char* name;
    double MemoryByCategory::* size;
    bool hasUIShare;
};

constexpr Category kCategories[] = {
    {"staticData", &MemoryByCategory::staticData, false},
    {"audio", &MemoryByCategory::audio, true},
    {"lua", &MemoryByCategory::script, true},
    {"graphics", &MemoryByCategory::graphics, true},
    {"engine", &MemoryByCategory::engine, true},
    {"assets", &MemoryByCategory::assets, true},
    {"os", &MemoryByCategory::os, false},
};

// The scale is never shorter than 650 MB, which also keeps the divisor above zero: 65 MB is 10% in
// a process of 400 MB, but 5% in one of 1300 MB.
double share(double size, double total) {
    return size * 100 / std::max(total, kLeastExtent);
}

Value taggedPicture(const TaggedMemory& memory) {
    const double total = memory.process.total();
    Value picture = {{"totalMem", total},
                     {"uiMem", memory.ui.total()},
                     {"peakUiMem", memory.ui.os},
                     {"warningPct", share(kWarningLevel, total)}};
    for (const Category& category : kCategories) {
        const std::string name = category.name;
        picture.set(name + "Mem", memory.process.*category.size);
        picture.set(name + "MemPct", share(memory.process.*category.size, total));
        if (category.hasUIShare) {
            picture.set(name + "UiMem", memory.ui.*category.size);
            picture.set(name + "UiPct", share(memory.ui.*category.size, total));
        }
    }
    return picture;
}

Value plainPicture() {
    const double total = std::round(static_cast<double>(Device::GetInstance().getUsedMemory()) / (1024 * 1024));
    const double heap = std::round(HeapProbe::GetInstance().getAllocatedKilobytes() / 1024);
    // With 400 MB in use and a heap of 65 MB, lua gets 10% and os gets the other 335 MB, about
    // 51.5%.
    Value picture = {{"totalMem", total},
                     {"luaMemPct", share(heap, total)},
                     {"osMemPct", share(total - heap, total)},
                     {"warningPct", share(kWarningLevel, total)}};
    // These cannot be told apart without tags, so 0 means unknown here, not unused.
    for (const std::string_view unknown : {"graphicsMemPct", "engineMemPct", "assetsMemPct", "uiMem", "luaUiPct",
                                           "graphicsUiPct", "engineUiPct", "assetsUiPct", "osUiPct"})
        picture.set(unknown, 0);
    return picture;
}

} // namespace

Value takeMemoryPicture() {
    const std::optional<TaggedMemory> tagged = HeapProbe::GetInstance().getTaggedMemory();
    return tagged ? taggedPicture(*tagged) : plainPicture();
}

} // namespace veldrane
