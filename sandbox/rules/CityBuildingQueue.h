#pragma once

#include "sandbox/game/Rules.h"

#include <string>
#include <string_view>

namespace veldrane::sandbox::CityBuildingQueue {

/// Whether each building of the player's city runs a job of its own.
bool isOn(const Call& call);

/// Names the job that now keeps the building at the slot busy, when its kind has a type of work (the wall has none).
/// Refuses the call with `refusal` when a job holds it already. Nothing while the gate is off.
void occupyAt(Call& call, int slot, const std::string& modelKey, const std::string& refusal);
/// The same for a building of the type: the one at the slot when it is free, else the first free one.
void occupyAny(Call& call, int slot, std::string_view type, const std::string& modelKey, const std::string& refusal);

/// The name of a training order's job, and of a research's.
std::string trainingKey(const std::string& orderKey);
std::string researchKey(int researchId);

} // namespace veldrane::sandbox::CityBuildingQueue
