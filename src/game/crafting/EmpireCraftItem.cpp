/*
 * Keeps a crafted piece of gear, either a core or a recipe item, in step with server deltas and
 * answers for its name, pictures, stats, gem slots and life time. A delta runs through _update
 * into derive, which looks up the definition again, sets the expiry and, unless the delta's
 * quality is -1, rebuilds base stats and gems. getResolvedStats adds the remaining bonuses to
 * those base stats on request. Another player's piece skips that path: its constructor takes the
 * values as sent, and several getters branch on _otherPlayers.
 */
#include "game/crafting/EmpireCraftItem.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftUtils.h"
#include "game/crafting/Enchantable.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/GearTarget.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroDisplayUtil.h"
#include "game/military/heroes/HeroTarget.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/provinces/Province.h"

namespace veldrane {

namespace {

// Gives 0 without a current empire, so callers can add the result or use it in 1 + bonus without a
// check.
double empireBonus(std::string_view uid) {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->getBonus(uid) : 0;
}

double cityHeroBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->getHeroBonus(uid) : 0;
}

void add(CountMap& into, const CountMap& more) {
    Counts::accumulate(into, more);
}

// Index 0 belongs to slot 1, so a slot number is lowered by one before it is used as an index.
constexpr std::array<Key, EmpireCraftItem::kGemSlots> kGemFields = {"gem1"_k, "gem2"_k, "gem3"_k, "gem4"_k};
constexpr std::array<Key, EmpireCraftItem::kPieceSlots> kPieceFields = {"piece1_id"_k, "piece2_id"_k, "piece3_id"_k,
                                                                        "piece4_id"_k, "piece5_id"_k, "piece6_id"_k};

} // namespace

// Neither _update nor derive runs for such a piece, so the definition, base stats and gems that
// they would fill are set here. The values have to be in place before getDefinition, which reads
// item_id from them. The wearer is locked at each use and may be gone by then.
EmpireCraftItem::EmpireCraftItem(Unregistered bare, const Value& entry, const Ref<Object>& wearer,
                                 const Fields& wearerFields)
    : SyncedRecord(bare), _otherPlayers(true), _wearer(wearer) {
    // Working on a copy keeps the fields set below out of the caller's table.
    if (entry.isTable())
        _values = Value(entry.table()->copy());
    if (wearerFields.exists()) {
        _values.set("equip_hero"_k, wearerFields.field("id"_k));
        _values.set("empire_id"_k, wearerFields.field("empire_id"_k));
        _values.set("user_id"_k, wearerFields.field("user_id"_k));
    }
    // The server has resolved another player's piece: its stats stand as sent, and its gems come by slot, as ids.
    _sitem = getDefinition();
    _values.set("definition"_k, Value(_sitem));
    _benefits = counts("benefits"_k);
    Value gems = Value::map();
    for (const auto& [slot, gemId] : field("gems"_k).fields()) {
        const int number = Value(slot).integer();
        // A number outside this range would index past kGemFields.
        if (number < 1 || number > kGemSlots)
            continue;
        // The id is stored even when no gem is defined for it; _gems and the gems map take only
        // known gems.
        _values.set(kGemFields[static_cast<std::size_t>(number - 1)], gemId.number());
        if (const CraftGem* gem = CraftGem::Get(gemId.integer())) {
            _gems[number] = gem;
            gems.set(Key(slot), Value(gem));
        }
    }
    // Replaces the ids that were sent with the definitions. getField builds its slot list only for
    // the player's own pieces and leaves this name to the base lookup here.
    _values.set("gems"_k, gems);
}

// Core and recipe ids are looked up in separate tables, so item_id means nothing without the craft
// type.
const StaticData* EmpireCraftItem::definitionFor(int itemId) const {
    if (isCore())
        return CraftCore::Get(itemId);
    return CraftRecipe::Get(itemId);
}

const StaticData* EmpireCraftItem::getDefinition() const {
    return definitionFor(item_id());
}

bool EmpireCraftItem::_update(const Delta& what) {
    // Read before the base update merges the delta, since afterwards the step away from -1 could
    // no longer be seen.
    const std::optional<int> storedQuality = optionalInteger("quality"_k);
    // Only an explicit -1 holds the stats back. A delta that leaves the quality out reads as 0
    // here and counts as resolved.
    const bool resolved = what.integer("quality"_k, 0) != -1;
    if (storedQuality == -1 && resolved)
        _new = true;
    // The mark lasts until the next delta: going from -1 to 3 sets _new, and the following delta
    // finds 3 stored and clears it.
    if (storedQuality && *storedQuality != -1)
        _new = false;
    // A refused delta leaves definition, expiry, stats and gems as they were.
    if (!SyncedData::_update(what))
        return false;
    derive(what.has("self_destruct_ts"_k), resolved);
    return true;
}

// Expects the delta to be merged already. The expiry is set even while the quality is unresolved,
// because it does not depend on it.
void EmpireCraftItem::derive(bool freshBreakTime, bool resolved) {
    _sitem = getDefinition();
    updateExpiration(freshBreakTime);
    if (resolved)
        setStatsAndGems();
}

// An unknown item_id returns early and leaves the earlier _benefits and _gems untouched.
void EmpireCraftItem::setStatsAndGems() {
    if (isCore()) {
        if (!CraftCore::Get(item_id())) {
            log::critical("no core for item_id=%d", item_id());
            return;
        }
        // The server's own map is kept on the record, so each delta refines it afresh.
        _benefits = getCoreRefinementBenefits(counts("benefits"_k));
    } else {
        const CraftRecipe* recipe = CraftRecipe::Get(item_id());
        if (!recipe) {
            log::critical("no recipe for item_id=%d", item_id());
            return;
        }
        // Recipe stats come from the definition at this quality, so a change of quality replaces
        // them as a whole.
        _benefits = recipe->getBenefits(quality());
    }
    // The gem fields stay on the record: a delta that leaves them out keeps the gems, and 0 empties a slot.
    _gems.clear();
    // Empty slots and unknown gems get no entry, so the keys of _gems are exactly the slots with a
    // known gem.
    for (int slot = 1; slot <= kGemSlots; ++slot) {
        const int gemId = integer(kGemFields[static_cast<std::size_t>(slot - 1)]);
        if (const CraftGem* gem = gemId != 0 ? CraftGem::Get(gemId) : nullptr)
            _gems[slot] = gem;
    }
}

// Holds the unextended time in _originalDestructTime and the time in force in self_destruct_ts.
// Each call starts again from the unextended one, so extensions do not pile up: 1000 with an
// extension of 200 becomes 1200, and a second call goes back to 1000 and gives 1200 again. Once
// the extension no longer applies, the piece is left at 1000.
void EmpireCraftItem::updateExpiration(bool fresh) {
    // A delta with a new time has just overwritten the extended one, so that time becomes the new
    // starting point; without a time above 0 the old one is forgotten.
    if (fresh)
        _originalDestructTime = self_destruct_ts() > 0 ? std::optional(self_destruct_ts()) : std::nullopt;
    const Ref<City> city = City::current();
    if (self_destruct_ts() == 0 || !city)
        return;
    const BuffExtension extension = Province::getBuffExtension(city->province_id());
    if (_originalDestructTime)
        _values.set("self_destruct_ts"_k, *_originalDestructTime);
    // The extension counts only if it ends after the piece was put on.
    if (extension.end_time > number("equip_ts"_k)) {
        // Saves the base time even if none was held yet, so that the next call can undo the
        // addition below.
        _originalDestructTime = self_destruct_ts();
        _values.set("self_destruct_ts"_k, self_destruct_ts() + extension.duration);
    }
}

// Does nothing unless the city lies in the given province. No new time has come from the server
// here, hence false: passing true would take an already extended time for the original.
void EmpireCraftItem::updateAllExpirations(int provinceId) {
    Ref<City> city = City::current();
    if (!city) {
        const auto cities = City::cities();
        city = cities.empty() ? nullptr : cities.begin()->second;
    }
    if (!city || !city->isInThisProvince(provinceId))
        return;
    for (const Ref<EmpireCraftItem>& item : GetAll())
        item->updateExpiration(false);
}

// Filters a local list. A piece without a definition has an empty uid, so it matches only an empty
// argument.
std::vector<Ref<EmpireCraftItem>> EmpireCraftItem::GetAllByUid(std::string_view uid) {
    std::vector<Ref<EmpireCraftItem>> items = GetAll();
    std::erase_if(items, [uid](const Ref<EmpireCraftItem>& item) { return item->getItemUid() != uid; });
    return items;
}

// Reads the cached _sitem, so the answer is false until derive or the other player's constructor
// has set it. The class is compared without regard to case.
bool EmpireCraftItem::isRelic() const {
    return isRecipe() && _sitem && strings::lower(_sitem->text("item_class"_k)) == "relic";
}

std::string EmpireCraftItem::getItemUid() const {
    const StaticData* definition = getDefinition();
    return definition ? definition->uid() : std::string();
}

const CraftCoreHiddenRecipe* EmpireCraftItem::getHiddenRecipe() const {
    const int id = integer("hidden_recipe_id"_k);
    return id != 0 ? CraftCoreHiddenRecipe::Get(id) : nullptr;
}

// The result has no gaps, so an index is not a slot number: with only pieces 1 and 3 present, they
// come back at 0 and 1.
std::vector<const CraftPiece*> EmpireCraftItem::getPieces() const {
    std::vector<const CraftPiece*> pieces;
    for (const Key piece : kPieceFields) {
        if (!has(piece))
            continue;
        if (const CraftPiece* definition = CraftPiece::Get(integer(piece)))
            pieces.push_back(definition);
    }
    return pieces;
}

// A type sent with another player's piece wins over the definition. Cores and recipes keep theirs
// under different field names.
std::string EmpireCraftItem::getType() const {
    if (_otherPlayers && has("type"_k))
        return text("type"_k);
    const StaticData* definition = getDefinition();
    if (!definition)
        return {};
    return definition->text(isCore() ? "type"_k : "_type"_k);
}

int EmpireCraftItem::getRequiredHeroLevel() const {
    const StaticData* definition = getDefinition();
    return definition ? definition->integer("required_level"_k) : 0;
}

// Takes two keys because cores and recipes name the same property differently. For a core, a
// hidden recipe is asked first if checkHidden is set, then the core itself; a missing definition
// logs a warning and gives an empty text.
std::string EmpireCraftItem::getProperty(Key coreField, Key recipeField, bool checkHidden) const {
    if (isCore()) {
        // A hidden recipe overrides only the fields it has; the others still come from the core.
        if (const CraftCoreHiddenRecipe* hidden = checkHidden ? getHiddenRecipe() : nullptr;
            hidden && hidden->has(coreField))
            return hidden->text(coreField);
        const CraftCore* core = CraftCore::Get(item_id());
        if (!core) {
            log::warning("Failed to retrieve property %s for EmpireCraftItem.%s.%s.%s", coreField.text(),
                         text("user_id"_k), text("empire_id"_k), slot_id());
            return {};
        }
        // Built from the first piece's adjective and the core's output name, and already
        // localised, unlike the plain fields returned below. An unknown first piece leaves the
        // adjective empty.
        if (coreField == "output_name"_k) {
            const CraftPiece* first = CraftPiece::Get(integer("piece1_id"_k));
            return localize("empirecraftitem_name", {{"adjective", first ? localize(first->adjective()) : ""},
                                                     {"output_name", localize(core->text("output_name"_k))}});
        }
        return core->text(coreField);
    }
    const CraftRecipe* recipe = CraftRecipe::Get(item_id());
    if (!recipe) {
        log::warning("Failed to retrieve property %s for EmpireCraftItem.%s.%s.%s", recipeField.text(),
                     text("user_id"_k), text("empire_id"_k), slot_id());
        return {};
    }
    return recipe->text(recipeField);
}

std::string EmpireCraftItem::getName(bool onlyName) const {
    const std::string name =
        _otherPlayers ? otherPlayersName() : localize(getProperty("output_name"_k, "output"_k, true));
    // Returned before the level is added, so a name that could not be made stays empty instead of
    // becoming a bare level label.
    if (_otherPlayers && name.empty())
        return name;
    const int level = getEnchantmentLevel();
    if (onlyName || level <= 0)
        return name;
    return localize("item_name_enchantment_level", {{"item_name", name}, {"enchantment_level", level}});
}

// No words, or more than two, give an empty name.
std::string EmpireCraftItem::otherPlayersName() const {
    // One key, or an adjective and an output name.
    const std::vector<std::string> words = strings::split(text("name"_k), " ", strings::EmptyParts::Skip);
    if (words.size() == 1)
        return localize(words[0]);
    if (words.size() == 2)
        return localize("empirecraftitem_name",
                        {{"adjective", localize(words[0])}, {"output_name", localize(words[1])}});
    return {};
}

// Asks for the bare name, since getName() would already carry the current level and the label
// would show two.
std::string EmpireCraftItem::getNameByLevel(int level) const {
    return localize("item_name_enchantment_level", {{"item_name", getName(true)}, {"enchantment_level", level}});
}

std::string EmpireCraftItem::getDescription() const {
    if (_otherPlayers)
        return text("description"_k);
    return getProperty("output_description"_k, "desc"_k, true);
}

std::string EmpireCraftItem::getImage() const {
    if (_otherPlayers)
        return text("image"_k);
    return getProperty("output_image"_k, "image"_k, true);
}

std::string EmpireCraftItem::getLogo() const {
    return getProperty("logo_image"_k, "logo_image"_k, true);
}

// Gives the unlocalised key from the definition, so it depends on neither the language nor a
// hidden recipe.
std::string EmpireCraftItem::getSortName() const {
    const StaticData* definition = getDefinition();
    if (!definition)
        return {};
    return definition->text(isCore() ? "output_name"_k : "output"_k);
}

std::string EmpireCraftItem::getIcon() const {
    if (isRelic())
        return "breakable_icon.png";
    if (isCore())
        return "coreforge_timer.png";
    return {};
}

std::optional<std::string> EmpireCraftItem::getBackground() const {
    std::optional<std::string> background;
    if (const StaticData* definition = getDefinition()) {
        if (const CraftCore* core = definition->as<CraftCore>())
            background = core->getBackgroundImage(quality());
        else if (const CraftRecipe* recipe = definition->as<CraftRecipe>())
            background = recipe->getBackgroundImage(quality());
    }
    if (background)
        return background;
    // Without a slot or a key there is nothing to tell the piece by, so the other message names
    // the quality alone.
    if (has("slot_id"_k) || !key().empty())
        log::warning("EmpireCraftItem has invalid quality: %d - %d", slot_id(), quality());
    else
        log::warning("The craft item has invalid quality: %d", quality());
    return std::nullopt;
}

std::string EmpireCraftItem::getQualityName() const {
    const CraftItemQuality* definition = CraftItemQuality::Get(quality());
    return definition ? localize(definition->text("name"_k)) : std::string();
}

std::string EmpireCraftItem::getTypeName() const {
    return localize("hero_equipment_category_" + getType());
}

std::string EmpireCraftItem::getQualityTypeName() const {
    return localize("hero_equipment_quality_type_name",
                    {{"quality_name", getQualityName()}, {"type_name", getTypeName()}});
}

const Enchantable* EmpireCraftItem::GetEnchantable() const {
    return Enchantable::GetByItem(item_id(), isCore(), quality());
}

std::string EmpireCraftItem::getEnchantmentImageByLevel(int level) const {
    const Enchantable* enchantable = GetEnchantable();
    return enchantable ? enchantable->getIconByLevel(level) : std::string();
}

// Stats

CountMap EmpireCraftItem::ApplyGearBonuses(std::string_view gearUid, const CountMap& stats, std::string_view gearType,
                                           int requiredHeroLevel) {
    // Stats come back unchanged, not emptied, when there is no current city or the type is
    // unknown.
    if (!City::current() || gearType.empty())
        return stats;
    const HeroLevelBonusSource source;
    CountMap raised;
    for (const auto& [uid, value] : stats)
        raised[uid] = GearTarget::ApplyBonuses(source, value, gearType, requiredHeroLevel, gearUid, uid);
    return raised;
}

// Softens a negative core stat by the empire's bonus for this quality. Returning nothing tells the
// caller to drop the stat, which happens to hidden_ entries and to units other than percent,
// single and time.
std::optional<double> EmpireCraftItem::applyCoreRefinement(int quality, const CountMap& stats,
                                                           std::string_view statUid) {
    if (statUid.starts_with("hidden_"))
        return std::nullopt;
    const auto found = stats.find(statUid);
    const double value = found == stats.end() ? 0 : found->second;
    const double refinement = empireBonus("core_refinement_level" + std::to_string(quality));
    const NamedBonus* bonus = NamedBonus::GetByUID(statUid);
    const std::string unit = bonus ? bonus->unit() : std::string();
    // Held at 0 so that a penalty cannot turn into a benefit: -0.10 with a refinement of 0.03
    // gives -0.07, and with 0.15 it gives 0.
    if (unit == "percent")
        return value >= 0 ? value : std::min(0.0, value + refinement);
    if (unit == "single" || unit == "time") {
        if (value >= 0)
            return value;
        // For these units the refinement is a share of the matching hidden_ entry: -100 with a
        // hidden value of 500 and a refinement of 0.1 gives -50. Without such an entry the value
        // stays as it is.
        const auto hidden = stats.find("hidden_" + std::string(statUid));
        return value + refinement * (hidden == stats.end() ? 0 : hidden->second);
    }
    return std::nullopt;
}

CountMap EmpireCraftItem::getCoreRefinementBenefits(const CountMap& stats) const {
    if (!isCore()) {
        log::warning("WARNING: EmpireCraftItem:getCoreRefinementBenefits called on a non-core item!");
        return {};
    }
    CountMap refined;
    for (const auto& [uid, value] : stats) {
        // The whole map is passed along because a stat may need its hidden_ partner, although the
        // partners themselves are left out of the result.
        if (const std::optional<double> kept = applyCoreRefinement(quality(), stats, uid))
            refined[uid] = *kept;
    }
    return refined;
}

// Raises the bottom of a core stat's range, while applyCoreCraftingBooster raises the top. Hidden
// entries give nothing, so they never show up as ranges.
std::optional<double> EmpireCraftItem::applyCoreCraftingLuck(const CountMap& minStats, const CountMap& maxStats,
                                                             std::string_view statUid) {
    if (statUid.starts_with("hidden_"))
        return std::nullopt;
    return CraftUtils::GetBoostedMinRange(minStats, maxStats, "core_crafting_luck", statUid);
}

std::optional<double> EmpireCraftItem::applyCoreCraftingBooster(const CountMap& minStats, const CountMap& maxStats,
                                                                std::string_view statUid) {
    if (statUid.starts_with("hidden_"))
        return std::nullopt;
    return CraftUtils::GetBoostedMaxRange(minStats, maxStats, "core_crafting_booster", statUid);
}

// Order matters. Gear bonuses raise only a recipe's base stats, so they come before enchantment,
// gems, augments and improvements are added. A core's base stats were already refined in
// setStatsAndGems.
CountMap EmpireCraftItem::getResolvedStats() const {
    CountMap stats = _benefits;
    if (isRecipe())
        stats = ApplyGearBonuses(getItemUid(), stats, getType(), getRequiredHeroLevel());
    add(stats, counts("enchanted_level_benefits"_k));
    // The set bonus is tied to quality: below the maximum, a full set adds only what its single
    // gems give.
    if (isMaxQuality()) {
        if (const GemSet* set = GemSet::getSet(_gems))
            add(stats, set->getBonuses());
    }
    for (const auto& [slot, gem] : _gems)
        add(stats, gem->getBenefits(1));
    const Ref<Hero> wearer = getEquipHeroRecord();
    // Augment benefits depend on a hero: the wearer if hero slots are in use and one is found,
    // otherwise the current hero.
    const Ref<Hero> hero = GlobalsVariant::kUseHeroSlots && wearer ? wearer : Hero::current();
    for (const auto& [augmentId, gemId] : field("augments"_k).fields()) {
        const CraftGem* gem = CraftGem::Get(gemId.integer());
        if (!gem)
            continue;
        CountMap scaled = gem->getBenefits(1);
        if (const CraftAugment* augment = CraftAugment::Get(Value(augmentId).integer())) {
            // Only the gem's own stats are multiplied: 8 with a bonus of 0.25 gives 10. The
            // augment's additional benefits are added afterwards and stay unscaled. If the augment
            // is unknown, the gem still counts at its plain values.
            Counts::multiply(scaled, 1 + empireBonus(augment->bonusMultiplierName(craft_type())));
            add(scaled, augment->getAdditionalBenefits(hero.get()));
        }
        add(stats, scaled);
    }
    add(stats, getImprovementBenefits());
    return stats;
}

// Builds a temporary piece through the other player's constructor, so the benefits are taken as
// given. It has no wearer, so augments fall back on the current hero.
CountMap EmpireCraftItem::GetResolvedStats(const Fields& item) {
    const Ref<EmpireCraftItem> bare = make<EmpireCraftItem>(Unregistered{}, item.values(), nullptr, Fields());
    return bare->getResolvedStats();
}

bool EmpireCraftItem::hasGemSetBonuses() const {
    return GemSet::hasGemSetBonuses(_gems);
}

std::optional<int> EmpireCraftItem::gemIdAtAugmentSlot(int augmentId) const {
    const Value gem = field("augments"_k)[Key(std::to_string(augmentId))];
    return gem.isPresent() ? gem.optionalInteger() : std::nullopt;
}

// Gem slots

int EmpireCraftItem::getHighestGemSlotUsed() const {
    // The map is ordered by slot, so the last key is the highest: gems in slots 1 and 3 give 3,
    // not the count of 2.
    return _gems.empty() ? 0 : _gems.rbegin()->first;
}

// Relics share the core bonuses although they are recipes: a relic of type ring gives
// fourthgem_core_ring.
std::string EmpireCraftItem::getFourthGemBonusName() const {
    return "fourthgem_" + std::string(isRelic() || isCore() ? "core" : "normal") + "_" + getType();
}

std::string EmpireCraftItem::getGemSlotBonusName() const {
    return "unlock_n_" + std::string(isRelic() || isCore() ? "core" : "normal") + "_gem_slots_" + getType();
}

// The first active feature decides, and the rules do not combine. The override hero matters only
// under GearSlotUnlockBonus; the other two rules read the city.
bool EmpireCraftItem::isGemSlotUnlocked(int gemSlot, const Hero* overrideHero) const {
    if (GameFeatureProvince::isActive("GearSlotUnlockBonus")) {
        // The reference is kept in a local so that the raw pointer below stays valid.
        const Ref<Hero> wearer = overrideHero ? nullptr : getEquipHeroRecord();
        const Hero* hero = overrideHero ? overrideHero : wearer.get();
        // Here the bonus is a number of slots: 2 opens slots 1 and 2 but not 3. Without a hero
        // every slot is locked.
        return hero && hero->getHeroBonus(getGemSlotBonusName()) >= gemSlot;
    }
    // Under this rule a bonus above 0 opens all slots alike, whatever gemSlot is.
    if (GameFeatureProvince::isActive("GemSlotUnlockBonus"))
        return cityHeroBonus(getGemSlotBonusName()) > 0;
    if (gemSlot < CraftGem::kSpecialGemSlotId)
        return true;
    return cityHeroBonus(getFourthGemBonusName()) > 0;
}

// Life time

double EmpireCraftItem::getRawDuration() const {
    if (isCore()) {
        // Once a hidden recipe is set, the core's own duration is no longer used, even if the
        // recipe cannot be found; the result is then 0.
        if (integer("hidden_recipe_id"_k) != 0) {
            const CraftCoreHiddenRecipe* hidden = getHiddenRecipe();
            return hidden ? hidden->number("output_duration"_k) : 0;
        }
        return _sitem ? _sitem->number("output_duration"_k) : 0;
    }
    // isRelic has checked _sitem, so it can be used here directly. Durations are keyed by the
    // quality written as text.
    if (isRelic())
        return _sitem->row("durations"_k).number(Key(std::to_string(quality())));
    return 0;
}

// The two bonuses are added before multiplying: 1000 with 0.2 and 0.1 gives 1300, not 1320. Gear
// without a raw duration stays at 0.
double EmpireCraftItem::getDuration() const {
    return getRawDuration() * (1 + cityHeroBonus("relic_duration") + number("craft_time_bonus"_k));
}

bool EmpireCraftItem::isMaxQuality() const {
    return quality() >= CraftItemQuality::getLegendaryQualityValue();
}

bool EmpireCraftItem::isUnique() const {
    return isRecipe() && CraftRecipe::isRecipeUnique(CraftRecipe::Get(item_id()));
}

// Equipment

Ref<Object> EmpireCraftItem::getEquipHero() const {
    if (_otherPlayers)
        return _wearer.lock();
    return getEquipHeroRecord();
}

// Another player's wearer may be an object of another kind or already gone; both give null, so
// callers have to check.
Ref<Hero> EmpireCraftItem::getEquipHeroRecord() const {
    if (_otherPlayers) {
        const Ref<Object> wearer = _wearer.lock();
        return Ref<Hero>(dynamic_cast<Hero*>(wearer.get()));
    }
    return isEquipped() ? Hero::Get(equip_hero()) : nullptr;
}

// A hero whose record is not found does not count as unavailable.
bool EmpireCraftItem::isEquippedToUnavailableHero() const {
    const Ref<Hero> hero = isEquipped() ? getEquipHeroRecord() : nullptr;
    return hero && !hero->isAvailable();
}

// Equip slots 5 to 7 are accessory slots 1 to 3, so slot 6 gives 2.
std::optional<int> EmpireCraftItem::getEquipAccessorySlot() const {
    const int slot = equip_slot();
    if (slot >= 5 && slot <= 7)
        return slot - 4;
    return std::nullopt;
}

std::string EmpireCraftItem::getEquipHeroIcon() const {
    if (!isEquipped())
        return {};
    const Ref<Hero> hero = getEquipHeroRecord();
    // Level 1 is used when the hero's record is not found, so a picture can still be looked up by
    // id.
    const Fields asset = HeroDisplayUtil::GetHeroAssetData(equip_hero(), hero ? hero->getLevel() : 1);
    return asset.exists() ? asset.text("profile_image"_k) : std::string();
}

std::string EmpireCraftItem::getEquipHeroProfileImage() const {
    if (!isEquipped())
        return {};
    const Ref<Hero> hero = getEquipHeroRecord();
    return HeroDisplayUtil::GetProfileImage(equip_hero(), hero ? hero->getLevel() : 1).value_or("");
}

// Gear buffs

const std::map<int, Ref<EmpireCraftItemBuff>>& EmpireCraftItem::getEmpireCraftItemBuffs() const {
    return EmpireCraftItemBuff::GetBuffs(*this);
}

// Takes the entry with the lowest key when there are several.
Ref<EmpireCraftItemBuff> EmpireCraftItem::getBuff() const {
    const auto& buffs = getEmpireCraftItemBuffs();
    return buffs.empty() ? nullptr : buffs.begin()->second;
}

bool EmpireCraftItem::hasBuff() const {
    // Testing _otherPlayers first means that buffs are never looked up for another player's piece.
    return !_otherPlayers && getBuff();
}

Value EmpireCraftItem::getField(Key name) const {
    // The list has a place for each slot, with false for an empty one, so positions keep matching
    // slots: gems in 1 and 3 give gem, false, gem, false.
    if (name == "gems"_k && !_otherPlayers) {
        Value gems = Value::list();
        for (int slot = 1; slot <= kGemSlots; ++slot) {
            const auto found = _gems.find(slot);
            gems.push(found == _gems.end() ? Value(false) : Value(found->second));
        }
        return gems;
    }
    // Both names give the worked-out base stats, not the map as the server sent it.
    if (name == "benefits"_k || name == "benefit"_k)
        return Counts::toValue(_benefits);
    if (name == "sitem"_k)
        return Value(_sitem);
    if (name == "new"_k)
        return _new;
    // The record's key goes first; a piece without one, such as another player's, falls back on
    // the base lookup.
    if (name == "id"_k)
        return key().empty() ? SyncedData::getField(name) : Value(key());
    if (name == "classname"_k)
        return "EmpireCraftItem";
    return SyncedData::getField(name);
}

} // namespace veldrane
