#include "game/social/mail/screens/MessagePage.h"

#include "base/Numbers.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/items/icons/ItemComponents.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/Unit.h"
#include "game/social/mail/BattleReportUtils.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/ReportHeader.h"
#include "game/social/mail/ShareMailUtils.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldUtils.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/TileExpansion.h"

#include <fmt/core.h>

#include <cmath>

namespace veldrane::MailScreens {

namespace {

/// A unit's name, whether the report names the unit by its id or by its uid.
std::string unitName(const std::string& unit) {
    if (const Unit* found = Unit::Get(unit))
        return localize(found->getName());
    return localize(unit + "_name");
}

/// What a scout counted of each unit, or what each side of a battle brought and lost: the attacker's troops were
/// sent, the defender's stood at the place, so each side's line says so.
std::string troopsLine(const Value& troops, std::string_view lineKey = "battlereport_troops_line") {
    std::string lines;
    for (const auto& [unit, counts] : troops.fields())
        lines += counts.isNumber() ? fmt::format("{}: {}\n", unitName(unit), comma_format(counts.number()))
                                   : localize(lineKey, {{"unit", unitName(unit)},
                                                        {"sent", comma_format(counts["sent"_k].number())},
                                                        {"lost", comma_format(counts["lost"_k].number())}}) +
                                         "\n";
    return lines.empty() ? localize("report_no_troops") : lines;
}

/// A hero as a report names it: one that keeps its kind's name in the player's language, one that its owner renamed
/// by the owner's own text.
std::string heroName(const Value& hero) {
    return Hero::DisplayName(hero["name"_k].text());
}

/// The hero who led a side.
std::string heroLine(const Value& side) {
    const Value hero = side["hero"_k];
    const std::string name = heroName(hero);
    if (name.empty())
        return {};
    return localize("battlereport_hero", {{"name", name}, {"level", hero["level"_k].integer(1)}});
}

std::string resourcesLine(const Value& amounts) {
    std::string lines;
    for (const auto& [uid, amount] : amounts.fields())
        lines += fmt::format("{} {}\n", comma_format(amount.number()), localize(uid + "_name"));
    return lines.empty() ? localize("report_nothing") : lines;
}

/// Each reward item by its title with its count, as item lists name them ("1,000 Food", "1,000 Food × 3"); an amount
/// of a currency reads as the amount before its name, as loot does.
std::string rewardsLines(const Value& rewards) {
    const StaticClass* currencies = StaticData::FindClass("Currency");
    std::string lines;
    for (const auto& [uid, count] : rewards.fields()) {
        const bool currency = currencies && currencies->GetByUID(uid);
        const std::optional<std::string> title =
            currency ? std::nullopt : ComItemTitle::GetTitle(uid, std::nullopt, count.number());
        lines += title ? *title + "\n" : fmt::format("{} {}\n", comma_format(count.number()), localize(uid + "_name"));
    }
    return lines.empty() ? localize("report_nothing") : lines;
}

/// A creature's or camp's health as a report shows it, in whole points rounded up, so that a foe still standing never
/// reads 0; the damage is what the two shown healths differ by, so that the figures always add up.
struct FoeHealth {
    double health;
    double most;
    double damage;
};

FoeHealth foeHealth(const Value& foe) {
    const double health = std::ceil(std::max(0.0, foe["health"_k].number()));
    const double before = std::ceil(std::max(0.0, foe["health_before"_k].number(health)));
    return {health, std::ceil(foe["max_health"_k].number()), std::max(0.0, before - health)};
}

/// The hero's card of a report: what it learnt and the level it reached.
void showHeroGain(MessagePage& page, const Value& hero) {
    if (const std::string name = heroName(hero); !name.empty())
        page.setLocalizedText("hero_name", "heropvereport_hero_named", {{"name", name}});
    page.setLocalizedText("hero_experience", "heropvereport_experience",
                          {{"experience", comma_format(hero["experience"_k].number())}});
    const int before = hero["level_before"_k].integer(1);
    const int level = hero["level"_k].integer(before);
    page.setVisible("hero_level_up", level > before);
    page.setLocalizedText("hero_level_up", "heropvereport_level_up", {{"level", level}});
}

/// A battle: who fought whom where, each side's troops, the loot, and sharing with the alliance.
class BattleReportPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        Value data;
        std::int64_t messageId = 0;
        if (isShared()) {
            data = param("data");
        } else if (const std::optional<MailReportData> report = mail().buildReport(Ref<rml::Document>(&document()))) {
            data = report->data;
            messageId = report->message_id;
        }
        const Value combat = data["combat_info"_k];
        const std::string status = combat["status"_k].text();
        setLocalizedText("report_status", status.empty() ? Value("battlereport_draw") : Value(status));
        const bool victory = BattleReportUtils::isVictory(status);
        const bool defeat = BattleReportUtils::isDefeat(status);
        showReportHeader("battlereport_heading",
                         victory  ? "combat_report_win_image.png"
                         : defeat ? "combat_report_lose_image.png"
                                  : "",
                         victory  ? "victory"
                         : defeat ? "defeat"
                                  : "");
        setText("attacker_name", data["attacker_name"_k].text());
        // A foe that is no player, such as a camp, is named by the game's own text.
        const std::string nameKey = data["defender_name_key"_k].text();
        setText("defender_name", data["defender_name"_k].text().empty() && !nameKey.empty()
                                     ? localize(nameKey)
                                     : data["defender_name"_k].text());
        for (const char* side : {"attacker", "defender"}) {
            const std::string hero = heroLine(data[Key(side)]);
            setVisible(std::string(side) + "_hero", !hero.empty());
            setText(std::string(side) + "_hero", hero);
        }
        setText("attacker_troops", troopsLine(data["attacker"_k]["troops"_k]));
        // A creature or camp fights with its health, not with troops: its side tells what the blow took of it.
        if (const Value foe = data["foe"_k]; foe["max_health"_k].number() > 0) {
            const FoeHealth shown = foeHealth(foe);
            setText("defender_troops",
                    localize("heropvereport_health",
                             {{"health", comma_format(shown.health)}, {"max", comma_format(shown.most)}}) +
                        "\n" + localize("battlereport_damage", {{"damage", comma_format(shown.damage)}}));
        } else {
            setText("defender_troops", troopsLine(data["defender"_k]["troops"_k], "battlereport_defender_troops_line"));
        }
        // The hero who led the army tells of what it learnt, where the fight taught it anything.
        const Value hero = data["hero"_k];
        setVisible("hero_block", hero["experience"_k].number() > 0);
        if (hero["experience"_k].number() > 0)
            showHeroGain(*this, hero);
        setText("loot", resourcesLine(data["loot"_k]));
        setVisible("share_button", !isShared() && messageId != 0);
        // The alliance sees the report's kind and outcome beside the link to it.
        const std::string title = fmt::format("{}: {}", localize("battlereport_heading"),
                                              localize(status.empty() ? "battlereport_draw" : status));
        onClick("share_button", [this, messageId, title] {
            ShareMailUtils::ShareReportNetRequest(
                Ref<rml::Document>(&document()), Value(messageId), true, [title](const Value& answer) {
                    ShareMailUtils::ReturnAndPostToChat(ShareMailUtils::sharedReportText(answer, title));
                });
        });
    }
};

/// What a scout saw in a city.
class ScoutReportPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        const Value data = reportData();
        // A place that no player holds, such as a ruin, is named by the game's own text.
        const std::string nameKey = data["target_name_key"_k].text();
        setText("target_name", data["target_name"_k].text().empty() && !nameKey.empty() ? localize(nameKey)
                                                                                        : data["target_name"_k].text());
        setText("scout_resources", resourcesLine(data["resources"_k]));
        setText("scout_troops", troopsLine(data["troops"_k]));
    }
};

/// Another player's scouts were seen at the player's place: who sent them, from where, and the way to their city.
class ScoutedReportPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        const Value data = reportData();
        const std::string tag = data["scout_alliance_tag"_k].text();
        setText("scout_name",
                tag.empty() ? data["scout_name"_k].text() : fmt::format("[{}] {}", tag, data["scout_name"_k].text()));
        const Value home = data["scout_location"_k];
        const int province = home["province_id"_k].integer();
        const int chunk = home["chunk_id"_k].integer();
        const int tile = home["tile_id"_k].integer();
        const bool known = province > 0 && chunk > 0;
        setVisible("scout_from_block", known);
        if (!known)
            return;
        setText("scout_from", WorldUtils::getCoordinateString(province, chunk, tile));
        onClick("scout_goto", [province, chunk, tile] {
            const auto [x, y] = WorldUtils::getTileCoordsVisualXY(chunk, tile);
            WorldUtils::moveToLocation(province, x, y);
        });
    }
};

/// The hero's blows on a creature: the creature, its health, what the hero learnt and what the fight gave.
class HeroPveReportPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        const Value data = reportData();
        const Value foe = data["foe"_k];
        const bool slain = data["slain"_k].truthy();
        showReportHeader("heropvereport_heading", slain ? "combat_report_win_image.png" : "", slain ? "victory" : "");
        setLocalizedText("report_status", slain ? "heropvereport_slain" : "heropvereport_struck");
        setText("foe_name", localize(foe["name"_k].text()));
        setLocalizedText("foe_level", "heropvereport_level", {{"level", foe["level"_k].integer(1)}});
        if (const std::string image = foe["image"_k].text(); !image.empty())
            setImage("foe_image", image);
        const FoeHealth shown = foeHealth(foe);
        setLocalizedText("foe_health", "heropvereport_health",
                         {{"health", comma_format(shown.health)}, {"max", comma_format(shown.most)}});
        setLocalizedText("damage", "heropvereport_damage",
                         {{"attacks", data["attacks"_k].integer(1)}, {"damage", comma_format(shown.damage)}});
        showHeroGain(*this, data["hero"_k]);
        const double points = data["event_points"_k].number();
        setVisible("event_points_block", points > 0);
        setLocalizedText("event_points", "heropvereport_event_points", {{"points", comma_format(points)}});
        if (slain || !data["rewards"_k].empty())
            setText("rewards", resourcesLine(data["rewards"_k]));
        else
            setLocalizedText("rewards", "heropvereport_spoils_later");
    }
};

/// An army home from gathering: the tile it worked, where it lies, what it brought back and who went.
class GatherReportPage final : public MessagePage {
    /// A player's own tile building is named as built; a resource tile by its kind at its level.
    static std::string tileName(const Value& data, int level) {
        if (const ResourceTileExpansion* building =
                ResourceTileExpansion::GetByUID(data["tile_expansion_uid"_k].text()))
            return localize(building->getDisplayName());
        const ResourceTileData* kind = ResourceTileData::GetByUID(data["resource_tile_data_uid"_k].text());
        const std::optional<Fields> row = kind ? kind->getLevelData(level) : std::nullopt;
        const std::optional<std::string> name = row ? row->nonEmptyText("display_name"_k) : std::nullopt;
        return name ? localize(*name) : localize("gatherreport_tile");
    }

    void onLoad() override {
        MessagePage::onLoad();
        const Value data = reportData();
        const int level = data["level"_k].integer(0);
        setText("tile_name", tileName(data, level));
        // A tile whose level the report does not know shows none.
        setVisible("tile_level", level > 0);
        if (level > 0)
            setLocalizedText("tile_level", "gatherreport_level", {{"level", level}});
        const Value where = data["location"_k];
        const int province = where["province_id"_k].integer();
        const int chunk = where["chunk_id"_k].integer();
        const int tile = where["tile_id"_k].integer();
        const bool known = province > 0 && chunk > 0;
        setVisible("tile_goto", known);
        if (known) {
            setText("tile_location", WorldUtils::getCoordinateString(province, chunk, tile));
            onClick("tile_goto", [province, chunk, tile] {
                const auto [x, y] = WorldUtils::getTileCoordsVisualXY(chunk, tile);
                WorldUtils::moveToLocation(province, x, y);
            });
        }
        // A loot cache's pieces come home as items, named as item lists name them.
        setText("gathered", rewardsLines(data["resources"_k]));
        setText("gather_troops", troopsLine(data["troops"_k]));
    }
};

/// A caravan between two members of an alliance: delivered for the sender, received for the member, or turned back
/// with its goods when the member had left the alliance.
class TradeReportPage final : public MessagePage {
    static constexpr int kReceived = 9;
    static constexpr int kReturned = 10;

    void onLoad() override {
        MessagePage::onLoad();
        const auto [data, type] = typedReportData();
        const std::string_view outcome = type == kReceived ? "received" : type == kReturned ? "returned" : "delivered";
        showReportHeader("tradereport_heading", "", type == kReturned ? "defeat" : "victory");
        setLocalizedText("report_status", fmt::format("tradereport_status_{}", outcome));
        setLocalizedText("partner_label", type == kReceived ? "tradereport_partner_from" : "tradereport_partner_to");
        setText("partner_name", data["partner_name"_k].text());
        showLocation(data["location"_k], "partner_location", "partner_goto");
        setText("goods", resourcesLine(data["resources"_k]));
    }
};

/// A ruin taken, with the troops that stay to hold it, or a ruin lost, with the player who took it.
class OccupyReportPage final : public MessagePage {
    static constexpr int kLost = 16;

    void onLoad() override {
        MessagePage::onLoad();
        const auto [data, type] = typedReportData();
        const bool lost = type == kLost;
        showReportHeader("occupyreport_heading", lost ? "" : "combat_report_win_image.png",
                         lost ? "defeat" : "victory");
        setLocalizedText("report_status", lost ? "occupyreport_status_lost" : "occupyreport_status_taken");
        const std::string nameKey = data["target_name_key"_k].text();
        setText("target_name", localize(nameKey.empty() ? std::string("occupyreport_ruin") : nameKey));
        const int level = data["level"_k].integer(0);
        setVisible("target_level", level > 0);
        if (level > 0)
            setLocalizedText("target_level", "occupyreport_level", {{"level", level}});
        showLocation(data["location"_k], "target_location", "target_goto");
        const std::string other = data["other_name"_k].text();
        setVisible("taken_by_block", lost && !other.empty());
        setText("taken_by", other);
        setVisible("holding_block", !lost);
        if (!lost)
            setText("holding_troops", troopsLine(data["troops"_k]));
    }
};

/// The player's alliance took a wonder: which, where, its new king, and how long rallies cannot touch it.
class WonderOccupiedReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("wonderreport_heading", "combat_report_win_image.png");
        const std::string nameKey = data["wonder_name"_k].text();
        setText("wonder_name", localize(nameKey.empty() ? std::string("tile_overlay_wonder") : nameKey));
        showLocation(data["location"_k], "wonder_location", "wonder_goto");
        const std::string tag = data["alliance_tag"_k].text();
        const std::string alliance = data["alliance_name"_k].text();
        setText("alliance_name", tag.empty() ? alliance : fmt::format("[{}] {}", tag, alliance));
        setText("king_name", data["king_name"_k].text());
        showUntil("wonder_shield", "wonderreport_shield", data["protection_end_time"_k].number());
    }
};

/// The player's reign over a wonder's province is over: the title it held and since when, the wonder, and the alliance
/// and the king who took it.
class WonderTitleEndedReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("wondertitlereport_heading", "combat_report_lose_image.png", "defeat");
        setLocalizedText("title_name", data["title"_k].text());
        const double since = data["held_since"_k].number();
        setVisible("held_since", since > 0);
        if (since > 0)
            setLocalizedText("held_since", "wondertitlereport_held_since",
                             {{"time", TimeFormatter::FormatLocalizedTimestampStr(since)}});
        const std::string nameKey = data["wonder_name"_k].text();
        setText("wonder_name", localize(nameKey.empty() ? std::string("tile_overlay_wonder") : nameKey));
        showLocation(data["location"_k], "wonder_location", "wonder_goto");
        setText("alliance_name", taggedName(data["alliance_tag"_k], data["alliance_name"_k]));
        setText("king_name", data["king_name"_k].text());
    }
};

/// The player's peace shield is up: the item that raised it, and when it ends.
class PeaceShieldReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("peaceshieldreport_heading");
        const std::string item = data["item_uid"_k].text();
        const std::optional<std::string> title =
            item.empty() ? std::nullopt : ComItemTitle::GetTitle(item, std::nullopt, 1);
        setVisible("shield_item_block", title.has_value());
        if (title)
            setText("shield_item", *title);
        showUntil("shield_end", "peaceshieldreport_until", data["end_time"_k].number());
    }
};

/// A treasury deposit collected: the deposit by its name, what went in and what came back.
class TreasuryCollectReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("treasuryreport_heading");
        const std::string name = data["name"_k].text();
        setVisible("deposit_name", !name.empty());
        setText("deposit_name", localize(name));
        setText("deposited", rewardsLines(data["deposit_items"_k]));
        setText("returned", rewardsLines(data["rewards"_k]));
    }
};

/// A day's login reward: the streak by its name, its day, and what it gave.
class DailyLoginReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("dailyloginreport_heading");
        const std::string name = data["name"_k].text();
        setVisible("streak_name", !name.empty());
        setText("streak_name", localize(name));
        setLocalizedText("streak_day", "dailyloginreport_day", {{"day", data["step"_k].integer(1)}});
        setText("rewards", rewardsLines(data["rewards"_k]));
    }
};

/// The forge finished a piece: its name, picture and quality.
class CraftingReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("craftreport_heading");
        setText("item_name", localize(data["name"_k].text()));
        if (const std::string image = data["image"_k].text(); !image.empty())
            setImage("item_image", image);
        const CraftItemQuality* quality = CraftItemQuality::Get(data["quality"_k].integer(0));
        setVisible("item_quality", quality != nullptr);
        if (quality)
            setLocalizedText("item_quality", "craftreport_quality", {{"quality", localize(quality->text("name"_k))}});
    }
};

/// A purchase redeemed: the offer by its title, and what it held.
class PurchaseReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("purchasereport_heading");
        const std::string name = data["name"_k].text();
        setVisible("sale_name_block", !name.empty());
        setText("sale_name", localize(name));
        setText("rewards", rewardsLines(data["rewards"_k]));
    }
};

/// A level of the alliance cave cleared: the cave, the level out of how many, the player's share of the prize and the
/// heroes who fought for it.
class CaveLevelReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("apcreport_heading");
        setText("cave_name", localize(data["name"_k].text()));
        setLocalizedText("cave_level", "apcreport_level",
                         {{"level", data["level"_k].integer(1)}, {"levels", data["levels"_k].integer(1)}});
        setVisible("cave_complete", data["cave_complete"_k].truthy());
        setText("rewards", rewardsLines(data["rewards"_k]));
        std::string heroes;
        for (const Value& name : data["heroes"_k].items())
            heroes += (heroes.empty() ? "" : "\n") + name.text();
        setText("cave_heroes", heroes);
    }
};

/// A missile of the player's struck a city: whose, where, and the troops it killed.
class MissileReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("missilereport_heading", "combat_report_win_image.png");
        setText("target_name", taggedName(data["target_alliance_tag"_k], data["target_name"_k]));
        setText("missile_name", localize(data["missile_name"_k].text()));
        showLocation(data["location"_k], "target_location", "target_goto");
        setText("troops", troopsLine(data["troops"_k]));
    }
};

/// Another player's missile at the player's city: who sent it, from where, with which missile, and then either when it
/// lands or what it killed.
class MissileAtCityReportPage final : public MessagePage {
    void onLoad() override {
        const bool hit = document().GetSourceURL() == "missile_hit_report.rml";
        const Value data = hit ? openReport("missilehitreport_heading", "combat_report_lose_image.png", "defeat")
                               : openReport("missiletargetedreport_heading", "", "defeat");
        setText("launcher_name", taggedName(data["launcher_alliance_tag"_k], data["launcher_name"_k]));
        setText("missile_name", localize(data["missile_name"_k].text()));
        showLocation(data["from_location"_k], "from_location", "from_goto");
        if (hit)
            setText("troops", troopsLine(data["troops"_k]));
        else
            showUntil("arrival", "missiletargetedreport_arrival", data["arrival_time"_k].number());
    }
};

/// A missile that came down where the city it was aimed at no longer stood: the launcher's copy names the city's
/// owner, the owner's copy names the launcher, and both say where it landed.
class MissileCancelReportPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        const Value data = reportData();
        // The launcher missed; the owner's city escaped.
        const bool launched = data["launched"_k].truthy();
        showReportHeader("missilecancelreport_heading", "", launched ? "defeat" : "victory");
        setLocalizedText("other_label", launched ? "missilereport_target" : "missilereport_launcher");
        setText("other_name", launched ? taggedName(data["target_alliance_tag"_k], data["target_name"_k])
                                       : taggedName(data["launcher_alliance_tag"_k], data["launcher_name"_k]));
        setText("missile_name", localize(data["missile_name"_k].text()));
        showLocation(data["location"_k], "target_location", "target_goto");
    }
};

/// The player's hero, carried off in a raid, let go by the one who held it.
class HeroReleasedReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("heroreleasedreport_heading", "combat_report_win_image.png");
        setText("hero_name", heroName({{"name", data["hero_name"_k]}}));
        setText("captor_name", data["captor_name"_k].text());
    }
};

/// The account registered: what the registration earned.
class AccountCreatedReportPage final : public MessagePage {
    void onLoad() override {
        const Value data = openReport("qdaccountreport_heading");
        setText("rewards", rewardsLines(data["rewards"_k]));
    }
};

/// Rewards that came by mail.
class RewardsReportPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        setText("rewards", rewardsLines(reportData()["rewards"_k]));
    }
};

/// A help message of the kingdom: its header, then the title, text and tips that its help attachment names.
class HelpPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        const std::optional<MailReportData> help = mail().buildHelp(Ref<rml::Document>(&document()), nullptr);
        const Value data = help ? help->data : Value();
        setLocalizedText("help_title", data["title"_k].text());
        setLocalizedText("help_body", data["body"_k].text());
        const Ref<rml::Element> tips = document().GetElementById("help_tips");
        if (!tips)
            return;
        tips->RemoveAllChildren();
        if (data["tips"_k].isList())
            for (const Value& tip : data["tips"_k].items())
                if (const Ref<rml::Element> line =
                        tips->AppendChildFromRML(Markup::trusted("<div class='help_tip'/>"), true))
                    line->SetInnerText(localize(tip.text()));
    }
};

/// The report documents that the sample content lacks.
constexpr std::string_view kMissingReports[] = {
    "admin_report.rml",
    "bounty_claim_report.rml",
    "generic_report.rml",
    "payout_report.rml",
    "referral_reward_email_report.rml",
    "gameevent_winner_report.rml",
    "translate_for_gold_report.rml",
    "premade_alliance_report.rml",
    "free_teleport_report.rml",
    "translate_for_gold_combined_report.rml",
    "translate_correction_report.rml",
    "digging_report.rml",
    "wonder_dungeon_report.rml",
    "secret_infernoevent_report.rml",
    "black_market_email_report.rml",
    "spender_reward_email.rml",
    "control_point_occupied_report.rml",
    "bundle_report.rml",
    "avatar_reward_email_report.rml",
    "invitetorealm_report.rml",
    "gameevent_benefits_report.rml",
    "v_scout_report.rml",
    "blog.rml",
    "alliance_helps.rml",
};

} // namespace

void MessagePage::showLocation(const Value& where, std::string_view textId, std::string_view buttonId) {
    const int province = where["province_id"_k].integer();
    const int chunk = where["chunk_id"_k].integer();
    const int tile = where["tile_id"_k].integer();
    const bool known = province > 0 && chunk > 0;
    setVisible(textId, known);
    setVisible(buttonId, known);
    if (!known)
        return;
    setText(textId, WorldUtils::getCoordinateString(province, chunk, tile));
    onClick(buttonId, [province, chunk, tile] {
        const auto [x, y] = WorldUtils::getTileCoordsVisualXY(chunk, tile);
        WorldUtils::moveToLocation(province, x, y);
    });
}

void RegisterReportPages() {
    Documents::Register<BattleReportPage>("battle_report.rml");
    Documents::Register<ScoutReportPage>("scout_report.rml");
    Documents::Register<ScoutedReportPage>("v_scouted_report.rml");
    Documents::Register<RewardsReportPage>("rewards_report.rml");
    Documents::Register<AccountCreatedReportPage>("qd_account_create_report.rml");
    Documents::Register<GatherReportPage>("resource_gather_report.rml");
    Documents::Register<HelpPage>("v_help_default.rml");
    Documents::Register<HeroPveReportPage>("hero_pve_report.rml");
    Documents::Register<TradeReportPage>("trading_resources_email.rml");
    Documents::Register<OccupyReportPage>("occupy_report.rml");
    Documents::Register<WonderOccupiedReportPage>("wonder_occupied_report.rml");
    Documents::Register<WonderTitleEndedReportPage>("wonder_title_expired_report.rml");
    Documents::Register<PeaceShieldReportPage>("peace_shield_report.rml");
    Documents::Register<TreasuryCollectReportPage>("treasury_collect_report.rml");
    Documents::Register<DailyLoginReportPage>("daily_login_report.rml");
    Documents::Register<CraftingReportPage>("crafting_email_report.rml");
    Documents::Register<PurchaseReportPage>("purchase_report.rml");
    Documents::Register<CaveLevelReportPage>("apc_level_complete_report.rml");
    Documents::Register<MissileReportPage>("v_missile_report.rml");
    Documents::Register<HeroReleasedReportPage>("release_hero_report.rml");
    Documents::Register<MissileAtCityReportPage>("missile_hit_report.rml");
    Documents::Register<MissileAtCityReportPage>("missile_targeted_report.rml");
    Documents::Register<MissileCancelReportPage>("v_missile_cancel_report.rml");
    for (const std::string_view name : kMissingReports)
        Documents::RegisterPlaceholder(name, "mail_report_missing_title");
}

} // namespace veldrane::MailScreens
