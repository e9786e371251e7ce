#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Puts the heap's growth down to the scene or page on top. Where tracking is off, only the leak check runs.
namespace veldrane::AppMemAllocStack {

inline constexpr std::string_view MEMORY_ALLOCATION_UPDATED = "MEMORY_ALLOCATION_UPDATED";

/// Bytes.
inline constexpr double SCRIPT_MEMORY_SIZE_WARNING = 200 * 1024 * 1024;
inline constexpr double SCRIPT_MEMORY_SIZE_CRITICAL = 300 * 1024 * 1024;
inline constexpr double MEMORY_ALLOCATED_SIZE_WARNING = 10 * 1024 * 1024;
inline constexpr double MEMORY_ALLOCATED_SIZE_CRITICAL = 30 * 1024 * 1024;

struct Entry {
    std::string name;
    /// Kilobytes allocated while it was on top, up to when it was last covered.
    double trackedMem = 0;
    /// The size of the heap when it last came to the top.
    double startMem = 0;
};

void Init();
void SetActiveScene(std::string_view scene);
void PushUI(std::string_view scene, std::string_view uiName);
void PopUI(std::string_view scene);
/// The scene, and then its pages.
const std::vector<Entry>& GetStack();

void SetMemInfoPosition(double leftPercentage, double topPercentage);
void SetMemInfoPositionToDefault();
std::vector<std::string> GetLeakedDocuments();

} // namespace veldrane::AppMemAllocStack
