#include "base/Json.h"
#include "game/quests/UlvQuestController.h"
#include "platform/app/Process.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/particles/ParticleEffect.h"
#include "platform/storage/Files.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace veldrane {
namespace {

/// The effects that the research tree plays on a node that unlocks or completes at once, and the explorer dungeon on
/// a chest that opens: each is in the sample content and gives off particles of art that is there too.
TEST(SampleArt, TheEffectsOfTheResearchTreeAndTheDungeonsChestAreInTheSampleContent) {
    TestClient client{{.game = true}};
    scenegraph::Assets::GetInstance().setPlaceholdersEnabled(false);
    for (const char* name : {"emitter_ui_unlock.pex", "emitter_ui_instantupgrade.pex", "emitter_casino_chest.pex"}) {
        SCOPED_TRACE(name);
        const Ref<const scenegraph::ParticleEffect> effect =
            scenegraph::Assets::GetInstance().load<scenegraph::ParticleEffect>(name);
        ASSERT_TRUE(effect) << "missing";
        EXPECT_GT(effect->burst + effect->rate, 0) << "gives off nothing";
        EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(effect->texture)) << effect->texture;
    }
}

/// The icons of the quests' rows and of the toast that tells a quest complete, as the quest sheets name them.
TEST(SampleArt, TheQuestsIconsAreInTheSampleContent) {
    TestClient client{{.game = true}};
    for (const char* name : {"empire_quest_icon.png", "hero_quest_icon.png"})
        EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(name)) << name;
}

/// The icons of what the sample's quests give: resources, gold, hero experience and daily streak points.
TEST(SampleArt, TheIconsOfTheQuestsRewardsAreInTheSampleContent) {
    TestClient client{{.game = true}};
    for (const char* kind : {"favor", "food", "wood", "stone", "ore", "coin", "heroxp", "queststreak"}) {
        const std::optional<std::string> image = UlvQuestController::GetInstance().imageNameForRewards(kind);
        ASSERT_TRUE(image) << kind;
        EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(*image)) << kind << ": " << *image;
    }
    EXPECT_EQ(UlvQuestController::GetInstance().imageNameForRewards("queststreak"), "vip_icon.png");
}

/// A building with a place of its own in the city is drawn there in a picture of its own, whether it stands or its
/// plot still waits locked; only the kinds that share the city's plots, the barracks and academies of the inner ring,
/// may look alike.
TEST(SampleArt, EachBuildingWithAPlaceOfItsOwnHasAPictureOfItsOwn) {
    const std::string path = platform::findInstallDirectory() + "/content/game/sheets/Building.json";
    const std::optional<Value> kinds = json::decode(platform::files::read(path).value_or(""));
    ASSERT_TRUE(kinds && kinds->isList()) << path;
    std::map<std::string, std::vector<std::string>> drawnAs;
    for (const Value& kind : kinds->items()) {
        const std::string location = kind["location"_k].text("");
        if (location == "urban" || location == "rural")
            continue;
        std::set<std::string> assets;
        for (const Value& level : kind["levels"_k].items())
            assets.insert(level["city_asset"_k].text(""));
        for (const std::string& asset : assets)
            drawnAs[asset].push_back(kind["uid"_k].text());
    }
    EXPECT_GT(drawnAs.size(), 30u);
    for (const auto& [asset, uids] : drawnAs)
        EXPECT_EQ(uids.size(), 1u) << asset << " draws " << testing::PrintToString(uids);
}

/// Every kind that a plot's build list offers, the barracks and academies of the inner ring among them, is shown there
/// and drawn in the city in pictures that no other kind wears, and each of those pictures is in the sample content.
TEST(SampleArt, EachKindTheBuildListOffersHasPicturesOfItsOwn) {
    const std::string root = platform::findInstallDirectory() + "/content/game/";
    const std::optional<Value> kinds = json::decode(platform::files::read(root + "sheets/Building.json").value_or(""));
    ASSERT_TRUE(kinds && kinds->isList());
    std::map<std::string, std::set<std::string>> wornBy;
    int offered = 0;
    for (const Value& kind : kinds->items()) {
        if (kind["category"_k].text("").empty())
            continue;
        ++offered;
        const std::string uid = kind["uid"_k].text();
        for (const Value& level : kind["levels"_k].items()) {
            const std::string asset = level["city_asset"_k].text("");
            const std::string image = level["first_city_image"_k].text("");
            EXPECT_TRUE(platform::files::read(root + "art/buildings/composites/" + asset)) << uid << ": " << asset;
            EXPECT_TRUE(platform::files::read(root + "art/buildings/" + image)) << uid << ": " << image;
            wornBy[asset].insert(uid);
            wornBy[image].insert(uid);
        }
    }
    EXPECT_GT(offered, 15);
    for (const auto& [picture, uids] : wornBy)
        EXPECT_EQ(uids.size(), 1u) << picture << " is worn by " << testing::PrintToString(uids);
}

/// The SVG renderer draws shapes and leaves text out, so a figure or a letter of the art is drawn as a shape.
TEST(SampleArt, NoPictureOfTheSampleContentHoldsTextThatWouldNotBeDrawn) {
    const std::string root = platform::findInstallDirectory() + "/content";
    int pictures = 0;
    for (const std::string& name : platform::files::listRecursively(root)) {
        if (!name.ends_with(".svg"))
            continue;
        ++pictures;
        const std::string path = root + "/" + name;
        EXPECT_EQ(platform::files::read(path).value_or("").find("<text"), std::string::npos) << path;
    }
    EXPECT_GT(pictures, 100);
}

/// Each of the dungeon's monsters is drawn as a creature of its own in each of its states: its idle, attack, flinch and
/// fall are pictures that no other monster, hit effect or portrait shares, it does not stand up again in its last
/// frame, and its portrait is its own.
TEST(SampleArt, EveryDungeonMonsterIsDrawnInPicturesOfItsOwnInEveryState) {
    const std::string art = platform::findInstallDirectory() + "/content/game/art/";
    const auto framesOf = [&](const std::string& animation) {
        const std::string text = platform::files::read(art + "dungeon_scene/" + animation + ".xml").value_or("");
        std::vector<std::string> frames;
        const std::string mark = "texture=\"";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
            frames.push_back(text.substr(at + mark.size(), text.find('"', at + mark.size()) - at - mark.size()));
        return frames;
    };
    constexpr const char* kMonsters[] = {"rat", "slime", "bat", "golem", "imp", "lich"};
    constexpr const char* kStates[] = {"idle", "attack", "damaged", "death"};
    std::map<std::string, std::string> ownerOf;
    std::map<std::string, std::string> portraits;
    for (const char* monster : kMonsters) {
        SCOPED_TRACE(monster);
        std::map<std::string, std::vector<std::string>> frames;
        for (const char* state : kStates) {
            SCOPED_TRACE(state);
            frames[state] = framesOf(std::string("edm_") + monster + "_" + state);
            ASSERT_FALSE(frames[state].empty());
            for (const std::string& frame : frames[state]) {
                EXPECT_TRUE(platform::files::read(art + "dungeon_scene/" + frame)) << frame << " is missing";
                EXPECT_FALSE(frame.starts_with("icon_") || frame.starts_with("ed_hit_")) << frame;
                const auto [owner, added] = ownerOf.emplace(frame, monster);
                EXPECT_EQ(owner->second, monster) << frame << " is the " << owner->second << "'s";
            }
        }
        const std::set<std::string> idle(frames["idle"].begin(), frames["idle"].end());
        EXPECT_GT(idle.size(), 1u) << "it stands still";
        for (const char* state : {"attack", "damaged", "death"})
            EXPECT_TRUE(
                std::ranges::any_of(frames[state], [&](const std::string& frame) { return !idle.contains(frame); }))
                << state << " looks as it does at rest";
        EXPECT_FALSE(idle.contains(frames["death"].back())) << "the slain monster stands again";

        const std::string portrait =
            platform::files::read(art + "dungeon/icon_edm_" + std::string(monster) + ".svg").value_or("");
        EXPECT_FALSE(portrait.empty()) << "no portrait";
        for (const auto& [other, picture] : portraits)
            EXPECT_NE(picture, portrait) << "the portrait is the " << other << "'s";
        portraits.emplace(monster, portrait);
        // The head or body lies on the portrait's disc, whose radius is 28 of its 64 units, and nothing beyond it.
        const std::optional<gfx::Image> drawn = gfx::Image::FromSvg(portrait, 128, 128);
        ASSERT_TRUE(drawn);
        int outside = 0;
        for (int y = 0; y < drawn->height(); ++y)
            for (int x = 0; x < drawn->width(); ++x)
                if (std::hypot(x + 0.5 - 64, y + 0.5 - 64) > 57 && drawn->at(x, y).a > 0)
                    ++outside;
        EXPECT_EQ(outside, 0) << "the portrait reaches past its disc";
    }
}

} // namespace
} // namespace veldrane
