#pragma once

#include <functional>
#include <vector>

namespace veldrane {

class DocumentController;
class HeroPortrait;

namespace HeroPortraitHelper {

/// The portraits that the player may choose, by `order`, largest first: the default ones and those the server lists
/// as unlocked. Nothing follows once the document has closed.
void ProcessUnlockedHeroPortraits(DocumentController& document,
                                  std::function<void(const std::vector<const HeroPortrait*>& portraits)> callback,
                                  std::function<void()> onError = {});

} // namespace HeroPortraitHelper

} // namespace veldrane
