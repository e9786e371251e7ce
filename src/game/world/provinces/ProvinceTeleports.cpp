/*
 * Decides which kind of teleport, if any, takes a city from one province to a tile in another.
 * GetTeleportChoice looks up both provinces and hands the question to one of two helpers,
 * depending on whether the destination is the home province; these try the kinds in a fixed order
 * and the first that fits wins. The Province predicates below supply the rule for each kind,
 * drawing on status, contest times, level and feature switches. Two last checks can still turn the
 * helper's answer into a refusal with a reason.
 */
#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEvents.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

constexpr std::string_view kLegendaryTeleportUid = "pi_major_teleport_targetted";

// Gives 0 when there is no empire, which callers treat as having no home.
int homeProvinceId() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->home_province_id() : 0;
}

bool listsHome(const Value& provinces, int home) {
    for (const Value& province : provinces.items())
        if (province.number() == home)
            return true;
    return false;
}

/// How far a young empire may still use the beginner teleport, and whether a city bonus forbids it to leave.
struct BeginnerTeleport {
    bool possible = false;
    bool blocked = false;
};

// Without an empire the beginner teleport is impossible; without a city it is merely not blocked.
// The two flags are kept apart because a blocked beginner gets different answers from one who
// never qualified.
BeginnerTeleport beginnerTeleport(const Province& dest) {
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    return {.possible = dest.isAllowedBabyTeleport() && empire && empire->canUseBeginnersTeleport(),
            .blocked = city && city->getCityBonus("disable_beginner_teleport_out") > 0};
}

// Ancient to ancient needs no switch, while each mixed direction has a feature of its own. Open to
// open is false here, so such a move has to qualify by another kind.
bool ancientAdvanced(const Province& from, const Province& dest) {
    if (from.isAncient() && dest.isAncient())
        return true;
    if (GameFeatureProvince::isActive("AllowTeleportFromAncientToOpenFeature") && from.isAncient() && dest.isOpen())
        return true;
    return GameFeatureProvince::isActive("AllowTeleportFromOpenToAncientFeature") && from.isOpen() && dest.isAncient();
}

TeleportChoice intoOtherProvince(const Province& from, const Province& dest, int home, BeginnerTeleport beginner,
                                 bool& prevented) {
    // Set before any return, so the caller can explain a refusal by the block, but it matters only
    // if none of the kinds below fits.
    prevented = beginner.possible && beginner.blocked;
    const int fromId = from.province_id();
    const int destId = dest.province_id();
    if (beginner.possible && !beginner.blocked)
        return {Province::kBabyTeleportChoice};
    // This check starts from the home province, whereas the event check under the legendary case
    // starts from the province being left.
    if (dest.isAllowedInvadeTeleport(home, destId))
        return {Province::kInvadeTeleportChoice};
    if (ancientAdvanced(from, dest))
        return {Province::kAncientAdvancedTeleportChoice};
    if (dest.isAllowedLegendaryTeleport()) {
        // A running event between the two provinces turns the legendary teleport into an advanced
        // one.
        if (GameEvents::canTeleport(fromId, destId))
            return {Province::kAdvancedTeleportChoice, "ad"};
        return {Province::kLegendaryTeleportChoice};
    }
    if (dest.isAllowedEpicTeleport())
        return {Province::kEpicTeleportChoice};
    if (dest.isAllowedSpecialTeleport())
        return {Province::kSpecialTeleportChoice};
    return {Province::kNoTeleportChoice};
}

TeleportChoice intoHomeProvince(const Province& from, const Province& dest, BeginnerTeleport beginner) {
    const int fromId = from.province_id();
    const int destId = dest.province_id();
    const bool elsewhere = fromId != destId;
    // The block counts only when the move changes province. From 7 to 7 a blocked beginner skips
    // this branch and still gets the beginner teleport below; from 5 to 7 it falls back to the
    // advanced, legendary or return-home kinds.
    if (elsewhere && beginner.possible && beginner.blocked) {
        if (dest.isAllowedLegendaryTeleport() && GameEvents::canTeleport(fromId, destId))
            return {Province::kAdvancedTeleportChoice, "ad"};
        if (dest.isAllowedLegendaryTeleport())
            return {Province::kLegendaryTeleportChoice, "in"};
        if (dest.isAllowedReturnHomeTeleport(fromId, destId))
            return {Province::kReturnHomeTeleportChoice, "in"};
        return {Province::kAdvancedTeleportChoice, "in"};
    }
    if (beginner.possible)
        return {Province::kBabyTeleportChoice, "in"};
    if (dest.isAllowedReturnHomeTeleport(fromId, destId))
        return {Province::kReturnHomeTeleportChoice, "in"};
    // Unlike a move into a foreign province, a move into the home province is never refused here:
    // the advanced teleport is the last resort.
    return {Province::kAdvancedTeleportChoice, "in"};
}

} // namespace

bool Province::isInContention() const {
    const double now = serverTime();
    // The start belongs to the contest and the end does not: with 100 and 200, the moment 100
    // counts and 200 no longer does.
    if (number("sovereign_contention_start"_k) <= now && now < number("sovereign_contention_end"_k))
        return true;
    log::info("Province.%s does not have sovereign contention.", province_id());
    return false;
}

bool Province::admitsByContention() const {
    if (!isInContention())
        return false;
    const Value from = field("from_province_ids"_k);
    const int home = homeProvinceId();
    // A missing list refuses everyone instead of admitting everyone, and so does a player without
    // a home.
    if (!from.isList() || home == 0 || !listsHome(from, home))
        return false;
    const int level = Empire::getLevel();
    // Both bounds are inclusive: with 10 and 20, levels 10 and 20 are let in, 9 and 21 are not.
    return number("min_stronghold"_k) <= level && level <= number("max_stronghold"_k);
}

bool Province::isAllowedBabyTeleport() const {
    return isRegularWonder() && (status() == kStatusOpen || status() == kStatusAncient || status() == kStatusLocked);
}

// The kinds of province are sorted out from the special to the plain, and each special branch
// returns its own verdict. Only what gets past them depends on the legendary item and the level
// cap.
bool Province::isAllowedLegendaryTeleport() const {
    if (isRegionalSuperWonder()) {
        if (!hasContentionStarted()) {
            log::info("Province.%s does not have sovereign contention.", province_id());
            return false;
        }
        return field("from_province_ids"_k).isList() && isUserAllowedInBattleArena().allowed;
    }
    // While the regional feature is active, a super wonder that is not regional takes no legendary
    // teleport at all.
    if (isSuperWonder() && GameFeatureProvince::isActive("RegionalSuperWonderFeature"))
        return false;
    if (isSuperWonder()) {
        // An end time of 0 means that no contest is set, so nobody gets in whatever their level.
        if (number("contest_end_time"_k) == 0)
            return false;
        return Empire::getLevel() >=
               SheetConstants::GetNumber("USER", "SUPERWONDER_TELEPORT_LEVEL", DEFAULT_SUPERWONDER_TELEPORT_LEVEL);
    }
    const bool isHome = province_id() == homeProvinceId();
    if (isTreasureKingdom() && !isHome)
        return false;
    const FavorItem* legendary = FavorItem::GetByUID(kLegendaryTeleportUid);
    if (!legendary || !legendary->isPurchasable())
        return false;
    // The level cap does not apply at home, but the item must still be purchasable, which is why
    // this comes after that check.
    if (isHome)
        return true;
    const double maxTeleport = number("max_teleport"_k);
    // A cap of 0 closes the province to this teleport. With a cap of 5, level 5 still passes and
    // level 6 does not.
    return maxTeleport > 0 && Empire::getLevel() <= maxTeleport;
}

bool Province::isAllowedEpicTeleport() const {
    return isBattleArena() && admitsByContention();
}

bool Province::isAllowedInvadeTeleport(int fromProvinceId, int toProvinceId) const {
    if (isTreasureKingdom() && province_id() != homeProvinceId())
        return false;
    return GameEvents::canTeleport(fromProvinceId, toProvinceId);
}

bool Province::isAllowedSpecialTeleport() const {
    return isTreasureKingdom() && admitsByContention();
}

bool Province::isAllowedReturnHomeTeleport(int fromProvinceId, int toProvinceId) const {
    const int home = homeProvinceId();
    // The origin must not be home, so a move within the home province is not a return.
    return GameFeatureProvince::isActive("ReturnHomeTeleportFeature") && toProvinceId == home && fromProvinceId != home;
}

std::string ProvinceVariant::getInvadeTeleportItem() {
    return "item_kvk_event_teleport";
}

std::string Province::GetInvadeTeleportUID() {
    return ProvinceVariant::getInvadeTeleportItem();
}

TeleportChoice Province::GetTeleportChoice(int fromProvinceId, const Fields& destTile,
                                           std::optional<int> homeProvinceId) {
    // The province id may sit on the tile itself or one level down in its data; the tile's own
    // value wins.
    const int destId = destTile.has("province_id"_k) ? destTile.integer("province_id"_k)
                                                     : Fields(destTile.field("data"_k)).integer("province_id"_k);
    const int home = homeProvinceId.value_or(veldrane::homeProvinceId());
    const Ref<Province> from = getProvinceInfo(fromProvinceId);
    const Ref<Province> dest = getProvinceInfo(destId);
    if (!from || !dest)
        return {kNoTeleportChoice};
    const bool elsewhere = fromProvinceId != destId;
    // The restriction holds only for leaving the province, so moves within it go on to the checks
    // below.
    if (elsewhere && City::GetProvinceBonus("restricted_teleport") != 0)
        return {kNoTeleportChoice, "out", "cannot_teleport_out"};

    const BeginnerTeleport beginner = beginnerTeleport(*dest);
    bool prevented = false;
    // This default stands when the city moves within a province that is not its home, for example
    // from 5 to 5 with home 7: neither branch below runs.
    TeleportChoice answer{kAdvancedTeleportChoice, "out"};
    if (destId == home)
        answer = intoHomeProvince(*from, *dest, beginner);
    else if (elsewhere)
        answer = intoOtherProvince(*from, *dest, home, beginner, prevented);

    const bool advancedOrInvade = answer.choice == kAdvancedTeleportChoice || answer.choice == kInvadeTeleportChoice;
    // With the wonder forest bonus of the origin, an advanced or invade teleport away from home
    // must land in the wonder area. Other kinds, such as the legendary one, are not held to this.
    // The tile number is read from the tile id field, with the plain id as fallback.
    if (destId != home && from->getBonus("kvk_wonder_forest_teleport") > 0 && advancedOrInvade &&
        !isTileInWonderArea(TileLocation{destId, destTile.integer("chunk_id"_k),
                                         destTile.integer("tile_id"_k, destTile.integer("id"_k))}))
        return {kNoTeleportChoice, "out", "cannot_teleport_outside_wonder_forest"};
    // A blocked beginner who found another way keeps that answer; only one left with nothing is
    // told about the block.
    if (prevented && answer.choice == kNoTeleportChoice)
        return {kNoTeleportChoice, "out", "beginner_teleport_out_disabled_popup_description"};
    return answer;
}

} // namespace veldrane
