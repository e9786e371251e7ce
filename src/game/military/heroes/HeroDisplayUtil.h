#pragma once

#include "framework/data/Fields.h"

#include <optional>
#include <string>

namespace veldrane {

class CustomHeroDefinition;

/// The art of a hero kind at a level. A row that is not there does not exist().
namespace HeroDisplayUtil {

Fields GetHeroAssetDataByCustomDef(const CustomHeroDefinition* definition, int level);
Fields GetHeroAssetDataByUID(std::string_view definitionUid, int level);
Fields GetHeroAssetData(int heroId, int level);
Fields GetHeroAssetDataFromImageIndex(int portraitId, int level);
/// The kind whose portrait that is: nothing when no kind uses it; `portraitExists` says whether the portrait does.
std::optional<int> GetDefinitionIDFromImageIndex(int portraitId, bool* portraitExists = nullptr);
std::optional<std::string> GetWorldAsset(int heroId, int level);
/// At the owned hero's level, or level 1.
std::optional<std::string> GetCityAsset(int heroId);
std::optional<std::string> GetProfileImage(int heroId, int level);
std::optional<std::string> GetProfileImageByUID(std::string_view definitionUid, int level);

} // namespace HeroDisplayUtil

} // namespace veldrane
