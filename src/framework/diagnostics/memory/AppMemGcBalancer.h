#pragma once

/// Paces the heap probe's cycles, so that they keep up without taking much of any one frame.
namespace veldrane::AppMemGcBalancer {

inline constexpr double GC_TIME_MODIFIER_MAX = 1;
inline constexpr double GC_TIME_MODIFIER_MIN = 0;
inline constexpr double GC_TIME_MODIFIER_ADJUST = 0.001;

/// Gives a little more time in each frame for which a cycle is unfinished.
void Init();
/// Aims at a number of frames for each cycle instead, for the rest of the run.
void TargetLatencyMode(int targetLatencyInFrames, int maxLatencyInFrames);

} // namespace veldrane::AppMemGcBalancer
