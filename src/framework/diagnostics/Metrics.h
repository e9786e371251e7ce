#pragma once

#include "base/Value.h"

/// The game's metrics. Publishing writes the registered metadata into the caller's table.
namespace veldrane::Metrics {

/// Under the id "game_<name>_id".
void Publish(std::string_view name, Value data);
void PublishLegacy(std::string_view id, Value data);
/// Every later metric carries it.
void RegisterMetadata(std::string_view key, const Value& value);

} // namespace veldrane::Metrics
