#include "game/world/provinces/ruins/RuinData.h"
#include "platform/storage/FileManager.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrane {
namespace {

/// The first picture that a prefab names, or nothing when it draws none.
std::string firstTexture(const std::string& prefab) {
    constexpr std::string_view kField = R"("texture": ")";
    const std::size_t start = prefab.find(kField);
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + kField.size();
    return prefab.substr(from, prefab.find('"', from) - from);
}

/// The map and the popups show these creatures and ruins by their prefabs: each draws a picture of its own, and not a
/// mesh of boxes or another kind's icon.
TEST(WorldArtTest, EachCreatureAndRuinPrefabDrawsAPictureOfItsOwn) {
    TestClient client;
    for (const std::string stem : {"creature_golem", "creature_drake", "ruin_shrine"}) {
        const std::optional<std::string> prefab = platform::FileManager::GetInstance().readContent(stem + ".qdpf");
        ASSERT_TRUE(prefab) << stem;
        EXPECT_EQ(prefab->find("\"mesh\""), std::string::npos) << stem << " is drawn as a mesh";
        EXPECT_TRUE(firstTexture(*prefab).starts_with(stem)) << stem << " shows " << firstTexture(*prefab);
    }
}

/// A ruin's popup and the minimap show the ruin by a picture of its own: the one its tile draws, and never another
/// kind's icon.
TEST(WorldArtTest, EveryRuinsPopupAndMinimapShowTheRuinsOwnPicture) {
    TestClient client({.game = true});
    const auto stemOf = [](std::string_view name) { return std::string(name.substr(0, name.rfind('.'))); };
    const platform::FileManager& files = platform::FileManager::GetInstance();
    ASSERT_FALSE(RuinControlPointData::GetAll().empty());
    for (const RuinControlPointData* ruin : RuinControlPointData::GetAll()) {
        for (int level = 1; level <= ruin->maxLevel(); ++level) {
            const Fields row = ruin->level(level);
            const std::string own = stemOf(row.text("image_name"_k));
            for (const auto key : {"banner_image_name"_k, "minimap_image_name"_k}) {
                const std::string shown = row.text(key);
                EXPECT_EQ(stemOf(shown), own) << ruin->uid() << " level " << level << " shows " << shown;
                EXPECT_TRUE(files.findContent(stemOf(shown) + ".svg") || files.findContent(shown))
                    << shown << " is no picture of the content";
            }
        }
    }
}

} // namespace
} // namespace veldrane
