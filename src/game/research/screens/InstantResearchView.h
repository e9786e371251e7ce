#pragma once

#include "game/research/InstantResearchManager.h"

namespace veldrane {

class ResearchCategory;

/// The view "instant_research", pushed with the `category` to plan.
namespace InstantResearchView {

void Register();
/// The next levels of the tree's research in an order that meets their needs within the tree: by passes over the
/// research by id, each taking one level where it can. At most the plan's most steps.
std::vector<InstantResearchManager::Step> BuildOrder(const ResearchCategory& category);

} // namespace InstantResearchView

} // namespace veldrane
