#include "base/Json.h"
#include "game/city/bars/ResourceHelper.h"
#include "game/crafting/GearBuff.h"
#include "game/events/EmpireTeamEventType.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/items/icons/ItemDenom.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/modes/dungeon/model/DungeonMonsterType.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/world/placement/MapObjectPlacementData.h"
#include "platform/app/Process.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/assets/Assets.h"
#include "platform/scenegraph/particles/ParticleEffect.h"
#include "platform/storage/Files.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace veldrane {
namespace {

/// Picture names that the game puts together while it runs, from a prefix, a record's id or field and an ending, each
/// walked over every record of the sample content, with what asked for it.
class BuiltPictureNames : public testing::Test {
protected:
    void add(const std::string& name, const std::string& from) {
        if (!name.empty())
            _names.emplace(name, from);
    }
    void addSources(const Markup& markup, const std::string& from) {
        static const std::regex source(R"(src=["']([^"']+)["'])");
        const std::string& text = markup.str();
        for (std::sregex_iterator at(text.begin(), text.end(), source), end; at != end; ++at)
            add((*at)[1].str(), from);
    }
    bool has(const std::function<bool(const std::string&)>& test) const {
        return std::ranges::any_of(_names, [&](const auto& entry) { return test(entry.first); });
    }
    void expectEachDrawn(std::size_t atLeast) const {
        EXPECT_GE(_names.size(), atLeast);
        for (const auto& [name, from] : _names)
            EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(name)) << name << " (" << from << ")";
    }

    TestClient client{{.game = true}};

private:
    std::map<std::string, std::string> _names;
};

/// A hero's avatar and portrait in either form, a resource's icon and its small form, the kind of a team event, a
/// placed map object, and the dungeon's elements and ways on.
TEST_F(BuiltPictureNames, EachNameBuiltFromARecordPointsAtAPictureOfTheSample) {
    for (const HeroPortrait* row : HeroPortrait::GetAll()) {
        for (const std::string_view gender : {Hero::MALE, Hero::FEMALE}) {
            add(Hero::GetHeroAvatar(row, gender).value_or(""), row->uid() + " avatar");
            add(Hero::GetHeroPortrait(row, gender).value_or(""), row->uid() + " portrait");
        }
    }
    for (const Currency* currency : Currency::GetAll()) {
        for (const bool reduced : {false, true})
            add(ResourceHelper::imageNameForResource(currency->uid(), reduced).value_or(""), currency->uid());
    }
    for (const EmpireTeamEventType* event : EmpireTeamEventType::GetAll())
        add(event->text("image"_k), event->uid());
    for (const MapObjectPlacementData* placement : MapObjectPlacementData::GetAll()) {
        for (const Fields& level : placement->rows("levels"_k))
            add(MapObjectPlacementData::ObjectTileOf(level, true).image_name, placement->uid());
    }
    for (const DungeonMonsterType* monster : DungeonMonsterType::GetAll())
        add(DungeonScene::GetElementIconName(monster->element()), monster->uid() + " element");
    for (int direction = 1; direction <= 4; ++direction)
        add(DungeonScene::GetNavigationImageName(direction), "direction " + std::to_string(direction));
    expectEachDrawn(25);
}

/// Every item's icon, with its value drawn in digit images, and the quantities drawn over icons.
TEST_F(BuiltPictureNames, EachItemsIconAndItsDigitsArePicturesOfTheSample) {
    setFeature("ItemDenomFeature");
    for (const FavorItem* item : FavorItem::GetAll())
        addSources(ItemDenom::GenerateRMLByData(item, ItemDenom::Background::Own, 7), item->uid());
    for (const double quantity : {2.0, 1'250.0, 3'400'000.0})
        addSources(ItemDenom::CreateQuantityRML(quantity), "quantity");
    EXPECT_TRUE(has([](const std::string& name) { return name.starts_with("pi_numbers_"); })) << "no digit was drawn";
    expectEachDrawn(60);
}

/// A gear buff that names an effect plays it over the gear that wears it, and the effect gives off particles of the
/// sample's art.
TEST_F(BuiltPictureNames, EachGearBuffsEffectIsInTheSample) {
    scenegraph::Assets::GetInstance().setPlaceholdersEnabled(false);
    for (const GearBuff* buff : GearBuff::GetAll()) {
        if (buff->getEffect().empty())
            continue;
        SCOPED_TRACE(buff->uid());
        const Ref<const scenegraph::ParticleEffect> effect =
            scenegraph::Assets::GetInstance().load<scenegraph::ParticleEffect>(buff->getEffect());
        ASSERT_TRUE(effect) << buff->getEffect();
        EXPECT_GT(effect->rate, 0);
        add(effect->texture, buff->getEffect());
    }
    expectEachDrawn(1);
}

/// The sample items of the table bindings' playground name their icons and backdrops in a file of their own.
TEST_F(BuiltPictureNames, TheSampleItemsOfTheTablePlaygroundArePicturesOfTheSample) {
    const std::string path = platform::findInstallDirectory() + "/content/game/kelo/kelo_sample_items.json";
    const std::optional<Value> items = json::decode(platform::files::read(path).value_or(""));
    ASSERT_TRUE(items && !items->empty()) << path;
    for (const auto& [id, item] : items->fields()) {
        for (const Key field : {"icon"_k, "rarity_background"_k, "tile_background"_k})
            add(item[field].text(""), Value(id).toString());
    }
    expectEachDrawn(6);
}

} // namespace
} // namespace veldrane
