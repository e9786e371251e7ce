#pragma once

#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A title that a wonder gives.
class WonderBuff final : public StaticRecord<WonderBuff> {
public:
    static constexpr std::string_view kCategoryNormal = "normal";
    static constexpr std::string_view kCategoryNormalProtected = "normal_protected";
    static constexpr std::string_view kCategoryOutlander = "outlander";
    static constexpr std::string_view kCategoryOutlanderProtected = "outlander_protected";
    static constexpr std::string_view kCategorySuperEmpire = "super_empire";
    static constexpr std::string_view kCategorySuperEmpireProtected = "super_empire_protected";
    static constexpr std::string_view kCategoryRegionalSuperEmpire = "super_regional_empire";
    static constexpr std::string_view kCategoryRegionalSuperEmpireProtected = "super_regional_empire_protected";
    static constexpr std::string_view kCategoryTreasureKingdom = "treasure_kingdom";
    static constexpr std::string_view kCategoryTreasureKingdomProtected = "treasure_kingdom_protected";

    bool ruler() const { return flag("ruler"_k) && number("ruler"_k, 1) != 0; }
    std::string category() const { return text("category"_k); }
    std::string icon() const { return text("icon"_k); }
    /// Text keys: the rank, and the title with the placeholder `province_name`.
    std::string rank_title() const { return text("rank_title"_k); }
    std::string title() const { return text("title"_k); }

    enum class Classification { kClassificationPositive, kClassificationNegative, kClassificationNeutral };
    /// From the sheet's "classification": "positive", "negative", anything else neutral.
    Classification getClassification() const;
};

/// A title that the player holds, keyed by province id and the id of its WonderBuff.
class ProvinceTitle final : public SyncedRecord<ProvinceTitle> {
public:
    using Categories = std::span<const std::string_view>;

    static constexpr std::string_view CATEGORIES_ALL_RULERS[] = {"normal",
                                                                 "normal_protected",
                                                                 "outlander",
                                                                 "outlander_protected",
                                                                 "super_empire",
                                                                 "super_empire_protected",
                                                                 "super_regional_empire",
                                                                 "super_regional_empire_protected",
                                                                 "treasure_kingdom",
                                                                 "treasure_kingdom_protected"};
    static constexpr Categories CATEGORIES_NORMAL{CATEGORIES_ALL_RULERS, 2};
    static constexpr Categories CATEGORIES_CONQUEROR{CATEGORIES_ALL_RULERS + 2, 2};
    static constexpr Categories CATEGORIES_SUPER_EMPIRE{CATEGORIES_ALL_RULERS + 4, 2};
    static constexpr Categories CATEGORIES_SUPER_REGIONAL_EMPIRE{CATEGORIES_ALL_RULERS + 6, 2};
    static constexpr Categories CATEGORIES_TREASURE_KINGDOM{CATEGORIES_ALL_RULERS + 8, 2};
    /// The most titles that one chat line or profile shows.
    static constexpr int MAX_TITLES_FOR_DISPLAY = 3;

    /// A ruler title of a kingdom, or of a treasure kingdom while those have categories of their own.
    static bool isKingBuff(const WonderBuff* buff);
    /// The category that the titles of a wonder of that type carry.
    static std::string_view getCategoryForStatus(bool isProtected, std::string_view wonderType);
    /// The province of the first ruler title in the categories, or, with a target, the target when it has one.
    static std::optional<int> getProvinceIDByRulerCategories(Categories categories,
                                                             std::optional<int> targetProvinceId = {});
    static bool hasTitle(std::string_view uid);
    /// The one of the lowest rank; empty, and 0, without a title.
    static Ref<ProvinceTitle> getTopTitle();
    static int getTopTitleID();
    static bool hasRulerInCategories(Categories categories);
    static std::vector<int> getAllProvinceIDsByRulerCategories(Categories categories);

    int province_id() const { return keyInteger(0); }
    int title_id() const { return keyInteger(1); }
    int rank() const { return integer("rank"_k); }
    std::string uid() const { return text("uid"_k); }

protected:
    void init() override;
    void _delete() override;
};

} // namespace veldrane
