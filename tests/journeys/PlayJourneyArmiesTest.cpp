#include "support/PlayJourney.h"

// The play of a new player by taps alone: gathering, loot caches, mines and bandit camps.

namespace veldrane {
namespace {

/// An army that reaches a resource tile holds it and gathers there; the tile's popup, opened by its holder, tells how
/// far the gathering has come and calls the army home.
TEST_F(PlayJourney, AGatheringArmyHoldsItsTileWhosePopupCallsItHome) {
    // With the stronghold at level 2 the plains' popup chooses their wood, and the march goes out for it. The player
    // is a VIP of the third level, whose badge the popup of its held tile shows.
    buyStrongholdLevel(2);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"UserVip", {{"1", {{"vip_level", 3}, {"vip_subscription_expires", serverTime() + 30 * 86400}}}}}});
    ASSERT_TRUE(
        client.runUntil([] { return SyncedUserVip::isActive() && SyncedUserVip::current()->vip_level() == 3; }));
    enterWorld();
    const Ref<WorldMapTile> resource = nearestTile(isPlains);
    ASSERT_TRUE(resource) << "no plains in view";
    const TileLocation at = resource->data.location();
    tapOnMap(resource);
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(screen.hasClass("rss_option_2", "selected"));
    EXPECT_FALSE(screen.hasClass("btn1", "disabled_btn"));
    screen.shoot("play_resource_wood_option");
    press("btn1");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    journey.sandbox.holdClock();
    sendMarch();
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    EXPECT_EQ(gather()->integer("resource_gather_data_id"_k), 1) << "the march gathers the wood";
    const double standing = journey.sandbox.advanceClock(0);
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - standing) + 1);
    const auto held = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && held(); })) << "the army holds the tile";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);

    tapOnMap(held());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(screen.isVisible("btn2")) << "its holder may call the army home";
    EXPECT_FALSE(screen.isVisible("btn1"));
    EXPECT_FALSE(screen.isVisible("btn4"));
    EXPECT_TRUE(screen.isVisible("progress_bar_container"));
    EXPECT_FALSE(screen.text("progress_bar_value").empty());
    EXPECT_EQ(held()->data.integer("vip_level"_k), 3);
    EXPECT_EQ(screen.find("vip_icon")->GetAttribute("src"), SyncedUserVip::getVipIcon(3)) << "the holder's VIP badge";
    EXPECT_EQ(SyncedUserVip::getVipIcon(3), "vip_badge.svg");
    screen.shoot("play_resource_held");
    const double recalls = owned("pi_march_recall");
    press("btn2");
    EXPECT_FALSE(screen.isOpen("resource_tile_popup.rml"));
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning() && !held(); }))
        << "the army leaves the tile for home";
    EXPECT_EQ(owned("pi_march_recall"), recalls - 1);

    // A gold mine is a map object's resource, drawn by its own art. A free one offers only to gather; its holder's
    // Info is the popup, where the next piece of gold takes turns with the load, and the gold comes home.
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the first army is home";
    const auto isGoldMine = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kGoldMine &&
               tile.user_id() == 0;
    };
    const Ref<WorldMapTile> mine = nearestTile(isGoldMine);
    ASSERT_TRUE(mine) << "no gold mine in view";
    EXPECT_EQ(mine->delegate, &CustomResourceTileDelegate::GetInstance());
    const auto captions = [](const Ref<WorldMapTile>& tile) {
        std::vector<std::string> texts;
        for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(tile))
            texts.push_back(item.text);
        return texts;
    };
    EXPECT_EQ(captions(mine), std::vector<std::string>{"radial_gather"});
    const TileLocation mineAt = mine->data.location();
    tapOnMap(mine);
    screen.shoot("play_gold_mine");
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto holding = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(mineAt.province_id, mineAt.chunk_id, mineAt.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the mine";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    EXPECT_EQ(captions(holding()), (std::vector<std::string>{"radial_recall", "radial_info"}));
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.text("fade_progress_bar_value").starts_with("Next loot in"); }))
        << screen.text("fade_progress_bar_value");
    EXPECT_TRUE(client.runUntil([&] {
        const std::string text = screen.text("fade_progress_bar_value");
        return text.starts_with("Load ") && text.find(" / ") != std::string::npos;
    })) << screen.text("fade_progress_bar_value");
    screen.shoot("play_gold_mine_held");
    const double gold = User::current()->favor();
    const double load = holding()->data.number("army_load"_k);
    const double pile = holding()->data.number("r_amount"_k);
    ASSERT_GT(load, 0);
    ASSERT_GT(pile, load) << "the army carries off part of the mine's gold";
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the army leaves the mine, loaded full";
    EXPECT_TRUE(client.runUntil([&] { return User::current()->favor() == gold + std::floor(load); }))
        << User::current()->favor() << " after " << gold;
    // The mine keeps what the army left, and its popup stays open on it.
    const auto mineTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(mineAt.province_id, mineAt.chunk_id, mineAt.tile_id);
    };
    ASSERT_TRUE(client.runUntil([&] { return mineTile() && mineTile()->data.number("r_amount"_k) == pile - load; }));
    client.advance(3);
    EXPECT_TRUE(screen.isOpen("resource_tile_popup.rml")) << "a mine with gold left keeps its popup";
    EXPECT_EQ(screen.text("resource_amount"), NumberFormatter::localize(pile - load));
    press("close_btn");

    // An army on a mine is called home from the mine's own menu, spending a recall as from the popup.
    if (gather())
        journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the army is home from the emptied mine";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    const Ref<WorldMapTile> next = nearestTile(isGoldMine);
    ASSERT_TRUE(next) << "no other gold mine in view";
    const TileLocation nextAt = next->data.location();
    tapOnMap(next);
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto holdingNext = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(nextAt.province_id, nextAt.chunk_id, nextAt.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holdingNext(); })) << "the army holds the mine";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    const double recallsLeft = owned("pi_march_recall");
    ASSERT_GT(recallsLeft, 0);
    tapOnMap(holdingNext());
    tapRadial("Recall");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.shoot("play_gold_mine_recall");
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning() && !holdingNext(); }))
        << "the army leaves the mine for home";
    EXPECT_EQ(owned("pi_march_recall"), recallsLeft - 1);
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// A loot cache lies a few tiles from the player's city. An army sent there from its menu holds it; the holder's
/// popup counts the pieces of loot left and takes turns between the time to the next piece and the army's load. The
/// army takes a piece a tick and brings them home as items, which its gathering report names.
TEST_F(PlayJourney, ALootCacheNearTheCityIsLootedPieceByPiece) {
    enterWorld();
    const auto isLootCache = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kLootCache &&
               tile.user_id() == 0;
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(nearestTile(isLootCache)); })) << "no loot cache in view";
    const Ref<WorldMapTile> cache = nearestTile(isLootCache);
    EXPECT_TRUE(WorldMapTile::IsLootTile(cache->data));
    EXPECT_EQ(cache->delegate, &CustomResourceTileDelegate::GetInstance());
    const TileLocation at = cache->data.location();
    const double pieces = cache->data.number("r_amount"_k);
    ASSERT_GT(pieces, 0);
    const TileLocation city = City::current()->map().value_or(TileLocation{});
    EXPECT_EQ(at.province_id, city.province_id) << "the cache lies in the city's province";
    tapOnMap(cache);
    screen.shoot("play_loot_cache");
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    journey.sandbox.holdClock();
    sendMarch();
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto cacheTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    const auto holding = [&] {
        const Ref<WorldMapTile> tile = cacheTile();
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the cache";
    // The load is counted in pieces, no more than the cache holds, and each piece takes a tick of the gathering.
    const double carried = holding()->data.number("army_load"_k);
    ASSERT_GT(carried, 0);
    EXPECT_LE(carried, pieces);
    EXPECT_NEAR(holding()->data.number("r_tick_duration"_k) * carried, holding()->data.number("r_gather_duration"_k),
                1e-6);
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_EQ(screen.text("popup_title"), localize("resource_loot_cache_name"));
    EXPECT_EQ(screen.text("rss_quantity_title"),
              localize("resource_quantity", {{"resource_name", localize("resource_loot_name")}}));
    EXPECT_EQ(screen.text("resource_amount"), NumberFormatter::localize(pieces));
    EXPECT_TRUE(screen.isVisible("btn2")) << "its holder may call the army home";
    EXPECT_TRUE(client.runUntil([&] { return screen.text("fade_progress_bar_value").starts_with("Next loot in"); }))
        << screen.text("fade_progress_bar_value");
    EXPECT_TRUE(client.runUntil([&] {
        return screen.text("fade_progress_bar_value").ends_with(" / " + NumberFormatter::localize(carried));
    })) << screen.text("fade_progress_bar_value");
    screen.shoot("play_loot_cache_held");

    // The pieces come home as items of the cache's loot.
    constexpr std::string_view kLoot[] = {"pi_speedup_5m", "pi_food_1k", "pi_wood_1k", "pi_silver_1k"};
    std::map<std::string_view, double> before;
    for (const std::string_view uid : kLoot)
        before[uid] = FavorItem::GetByUID(uid)->getCount();
    const auto gained = [&] {
        double total = 0;
        for (const std::string_view uid : kLoot)
            total += FavorItem::GetByUID(uid)->getCount() - before[uid];
        return total;
    };
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the army leaves the cache, loaded";
    EXPECT_TRUE(client.runUntil([&] { return gained() == carried; })) << gained() << " pieces of " << carried;
    ASSERT_LT(carried, pieces) << "the player's army bears part of the cache";
    EXPECT_TRUE(client.runUntil([&] {
        return cacheTile() && cacheTile()->data.number("r_amount"_k) == pieces - carried;
    })) << "the cache keeps the rest";
    EXPECT_TRUE(screen.isOpen("resource_tile_popup.rml")) << "a cache with loot left keeps its popup";
    press("close_btn");
    readNewestReport("resource_gather_report.rml", "play_loot_cache");
    EXPECT_EQ(screen.text("tile_name"), localize("resource_loot_cache_name"));
    for (const std::string_view uid : kLoot) {
        const double got = FavorItem::GetByUID(uid)->getCount() - before[uid];
        if (got > 0)
            EXPECT_NE(screen.text("gathered").find(*ComItemTitle::GetTitle(uid, std::nullopt, got)), std::string::npos)
                << screen.text("gathered");
    }
    leave("resource_gather_report.rml");
    leave("mail_home.rml");

    // Called home from the popup after two ticks and a half, the army brings the two pieces that those ticks gave.
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the army is home";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(cacheTile());
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the cache again";
    const double tick = holding()->data.number("r_tick_duration"_k);
    const double begun = holding()->data.number("r_gather_start_time"_k);
    journey.sandbox.advanceClock(begun + tick * 2.5 - journey.sandbox.advanceClock(0));
    const double gainedBefore = gained();
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    press("btn2");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning() && !holding(); }))
        << "the army leaves the cache for home";
    EXPECT_TRUE(client.runUntil([&] { return gained() == gainedBefore + 2; }))
        << gained() - gainedBefore << " pieces for two ticks";
    EXPECT_TRUE(client.runUntil([&] {
        return cacheTile() && cacheTile()->data.number("r_amount"_k) == pieces - carried - 2;
    })) << "the cache keeps what the ticks left";
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// An army that carries off all the gold a mine holds empties it: the mine is gone from the map, and its popup, left
/// open by its holder, closes of itself.
TEST_F(PlayJourney, AnArmyThatEmptiesAGoldMineClosesTheMinesPopup) {
    enterWorld();
    const auto isGoldMine = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kGoldMine &&
               tile.user_id() == 0;
    };
    const Ref<WorldMapTile> mine = nearestTile(isGoldMine);
    ASSERT_TRUE(mine) << "no gold mine in view";
    const TileLocation at = mine->data.location();
    const auto mineTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    // The mine is nearly worked out: less is left than the army carries.
    constexpr double kLeft = 500;
    journey.sandbox.setTile(at.province_id, at.chunk_id, at.tile_id, {{"r_amount", kLeft}});
    ASSERT_TRUE(client.runUntil([&] { return mineTile() && mineTile()->data.number("r_amount"_k) == kLeft; }));
    tapOnMap(mineTile());
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    journey.sandbox.holdClock();
    sendMarch();
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto holding = [&] {
        const Ref<WorldMapTile> tile = mineTile();
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the mine";
    EXPECT_EQ(holding()->data.number("army_load"_k), kLeft) << "the army takes no more than the mine holds";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_EQ(screen.text("resource_amount"), NumberFormatter::localize(kLeft));
    const double gold = User::current()->favor();
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the army leaves the emptied mine";
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("resource_tile_popup.rml"); }))
        << "the emptied mine's popup closes";
    EXPECT_TRUE(client.runUntil([&] { return !mineTile() || !isGoldMine(mineTile()->data); })) << "the mine is gone";
    EXPECT_TRUE(client.runUntil([&] { return User::current()->favor() == gold + kLeft; }))
        << User::current()->favor() << " after " << gold;
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the army is home";
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// Another player's army that gathers on a resource tile holds it: the tile's popup offers to attack the army, and the
/// attack sent from there beats it off the tile.
TEST_F(PlayJourney, AnotherPlayersGatheringArmyIsAttackedFromItsTilesPopup) {
    enterWorld();
    const Ref<WorldMapTile> city = nearestTile(isBotCity);
    ASSERT_TRUE(city);
    const std::int64_t bot = city->data.user_id();
    journey.sandbox.holdClock();
    const Value acts = journey.sandbox.kingdom({{"act", bot}, {"move", "gather"}})["acts"];
    const auto heldByBot = [bot](const WorldMapTileData& tile) { return tile.r_level() > 0 && tile.user_id() == bot; };
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(5);
        return bool(nearestTile(heldByBot));
    })) << json::encode(acts);
    const Ref<WorldMapTile> held = nearestTile(heldByBot);
    const TileLocation at = held->data.location();
    tapOnMap(held);
    // The tile's menu offers to fight the army there, not to gather on a tile that is held.
    std::vector<std::string> offered;
    for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(held))
        offered.push_back(item.text);
    EXPECT_EQ(offered, (std::vector<std::string>{"radial_attack", "radial_info"}));
    screen.shoot("play_resource_held_by_another_menu");
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(screen.isVisible("btn4")) << "the army on the tile may be attacked";
    EXPECT_FALSE(screen.isVisible("btn1")) << "a held tile is not occupied again";
    EXPECT_FALSE(screen.isVisible("btn2")) << "only the holder calls the army home";
    EXPECT_TRUE(screen.isVisible("progress_bar_container"));
    EXPECT_NE(screen.text("fade_progress_bar_value").find(localize("unitdetail_unit_load")), std::string::npos)
        << screen.text("fade_progress_bar_value");
    screen.shoot("play_resource_held_by_another");
    press("btn4");
    EXPECT_FALSE(screen.isOpen("resource_tile_popup.rml"));
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    screen.shoot("play_attack_gatherer");
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); })) << "the attack sets out";
    const auto attack = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    EXPECT_EQ(attack()->integer("dest_province_id"_k), at.province_id);
    EXPECT_EQ(attack()->integer("dest_chunk_id"_k), at.chunk_id);
    EXPECT_EQ(attack()->integer("dest_tile_id"_k), at.tile_id);
    // The attackers beat the gatherers, who leave the tile free, and the player reads of the fight.
    journey.sandbox.advanceClock(std::max(0.0, attack()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return attack() && attack()->isReturning(); })) << "the attackers turn home";
    const auto tileAt = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    EXPECT_TRUE(client.runUntil([&] { return tileAt() && tileAt()->data.user_id() == 0; })) << "the tile is free";
    journey.sandbox.holdClock(false);
    readNewestReport("battle_report.rml", "play_gatherer_beaten");
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// A gold mine that another player's army works is fought for from the mine's own menu, as a plain resource tile.
TEST_F(PlayJourney, AnotherPlayersArmyOnAGoldMineIsAttackedFromTheMinesMenu) {
    enterWorld();
    journey.sandbox.holdClock();
    const auto minedByBot = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kGoldMine &&
               tile.user_id() > 0 && tile.user_id() != User::current()->id();
    };
    // The bots about send their armies out to gather, each to a resource of its own chunk, until one works a mine.
    std::set<std::int64_t> bots;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
        if (isBotCity(tile->data))
            bots.insert(tile->data.user_id());
    ASSERT_FALSE(bots.empty());
    for (int round = 0; round < 4 && !nearestTile(minedByBot); ++round) {
        for (const std::int64_t bot : bots)
            journey.sandbox.kingdom({{"act", bot}, {"move", "gather"}});
        // A second at a time, so that the miners have all but their whole work ahead of them once they are seen.
        (void)client.runUntil([&] {
            journey.sandbox.advanceClock(1);
            return bool(nearestTile(minedByBot));
        });
    }
    const Ref<WorldMapTile> mine = nearestTile(minedByBot);
    ASSERT_TRUE(mine) << "no bot works a gold mine in view";
    const TileLocation at = mine->data.location();
    std::vector<std::string> offered;
    for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(mine))
        offered.push_back(item.text);
    EXPECT_EQ(offered, (std::vector<std::string>{"radial_attack", "radial_scout", "radial_info"}));
    const std::string miner = mine->data.text("empire_name"_k);
    tapOnMap(mine);
    screen.shoot("play_gold_mine_held_by_another_menu");
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    const auto ofType = [](std::string_view type) {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == type)
                return march;
        return Ref<Army>();
    };
    const auto attack = [&] { return ofType("attack"); };
    ASSERT_TRUE(client.runUntil([&] { return bool(attack()); })) << "the attack sets out";
    EXPECT_EQ(attack()->integer("dest_province_id"_k), at.province_id);
    EXPECT_EQ(attack()->integer("dest_chunk_id"_k), at.chunk_id);
    EXPECT_EQ(attack()->integer("dest_tile_id"_k), at.tile_id);
    // Scouts go over the miners as well, and land just before the miners' work is done.
    client.advance(0.5);
    tapOnMap(mine);
    tapRadial("Scout");
    ASSERT_TRUE(reaches("scout_confirm_popup.rml"));
    press("btn_scout");
    ASSERT_TRUE(client.runUntil([&] { return bool(ofType("scout")); })) << "the scouts set out";
    EXPECT_EQ(ofType("scout")->integer("dest_tile_id"_k), at.tile_id);
    ASSERT_LT(ofType("scout")->dest_time(), attack()->dest_time()) << "the scouts are the quicker";
    journey.sandbox.advanceClock(std::max(0.0, ofType("scout")->dest_time() - journey.sandbox.advanceClock(0)) + 0.5);
    ASSERT_TRUE(client.runUntil([&] { return ofType("scout") && ofType("scout")->isReturning(); }));
    // A bot's few miners empty the mine before an army from the player's city gets there, so the march finds the
    // mine free and turns home; the fight over a held resource is played on the plain tile above.
    journey.sandbox.advanceClock(std::max(0.0, attack()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return attack() && attack()->isReturning(); })) << "the attackers turn home";
    journey.sandbox.holdClock(false);

    // The scouts' report names the miner and tells what troops gather there.
    ASSERT_TRUE(openInbox(client));
    press("reports");
    MailData& mail = MailData::GetInstance();
    const auto scoutRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find(localize("scoutreport_subject", {{"coords", ""}})) != std::string::npos)
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] {
        return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && !mail.isMailboxWorking() && scoutRow();
    }));
    screen.tap(scoutRow());
    ASSERT_TRUE(reaches("scout_report.rml"));
    client.advance(0.5);
    EXPECT_EQ(screen.text("target_name"), miner);
    EXPECT_NE(screen.text("scout_troops"), "");
    EXPECT_NE(screen.text("scout_troops"), localize("report_no_troops")) << "the miners' troops";
    screen.shoot("play_gold_mine_scout_report");
    leave("scout_report.rml");
    expectSettledOnceAnswered();
}

/// An army led by the hero raids a bandit camp, carries its loot home, and the report of the raid names the camp, tells
/// what the raid took of its strength and what the hero learnt.
TEST_F(PlayJourney, AnArmyRaidsABanditCampAndReadsOfItsLoot) {
    constexpr int kBanditCamp = 4;
    const std::optional<Value> camp = serverTile(kCampOverlay, kBanditCamp);
    ASSERT_TRUE(camp);
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "attack",
                                             .params = {{"province_id", (*camp)["province_id"_k]},
                                                        {"chunk_id", (*camp)["chunk_id"_k]},
                                                        {"tile_id", (*camp)["tile_id"_k]},
                                                        {"troops", R"({"1": 30})"},
                                                        {"use_hero", 1}}});
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(30);
        return std::ranges::any_of(Army::GetAll(), [](const Ref<Army>& march) { return march->isReturning(); });
    })) << "the raid reached the camp and turned home";
    readNewestReport("battle_report.rml", "play_camp");
    EXPECT_EQ(screen.text("defender_name"), localize("pve_city_bandits_name"));
    EXPECT_NE(screen.text("loot").find(localize("cur_food_name")), std::string::npos) << screen.text("loot");
    EXPECT_TRUE(screen.text("defender_troops").starts_with("Health ")) << screen.text("defender_troops");
    EXPECT_TRUE(screen.isVisible("hero_block"));
    EXPECT_EQ(screen.text("hero_experience"), localize("heropvereport_experience", {{"experience", "150"}}));
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// An army sent from a bandit camp's menu raids it, and for a while the camp's tile shows the raid's result: the
/// raiders' banner over a camp that still stands.
TEST_F(PlayJourney, ARaidedBanditCampShowsTheRaidsResultOnTheMap) {
    enterWorld();
    const auto isCamp = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::PveCity;
    };
    const Ref<WorldMapTile> camp = nearestTile(isCamp);
    ASSERT_TRUE(camp) << "a computer-held camp near the city";
    const TileLocation at = camp->data.location();
    const auto campTile = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world ? world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id) : Ref<WorldMapTile>();
    };
    // The result's art stands in the "Damaged" state of a composite on the tile.
    const auto showsResult = [&](std::string_view texture) {
        const Ref<WorldMapTile> tile = campTile();
        if (!tile)
            return false;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes) {
            const auto sprite = node.as<scenegraph::SpriteNode>();
            const auto composite = sprite ? sprite->getSprite<scenegraph::CompositeSprite>() : nullptr;
            if (!composite || !composite->isStateOn("Damaged"))
                continue;
            for (const Ref<scenegraph::Sprite>& part : composite->getSprites())
                if (part->getTextureName().find(texture) != std::string::npos)
                    return true;
        }
        return false;
    };
    EXPECT_FALSE(showsResult("wv_icon_banner")) << "no raid yet";
    tapOnMap(camp);
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double sentAt = journey.sandbox.holdClock();
    sendMarch();
    const auto raid = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(raid()); })) << "the raid sets out";
    journey.sandbox.advanceClock(std::max(0.0, raid()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> tile = campTile();
        return tile && tile->data.integer("display_state"_k) == 3 && showsResult("wv_icon_banner");
    })) << "the camp stands, beaten, with the raiders' banner over it";
    EXPECT_FALSE(showsResult("wm_fire")) << "it was not razed";
    WorldScene::GetInstance()->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
    client.advance(1);
    screen.shoot("play_camp_raided");
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// Cities wear their owners' cosmetics on the map: an established rival's city stands in the keep's skin. A player who
/// owns a mark for the cities it razes and an effect for its attacks sends an attack on a rival city: its own city
/// shows the attack's effect while the march sets out, and the razed city turns grey under the mark, without fire.
TEST_F(PlayJourney, CitiesOnTheMapWearTheirOwnersCosmeticsAndARazedOneTheVictorsMark) {
    const auto cityArt = [](const Ref<WorldMapTile>& tile) {
        const auto found = tile->childNodes.find("city_node");
        const auto node = found == tile->childNodes.end() ? nullptr : found->second.as<scenegraph::SpriteNode>();
        return node && node->getSprite() ? node->getSprite()->getTextureName() : std::string();
    };
    enterWorld();
    const auto isSkinned = [](const WorldMapTileData& tile) {
        return isBotCity(tile) && tile.integer("vanity"_k) > 0 && !tile.flag("is_invader"_k);
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(nearestTile(isSkinned)); })) << "an established rival nearby";
    const Ref<WorldMapTile> skinned = nearestTile(isSkinned);
    ASSERT_TRUE(client.runUntil([&] { return cityArt(skinned).find("wm_city_3") != std::string::npos; }))
        << cityArt(skinned);
    const Ref<WorldMapTile> plain = nearestTile([](const WorldMapTileData& tile) {
        return isBotCity(tile) && !tile.has("vanity"_k) && tile.integer("city_level"_k) < 3;
    });
    ASSERT_TRUE(plain);
    EXPECT_EQ(cityArt(plain).find("wm_city_3"), std::string::npos) << "a city without a skin keeps its level's art";
    WorldScene::GetInstance()->moveMapToTile(skinned->data.location().province_id, skinned->data.location().chunk_id,
                                             skinned->data.location().tile_id);
    client.advance(1);
    screen.shoot("play_city_skin");

    // The player comes to own the two cosmetics; the rival's city stands empty of troops, so that the attack razes it.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireVanityInventory",
          {{"2.1",
            {{"category_id", 2}, {"vanity_id", 1}, {"category", "vanity_category_enemy_defeat"}, {"vanity_type", 1}}},
           {"3.1",
            {{"category_id", 3},
             {"vanity_id", 1},
             {"category", "vanity_category_base_attack"},
             {"vanity_type", 1}}}}}});
    const Ref<WorldMapTile> target = plain;
    const TileLocation at = target->data.location();
    Value garrison = Value::map();
    for (const Unit* unit : Unit::GetAll())
        garrison.set("1." + std::to_string(unit->id()), Value{{"unit_count", 0}});
    journey.sandbox.setRecords(target->data.user_id(), {{"city_unit", garrison}});
    const auto rivalTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    tapOnMap(target);
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double sentAt = journey.sandbox.holdClock();
    sendMarch();
    const auto attack = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(attack()); })) << "the attack sets out";
    EXPECT_EQ(attack()->integer("attack_start_vanity_id"_k), 1);

    // The player's own city, drawn again, shows the attack's effect for as long as the effect lasts.
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    const auto homeTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(home.province_id, home.chunk_id, home.tile_id);
    };
    WorldScene::GetInstance()->moveMapToTile(home.province_id, home.chunk_id, home.tile_id);
    ASSERT_TRUE(client.runUntil([&] { return bool(homeTile()); }));
    homeTile()->markDirty();
    ASSERT_TRUE(client.runUntil([&] { return homeTile()->tileEffectFile() == "city_smolder.qdpf"; }))
        << homeTile()->tileEffectFile();
    screen.shoot("play_city_attack_effect");
    client.advance(21);
    EXPECT_TRUE(homeTile()->tileEffectFile().empty()) << "the effect lasts twenty seconds";

    journey.sandbox.advanceClock(std::max(0.0, attack()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> tile = rivalTile();
        return tile && tile->data.integer("last_state"_k) == 3 && tile->data.integer("defeated_vanity_id"_k) == 1;
    })) << "the rival's city is razed under the player's mark";
    WorldScene::GetInstance()->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
    ASSERT_TRUE(client.runUntil([&] { return rivalTile() && rivalTile()->tileEffectFile() == "city_smolder.qdpf"; }))
        << rivalTile()->tileEffectFile();
    const Ref<scenegraph::Node> overlay = WorldTileDelegate::getTileOverlayNode(*rivalTile());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getColor(), (ColorB{77, 77, 77, 255})) << overlay->getColor().toString();
    client.advance(1);
    screen.shoot("play_city_razed_mark");
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// Where the kingdom has the map's overlays wait their turn, the names over other players' cities come from the queue
/// of overlays, a frame's share at a time, until none waits; the player's own city names itself at once.
TEST_F(PlayJourney, WithOverlaysDelayedTheNamesOverRivalsCitiesComeFromTheQueue) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"DelayTileOverlayFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return GameFeatureProvince::isActive("DelayTileOverlayFeature", City::current()->map()->province_id);
    })) << "the delay holds in the player's home province";
    enterWorld();
    const auto named = [](const Ref<WorldMapTile>& tile) {
        const auto found = tile->childNodes.find("empire_name");
        const auto text = found == tile->childNodes.end() ? nullptr : found->second.as<scenegraph::TextNode>();
        return text && text->getText() == tile->data.text("empire_name"_k);
    };
    const Ref<WorldMapTile> rival = nearestTile(isBotCity);
    ASSERT_TRUE(rival);
    ASSERT_TRUE(client.runUntil([&] { return named(rival) && TileOverlayManager::GetInstance().pendingCount() == 0; }))
        << TileOverlayManager::GetInstance().pendingCount() << " overlays wait";
    // Drawn again, the rival's city takes its name from the queue once more.
    rival->markDirty();
    ASSERT_TRUE(client.runUntil([&] { return named(rival) && TileOverlayManager::GetInstance().pendingCount() == 0; }));
    screen.shoot("play_overlays_delayed");
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
