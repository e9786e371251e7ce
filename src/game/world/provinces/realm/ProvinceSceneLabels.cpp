/*
 * Builds the text labels of the realm overview and keeps them current while it is shown. The ruler
 * strings of an entry are worked out first, and the label builders then hang text nodes on the
 * entry's big and small containers. They share one helper, which also enters detail texts and "you
 * are here" texts in numbered maps of the scene. Zoom changes and the player's own province later
 * switch those nodes on and off through the maps. Contest and arena countdowns are rewritten by
 * two timers that each tick sets anew while something is left to count.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Font.h"
#include "framework/engine/Localizator.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/world/TileLocation.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRTimer.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <cmath>

namespace veldrane {

using namespace scenegraph;

namespace {

// The step from one small line to the next. Smaller y is lower on screen, so the builders subtract
// it.
constexpr double kLine = 13;
constexpr double kDay = 86400;
// Counted in bytes, before the dots are added.
constexpr std::size_t kRulerLength = 14;

const ColorB kText{255, 255, 255, 255};
const ColorB kShadow{0, 0, 0, 255};
const ColorB kBlue{203, 203, 255, 255};
const ColorB kTitleBuff{0, 181, 247, 255};
const ColorB kTitleDebuff{255, 0, 0, 255};
const ColorB kYellow{255, 255, 51, 255};
const ColorB kGreen{0, 255, 0, 255};
const ColorB kLightRed{255, 90, 90, 255};
const ColorB kAncient{232, 102, 8, 255};
const ColorB kPopulationLow{255, 153, 0, 255};
const ColorB kPopulationHigh{255, 0, 0, 255};

/// Only the printable characters of the ASCII range.
std::string printable(std::string_view text) {
    std::string kept;
    // Bytes of multi-byte UTF-8 characters fall outside this range whether char is signed or not,
    // so a name written wholly in such characters comes out empty.
    for (const char c : text)
        if (c >= 0x20 && c < 0x7f)
            kept += c;
    return kept;
}

// A text of 14 characters stays whole, while one of 15 becomes its first 14 and three dots.
std::string shortened(const std::string& text) {
    return text.size() > kRulerLength ? text.substr(0, kRulerLength) + "..." : text;
}

// The filter runs on name and tag apart, but the cut comes after they are joined, so whatever the
// display name adds counts towards the limit.
std::string rulerText(std::string_view name, std::string_view tag) {
    return shortened(AllianceController::genDisplayName(printable(name), printable(tag)));
}

// A province without an opening time is not new. The limit is 604800 seconds and is itself
// excluded, and an opening time still ahead gives a negative age, which counts as new.
bool isNew(const Province& province) {
    const std::optional<double> opened = province.optionalNumber("open_ts"_k);
    return opened && serverTime() - *opened < 7 * kDay;
}

} // namespace

// Must run before the label builders, which read both strings. An empty owner string tells them to
// leave that line out: a battle arena gets neither string, a contested province only the alliance
// one.
void ProvinceScene::computeDisplayStrings(Entry& entry) const {
    const Province& province = *entry.province;
    const char* rulerKey = province.isSuperWonder()           ? "kingdom_emperor"
                           : province.isRegionalSuperWonder() ? "kingdom_duke"
                                                              : "kingdom_king";
    entry.alliance_display_string.clear();
    entry.owner_display_string.clear();
    if (province.isBattleArena())
        return;
    // A running contest hides the ruler even when a king is recorded. Without an end time, or once
    // it has passed, the ruler is told as usual.
    if (const std::optional<double> end = province.contest_end_time(); end && getWonderContestedTime(*end) > 0) {
        entry.alliance_display_string = localize("kingdom_contested");
        return;
    }
    const std::string king = province.text("king_name"_k);
    if (king.empty()) {
        const std::string none = localize("wonder_popup_no_alliance");
        entry.alliance_display_string = localize("kingdom_ruling_alliance", {{"name", none}});
        entry.owner_display_string = localize(rulerKey, {{"name", none}});
        return;
    }
    const std::string tag = province.text("alliance_tag"_k);
    entry.owner_display_string = localize(rulerKey, {{"name", rulerText(king, tag)}});
    // A king of no alliance is told as such, not by a blank.
    const std::string alliance = rulerText(province.text("alliance_name"_k), tag);
    entry.alliance_display_string = localize(
        "kingdom_ruling_alliance", {{"name", alliance.empty() ? localize("wonder_popup_no_alliance") : alliance}});
}

// Adds one text to a container and returns its drawn width in the units of the offset, so that a
// caller can set another text right after it. The own scale enlarges the text but does not move
// it.
double ProvinceScene::_addInfoTextNode(const Ref<Node>& container, bool big, Vector3f offset, const std::string& text,
                                       ColorB colour, std::optional<double> ownScale, bool detail,
                                       std::optional<int> youAreHere, std::string name) {
    const auto node = make<TextNode>(text, gfx::TextAlign::Left, VerticalAlign::Top);
    const Font font = Font::Get("FreeSans.otf", big ? "large" : "small", true);
    node->setFont(font.face, font.size);
    node->setColor(colour);
    node->setShadow(kShadow);
    if (!name.empty())
        node->setName(std::move(name));
    if (ownScale)
        node->setScale({static_cast<float>(*ownScale), static_cast<float>(*ownScale), 1});
    // The container's scale would shrink or stretch the offset too, so it is divided out: at scale
    // 0.5 an offset of -50 is stored as -100 and lands at -50 again. No component of the scale may
    // be zero.
    const Vector3f scale = container->getScale();
    node->setPosition({offset.x / scale.x, offset.y / scale.y, offset.z / scale.z});
    container->addChild(node);
    // The number is a running key. The second map lists the numbers by container, so the texts of
    // one container can be found among all of them.
    if (detail) {
        const int number = next_small_text++;
        small_text_nodes[number] = node;
        node_inserted_small_texts[container.get()].push_back(number);
        // updateDetailTexts only touches nodes when the zoom crosses its limit, so a new one has
        // to start in the present state.
        node->setVisible(show_detail_info);
    }
    // Comes after the detail step, so the text in the player's own province keeps the visibility
    // set there and the others are hidden regardless of zoom.
    if (youAreHere) {
        const int number = next_ur_here++;
        ur_here_nodes[number] = {*youAreHere, node};
        node_inserted_ur_here[container.get()].push_back(number);
        // Hidden from the start where the city is not, rather than until the next frame's check.
        const Ref<City> city = City::current();
        if (!city || city->province_id() != *youAreHere)
            node->setVisible(false);
    }
    return node->getTextSize().w * scale.x * ownScale.value_or(1);
}

// Lays the lines out downwards from the block's offset. With -52 the name stands at -52, the "new"
// mark above it at -27, the status at -72, the alliance at -95 and the ruler at -108. Name and
// status stay at any zoom, the lines on the small container are details.
void ProvinceScene::setupTextNodesPerProvince(Entry& entry) {
    const Province& province = *entry.province;
    if (province.isSuperWonderType())
        return setupTextNodesPerSuperWonder(entry);
    const int id = province.province_id();
    const double top = ProvinceSceneVariant::TEXT_BLOCK_OFFSET_Y;
    const auto at = [](double y, double x = -50) { return Vector3f{static_cast<float>(x), static_cast<float>(y), 1}; };
    _addInfoTextNode(entry.bigText, true, at(top), Province::GetProvinceNameByInfo(&province), kText, {}, false, {});
    if (!ProvinceSceneVariant::HIDE_NEW_PROVINCE_TEXT && isNew(province))
        _addInfoTextNode(entry.bigText, true, at(top + 25), localize("kingdom_new"), kYellow, {}, false, {});

    double y = top - 20;
    const bool arenaLike = province.isBattleArena() || province.isTreasureKingdom();
    if (province.showCountdown()) {
        // Whole days, rounded down: 1.9 days left reads as 1, and the last day as 0.
        const int days = toInt(std::floor((province.number("age_end_ts"_k) - serverTime()) / kDay));
        _addInfoTextNode(
            entry.bigText, false, at(y),
            localize("kingdom_status_ending_province", {{"time", std::to_string(days) + localize("formattime_d")}}),
            kBlue, {}, false, {});
    } else if (arenaLike) {
        const Value bounds{{"min_stronghold", province.field("min_stronghold"_k)},
                           {"max_stronghold", province.field("max_stronghold"_k)}};
        _addInfoTextNode(
            entry.bigText, false, at(y),
            localize(province.isBattleArena() ? "battle_arena_kingdom_title" : "treasure_kingdom_title", bounds),
            province.isBattleArena() ? kYellow : kAncient, {}, false, {});
        // The countdown line, and the step down for it, come only with a start time set and an end
        // still ahead.
        const double start = province.number("sovereign_contention_start"_k);
        const double end = province.number("sovereign_contention_end"_k);
        if (start > 0 && end > serverTime()) {
            y -= kLine;
            // Read once, so that the choice of text and the time in it agree.
            const double now = serverTime();
            const std::string text =
                now < start
                    ? localize("battle_arena_opening_in", {{"countdown", NumberFormatter::formatTimer(start - now)}})
                    : localize("battle_arena_closing_in", {{"countdown", NumberFormatter::formatTimer(end - now)}});
            _addInfoTextNode(entry.bigText, false, at(y), text, kYellow, {}, true, {});
            // The labels of a province can be built again, and the timer must not go on writing to
            // the node of the earlier build.
            std::erase_if(battlearena_countdown_text_nodes,
                          [id](const TextCell& cell) { return cell.provinceId == id; });
            // The helper returns a width, not the node, so the node is fetched as the last number
            // listed for this container. No other detail text may be added to it in between.
            const auto& cells = node_inserted_small_texts[entry.bigText.get()];
            battlearena_countdown_text_nodes.push_back({id, small_text_nodes[cells.back()]});
            // Starting cancels the timer already running, so all arenas share one.
            runBattleArenaCountdownTimer(true);
        }
    } else if (province.isAncient()) {
        _addInfoTextNode(entry.bigText, false, at(y), localize("ancient_kingdom_title"), kAncient, {}, false, {});
    } else {
        const double maxTeleport = province.number("max_teleport"_k);
        _addInfoTextNode(entry.bigText, false, at(y),
                         maxTeleport > 0 ? localize("protected_kingdom_title_levels", {{"max_teleport", maxTeleport}})
                                         : localize("protected_kingdom_title"),
                         kBlue, {}, false, {});
    }

    y -= 23;
    _addInfoTextNode(entry.smallText, false, at(y), entry.alliance_display_string, kText, {}, true, {});
    // Empty for a contested province or a battle arena, and then the following lines move up.
    if (!entry.owner_display_string.empty()) {
        y -= kLine;
        _addInfoTextNode(entry.smallText, false, at(y), entry.owner_display_string, kText, {}, true, {});
    }
    if (ProvinceSceneVariant::SHOW_AGE && !province.isBattleArena()) {
        y -= kLine;
        _addInfoTextNode(entry.smallText, false, at(y),
                         localize("kingdom_age", {{"age", std::floor(province.getOpenAgeInDays())}}), kText, {}, true,
                         {});
    }
    // Without a title record there is no line and no gap.
    if (const WonderBuff* title = WonderBuff::Get(province.integer("super_title_id"_k))) {
        y -= kLine;
        _addInfoTextNode(entry.smallText, false, at(y), localize(title->text("province_title"_k)),
                         title->integer("buff"_k) == 1 ? kTitleBuff : kTitleDebuff, {}, true, {});
    }
    if (ProvinceSceneVariant::SHOW_POPULATION) {
        y -= kLine;
        const int density = province.integer("density"_k);
        const double width = _addInfoTextNode(entry.smallText, false, at(y),
                                              arenaLike ? " " : localize("kingdom_population"), kText, {}, true, {});
        const char* levels[] = {"density_low", "density_med", "density_high"};
        // The level counts from 1 and the array from 0, so 3 picks "density_high". Any other value
        // leaves the heading alone, and the word starts where the heading ends.
        if (density >= 1 && density <= 3)
            _addInfoTextNode(entry.smallText, false, at(y, -50 + width),
                             arenaLike ? " " : " " + localize(levels[density - 1]),
                             density == 3 ? kPopulationHigh : kPopulationLow, {}, true, {});
    }
    // A battle arena's alliance line is empty, so the label goes one step up, from -95 to -82 when
    // no countdown shows. Elsewhere it takes the next free line.
    y = arenaLike ? y + kLine : y - kLine;
    _addInfoTextNode(entry.smallText, false, at(y, -30), localize("you_are_here_kingdom"), kBlue, {}, true, id);
}

// Shows no alliance line, unlike the common labels, and takes its height from the sheet constants.
void ProvinceScene::setupTextNodesPerSuperWonder(Entry& entry) {
    const Province& province = *entry.province;
    const int id = province.province_id();
    const double top = SheetConstants::GetNumber("WORLDART", "PROVINCE_SW_TEXT_OFFSET_Y", 0);
    // About 1.67 times the container's own text size. The line steps stay as they are, since
    // positions ignore this scale.
    const double own = 0.5 / 0.3;
    const auto at = [](double y) { return Vector3f{-50, static_cast<float>(y), 1}; };
    // Dummy provinces and those of other isolation groups carry their own name. The others are
    // looked up by id, with the own name as the fallback.
    const std::string name = province.isDummyProvince() || province.isOtherIsoProvince()
                                 ? province.name()
                                 : Province::getProvinceName(id).value_or(province.name());
    _addInfoTextNode(entry.bigText, true, at(top), name, kText, own, false, {});
    if (!ProvinceSceneVariant::HIDE_NEW_PROVINCE_TEXT && isNew(province))
        _addInfoTextNode(entry.bigText, true, at(top + 25), localize("kingdom_new"), kYellow, own, false, {});
    double y = top - 20;
    if (!entry.owner_display_string.empty()) {
        _addInfoTextNode(entry.smallText, false, at(y), entry.owner_display_string, kText, own, true, {});
        y -= kLine;
    }
    // The opening is counted down first, and the end only once no time to the start is left.
    const double toStart = getWonderContestedTime(province.number("contest_start_time"_k));
    const double toEnd = getWonderContestedTime(province.number("contest_end_time"_k));
    if (toStart > 0 || toEnd > 0) {
        // The timer finds the text by this name under the entry's present container, so it still
        // works after the labels are rebuilt. Province 12 gets "sw_countdown_12".
        const std::string node = "sw_countdown_" + std::to_string(id);
        const bool before = toStart > 0;
        _addInfoTextNode(
            entry.smallText, false, at(y),
            before ? localize("superwonder_opening", {{"time", NumberFormatter::formatTimer(toStart)}})
                   : localize("super_wonder_popup_contested_time", {{"time", NumberFormatter::formatTimer(toEnd)}}),
            before ? kLightRed : kYellow, own, true, {}, node);
        superwonder_countdown_text_nodes[id] = node;
        runSuperWonderCountdownTimer(true);
        y -= kLine;
    }
    _addInfoTextNode(entry.smallText, false, at(y), localize("you_are_here_kingdom"), kBlue, own, true, id);
}

// Both texts are no details, so they stay at any zoom. The "new" mark follows the same seven-day
// limit as for provinces, unless the build hides it.
void ProvinceScene::setupTextNodesPerIsolationGroup(Entry& entry) {
    const double top = ProvinceSceneVariant::TEXT_BLOCK_OFFSET_Y;
    _addInfoTextNode(entry.bigText, true, {-50, static_cast<float>(top), 1},
                     localize("isolation_group_name", {{"group_id", entry.group["group_id"_k]}}), kText, {}, false, {});
    if (!ProvinceSceneVariant::HIDE_NEW_ISOLATION_GROUP_TEXT &&
        serverTime() - entry.group["created_ts"_k].number() < 7 * kDay)
        _addInfoTextNode(entry.bigText, true, {-50, static_cast<float>(top + 25), 1}, localize("kingdom_new"), kGreen,
                         {}, false, {});
}

// Acts only when the zoom crosses the limit. A zoom of exactly 0.95 still counts as hidden.
void ProvinceScene::updateDetailTexts() {
    const bool shown = getZoomLevel() > kDetailZoom;
    if (shown == show_detail_info)
        return;
    show_detail_info = shown;
    for (const auto& [number, node] : small_text_nodes)
        node->setVisible(shown);
    // The loop above has also shown the "you are here" texts of other provinces. Clearing the
    // remembered province makes the next call go through them again and hide those.
    if (shown) {
        current_province_id = 0;
        _updateYouAreHereText();
    }
}

// The province is remembered only once a text for it was found. Until its labels exist each call
// goes through the nodes again, and afterwards calls return early until the city's province
// changes.
void ProvinceScene::_updateYouAreHereText() {
    const Ref<City> city = City::current();
    if (!city || !city->map())
        return;
    const int here = city->province_id();
    if (current_province_id == here)
        return;
    for (const auto& [number, cell] : ur_here_nodes) {
        const bool isHere = cell.provinceId == here;
        cell.node->setVisible(isHere && show_detail_info);
        if (isHere)
            current_province_id = here;
    }
}

// Cancels before it replaces, so at most one timer runs. Each tick calls this again, which sets
// the next timer or clears it.
void ProvinceScene::runSuperWonderCountdownTimer(bool start) {
    if (superwonder_timer)
        superwonder_timer->cancel();
    superwonder_timer =
        start ? make<ZRTimer>(1.0, false, guard([this] { updateSuperWonderContestedTime(); })) : Ref<ZRTimer>();
}

void ProvinceScene::updateSuperWonderContestedTime() {
    bool active = false;
    for (const auto& [id, name] : superwonder_countdown_text_nodes) {
        Entry* entry = getProvinceNodeInfo(id);
        // A province whose labels are gone ends the ticking for all of them. Building the labels
        // of a super wonder starts it again.
        if (!entry || !entry->smallText) {
            log::warning("cannot find the text scene node for %s", id);
            return runSuperWonderCountdownTimer(false);
        }
        const auto node = entry->smallText->findNamedSubNode(name).as<TextNode>();
        if (!node) {
            log::warning("cannot find the text node for %s", id);
            return runSuperWonderCountdownTimer(false);
        }
        const double toStart = getWonderContestedTime(entry->province->number("contest_start_time"_k));
        const double toEnd = getWonderContestedTime(entry->province->number("contest_end_time"_k));
        if (toStart > 0) {
            node->setText(localize("superwonder_opening", {{"time", NumberFormatter::formatTimer(toStart)}}));
            active = true;
        } else if (toEnd > 0) {
            node->setText(
                localize("super_wonder_popup_contested_time", {{"time", NumberFormatter::formatTimer(toEnd)}}));
            active = true;
        } else {
            // Both times have run out, so the text is blanked and the scene marked as out of date.
            node->setText({});
            dirty = true;
        }
    }
    // One countdown still running is enough to set the next tick.
    runSuperWonderCountdownTimer(active);
}

void ProvinceScene::runBattleArenaCountdownTimer(bool start) {
    if (battlearena_timer)
        battlearena_timer->cancel();
    battlearena_timer =
        start ? make<ZRTimer>(1.0, false, guard([this] { updateBattleArenaContestedTime(); })) : Ref<ZRTimer>();
}

// Works on the kept nodes directly, without looking up the entry. With the start 60 seconds ahead
// and the end 360, it counts 60 down to the opening and then 300 to the closing.
void ProvinceScene::updateBattleArenaContestedTime() {
    std::vector<TextCell> kept;
    for (const TextCell& cell : battlearena_countdown_text_nodes) {
        const Ref<Province> province = Province::getProvinceInfo(cell.provinceId);
        const double now = serverTime();
        // A province no longer known gives zero for both times and so drops out like a finished
        // one.
        const double opening = province ? province->number("sovereign_contention_start"_k) - now : 0;
        const double closing = province ? province->number("sovereign_contention_end"_k) - now : 0;
        if (opening > 0) {
            cell.node->setText(
                localize("battle_arena_opening_in", {{"countdown", NumberFormatter::formatTimer(opening)}}));
            kept.push_back(cell);
        } else if (closing > 0) {
            cell.node->setText(
                localize("battle_arena_closing_in", {{"countdown", NumberFormatter::formatTimer(closing)}}));
            kept.push_back(cell);
        } else {
            dirty = true;
        }
    }
    // The list is replaced before the timer call, which goes by whether any countdown is left.
    battlearena_countdown_text_nodes = std::move(kept);
    runBattleArenaCountdownTimer(!battlearena_countdown_text_nodes.empty());
}

} // namespace veldrane
