/*
 * Carries a hero's attack on a creature from the button to the server, and builds the pieces of
 * the tile effects popup. TryHeroAttack runs a chain of checks, and the first that fails stops the
 * attack, mostly with a popup or store that tells the player what is lacking. An attack that
 * passes either enters a market or becomes a request, during which the hero is marked pending. The
 * answer clears that mark and plays the fight on the map.
 */
#include "game/world/commands/PveDocCommands.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/net/NetController.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AlliancePopup.h"
#include "game/app/GameUtils.h"
#include "game/app/GlobalsVariant.h"
#include "game/app/PlayerContext.h"
#include "game/app/utils/BonusText.h"
#include "game/city/City.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/markets/MarketController.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/store/PromotionController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/model/UserAttackDataLimit.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane {

namespace PveDocCommands {

namespace {

// Completed with the item's uid to name the sale page that offerRefill opens.
constexpr std::string_view kAttackLimitPageBase = "attack_limit_";

/// The creature defends, facing the player's city, while the hero's attack lands.
void playDefence(const TileLocation& at) {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    const Ref<WorldMapTile> tile = scene ? scene->getWorldTileById(at.province_id, at.chunk_id, at.tile_id) : nullptr;
    // The answer may come after the player has left the world map or the tile is no longer found;
    // there is then nothing to animate.
    if (!tile)
        return;
    // Stays empty when the player has no placed city, and the animation is played without a
    // direction.
    std::optional<Vector2f> towards;
    if (const std::optional<TileLocation> home = City::current() ? City::current()->map() : std::nullopt) {
        const Vector3f from =
            scene->locationToWorld(WorldMapLocation::IdFromParts(home->province_id, home->chunk_id, home->tile_id));
        const Vector3f to = tile->getWorldPosition();
        // Points from the creature to the city on the ground plane: a city at (7, 8) and a
        // creature at (10, 4) give (-3, 4).
        towards = Vector2f{static_cast<float>(from.x - to.x), static_cast<float>(from.y - to.y)};
    }
    WorldTileDelegate::PlayAttack(*tile, towards);
}

// Marks the hero pending before the request and clears the mark on success and on error alike.
// Both handlers need this, or the hero would stay pending.
void sendAttack(const HeroAttackRequest& attack) {
    const Ref<Hero> hero = attack.hero;
    hero->setPending(true);
    const std::optional<std::string> slots = HeroSlotUtil::CreateJsonMappingForList({hero}, HeroSlot::TYPE_MARCHING);
    // The tile's "id" field takes precedence over tile_id(), as in CreateBookmark. If no slot
    // mapping could be made, false is sent in its place. The location is taken now, so the
    // callback does not depend on the attack request still existing.
    NetController::GetInstance().netRequest({
        .controller = "march",
        .action = "attack_creature",
        .params = {{"province_id", attack.tile.integer("province_id"_k)},
                   {"chunk_id", attack.tile.integer("chunk_id"_k)},
                   {"tile_id", attack.tile.has("id"_k) ? attack.tile.integer("id"_k) : attack.tile.tile_id()},
                   {"full_energy", attack.full_energy},
                   {"hero_slot_ids_to_hero_ids", slots ? Value(*slots) : Value(false)},
                   {"custom_attack_count", attack.custom_attack_count}},
        .callback =
            [hero, sound = attack.sound, at = TileLocation::From(attack.tile)](const Value&) {
                // The sound is optional; an empty name plays none.
                if (!sound.empty())
                    AudioEngine::GetInstance().playSound(SoundEntry(SoundDefinition{.file = sound}));
                hero->setPending(false);
                playDefence(at);
            },
        ._onError = [hero](const NetError&) { hero->setPending(false); },
    });
}

// Replaces the popup's gold button with one that leads to a sale. The button's callback keeps its
// own copy of the uid, as it runs after this function has returned.
void offerRefill(const FavorItem& item) {
    PageView::LoadModal("single_item_popup",
                        {{"item_id", item.id()},
                         {"title", "attack_data_limit_refill"},
                         {"item_name", item.getName()},
                         {"description", item.description()},
                         {"target_city_id", City::current() ? City::current()->id() : 0},
                         {"use_custom_gold_btn", true},
                         {"only_replace_buy_btn", true},
                         {"gold_btn_label", localize("favorpopup_get_more")},
                         {"gold_btn_callback", Value::function([uid = item.uid()] {
                              // With the search feature on, sales are looked up by the uid itself.
                              // Otherwise a named page is opened: a uid of "refill_x" would give
                              // "attack_limit_refill_x".
                              if (GameFeatureProvince::isActive("StoreFrontSearchFeature"))
                                  PromotionController::ShowSalesByUid(uid,
                                                                      BIClientController::kReferrerPageAttackLimit);
                              else
                                  PromotionController::showContextualSale(std::string(kAttackLimitPageBase) + uid,
                                                                          BIClientController::kReferrerPageAttackLimit);
                          })}});
}

} // namespace

// The keys here are the ones BookmarkPopup reads from its data, so a renamed key must change in
// both places.
void CreateBookmark(const WorldMapTileData& tile, const std::string& name) {
    Popup::LoadModal("world_bookmark_popup.rml",
                     {{"name", name},
                      {"province_id", tile.integer("province_id"_k)},
                      {"chunk_id", tile.integer("chunk_id"_k)},
                      {"tile_id", tile.has("id"_k) ? tile.integer("id"_k) : tile.tile_id()}});
}

// The passed hero counts only when hero slots are in use; otherwise the current hero is taken,
// whatever was passed. Without a hero no store opens.
void ShowHeroEnergyStore(const Ref<Hero>& selected) {
    const Ref<Hero> hero = GlobalsVariant::kUseHeroSlots ? selected : Hero::current();
    if (!hero)
        return;
    const double cap = hero->getEnergyCap();
    // The missing energy plus a tolerated surplus, given as a share of the cap. With a cap of 200,
    // 150 energy and a threshold of 0.1, the bound is 50 + 20 = 70.
    const double bound =
        (cap - hero->getCurrentEnergy()) + SheetConstants::GetNumber("HERO", "ENERGY_ITEM_THRESHOLD") * cap;
    loadStorePopup({{"title", "hero_energy_title"},
                    {"favor_type", FavorItemConstants::kTypeHeroEnergy},
                    {"show_buffs", true},
                    {"full_height", true},
                    {"filter_upperbound", bound},
                    {"hero", hero}});
}

bool IsAttackAllowed(const Fields& object, bool rally) {
    // Until the server has told of the limit, it decides alone.
    const WorldMapObjects* definition = WorldMapObjects::Get(object.integer("id"_k));
    // An object without a definition, or whose definition names no limit, counts as unlimited.
    const std::string uid = definition ? definition->attackDataLimitUid(rally) : std::string();
    const Ref<UserAttackDataLimit> limit = uid.empty() ? Ref<UserAttackDataLimit>() : UserAttackDataLimit::Get(uid);
    return !limit || limit->attacks_remaining() > 0;
}

// Keeps the order of the object's list and drops uids the catalogue does not know. The order
// matters, as TryHeroAttack offers the first item.
std::vector<const FavorItem*> GetAttackRefillFavorItems(const Fields& object, bool /*rally*/) {
    std::vector<const FavorItem*> items;
    for (const std::string& uid : object.texts("refill_items"_k)) {
        if (const FavorItem* item = FavorItem::GetByUID(uid))
            items.push_back(item);
    }
    return items;
}

// The order of the checks decides which message a player sees when several things are lacking.
// True means the attack was handed on, not that the server accepted it.
bool TryHeroAttack(const HeroAttackRequest& attack) {
    const Ref<City> city = City::current();
    // Ancient creatures need a positive unlock bonus from the city, so a player without a city is
    // refused too.
    if (attack.combat.integer("pve_type"_k) == WorldMapCombatObjects::kPveTypeAncient &&
        (!city || city->getHeroBonus("unlock_ancient_monster") <= 0)) {
        Popup::LoadModal("error_popup.rml",
                         {{"title", "heropve_unlock_ancient_title"}, {"description", "heropve_unlock_ancient_desc"}});
        return false;
    }
    // The attack's own tile: the popup of an empty tile looked at before may still be remembered.
    if (!WorldPopupCommands::validMarch(attack.tile.integer("province_id"_k)))
        return false;
    // Passes false because this is a hero's own attack and not a rally.
    if (!IsAttackAllowed(attack.object, false)) {
        const std::vector<const FavorItem*> items = GetAttackRefillFavorItems(attack.object, false);
        if (items.empty())
            log::error("could not find items for replenishing rally or attack defined");
        else
            offerRefill(*items.front());
        return false;
    }
    if (PlayerContext::allianceId() <= 0) {
        AlliancePopup::show(AlliancePopup::kShowFromCreature);
        return false;
    }
    // Refuses without a message, and must come before the energy is read from the hero.
    if (!attack.hero)
        return false;
    const double current = attack.hero->getCurrentEnergy();
    // Energy above the cap counts only for a hero allowed to exceed it. With 130 energy, a cap of
    // 100 and a cost of 120, such a hero attacks, while another has 100 usable and is sent to the
    // store.
    const double usable = attack.hero->canExceedEnergyCap() ? current : std::min(current, attack.hero->getEnergyCap());
    if (usable < attack.hero->getAttackCostAgainst(attack.object)) {
        ShowHeroEnergyStore(attack.hero);
        return false;
    }
    // A positive market id leads into the market, and sendAttack is skipped together with its
    // pending mark.
    if (attack.tile.number("market_model_id"_k) > 0)
        MarketController::getInstance().enterMarket(attack.tile, attack.full_energy);
    else
        sendAttack(attack);
    return true;
}

} // namespace PveDocCommands

namespace TileEffectsHelper {

// If neither a tile is passed nor one remembered, the popup opens with an empty value for its
// tile.
void OpenTileEffectsPopup(const Ref<WorldMapTile>& tile) {
    const Ref<WorldMapTile> shown = tile ? tile : WorldPopupCommands::tile();
    Popup::LoadModal("tile_effects_popup.rml", {{"tile", shown ? shown->data.values() : Value()}});
}

// Shows the button only for a non-empty text in "tile_buffs"; a missing tile or a field of another
// type hides it.
void CheckForTileEffects(const Ref<rml::Element>& button, const Ref<WorldMapTile>& tile) {
    if (!button)
        return;
    const bool hasEffects =
        tile && tile->data.field("tile_buffs"_k).isText() && !tile->data.text("tile_buffs"_k).empty();
    button->SetClass("hide", !hasEffects);
}

Markup GetBenefitRmlFromBuff(const Fields& buff) {
    Markup rows;
    // Counts the rows written, not the benefits read, so the shading still alternates when an
    // unknown bonus is skipped: known, unknown, known gives dark, light.
    int row = 0;
    for (const auto& [uid, value] : buff.field("benefit"_k).fields()) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            continue;
        const std::string_view background = row % 2 == 0 ? "chart_background_dark" : "chart_background_light";
        const std::string unit = bonus->unit();
        // Bonuses with these units have no amount worth printing, so the name stands alone.
        const std::string right =
            unit == "none" || unit == "bool" ? std::string() : localizeBonusByUID(value.number(), uid, true);
        rows += markup("<component src='stat_progressbar'><data name='prog_bar' class='{}'/><data name='left'>{}</data>"
                       "<data name='right'>{}</data></component>",
                       background, localize(bonus->getName()), right);
        ++row;
    }
    return rows;
}

} // namespace TileEffectsHelper

} // namespace veldrane
