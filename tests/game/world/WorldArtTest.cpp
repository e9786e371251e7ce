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

} // namespace
} // namespace veldrane
