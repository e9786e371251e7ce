/*
 * Checks in which order a new bookmark is refused and what reaches the server when it is accepted.
 * Tests fill the list with synced records and a limit, then compare the returned error, the open
 * popup and the number of requests sent.
 */
#include "game/world/bookmarks/Bookmark.h"
#include "WorldFixture.h"
#include "support/Screen.h"

namespace veldrane {
namespace {

class BookmarkTest : public WorldFixture {
protected:
    // Fills tiles 1 to `count` of province 1, chunk 2, so after `fill(19, 20)` tile 3 is a
    // duplicate and tile 40 is new.
    void fill(int count, int limit) {
        syncRecord("empire", "1", {{"bookmark_limit", limit}});
        for (int index = 0; index < count; ++index)
            syncRecord("Bookmark", std::to_string(index + 1),
                       {{"province_id", 1}, {"chunk_id", 2}, {"tile_id", std::to_string(index + 1)}});
    }

    // The tile comes before the chunk in this call, unlike in the records above. An empty result
    // means that the bookmark was accepted.
    std::optional<int> create(int tile) {
        return Bookmark::createBookmark("Home", 1, tile, 2, {std::string(Bookmark::FAVORITE)});
    }

    Screen screen{client};
};

TEST_F(BookmarkTest, CapacityIsCheckedBeforeDuplicatesAndTheCapHasItsOwnMessage) {
    fill(50, 50);
    // Tile 1 is also a duplicate here, yet the full list is what gets reported.
    EXPECT_EQ(create(1), Bookmark::ERR_MAX_BOOKMARKS);
    EXPECT_TRUE(screen.isOpen("ok_popup.rml"));
    EXPECT_EQ(client.server().count("bookmark/create_bookmark"), 0);
}

TEST_F(BookmarkTest, AFullListBelowTheCapOffersMoreSlotsEvenForADuplicate) {
    fill(20, 20);
    EXPECT_EQ(create(1), Bookmark::ERR_NOT_ENOUGH_SLOTS);
    EXPECT_TRUE(screen.isOpen("v_single_item_popup.rml"));
}

TEST_F(BookmarkTest, ADuplicateIsRefusedAndANewPlaceGoesOutOnce) {
    fill(19, 20);
    EXPECT_EQ(Bookmark::createBookmark("Again", "1", "3", "2", {}), Bookmark::ERR_ALREADY_BOOKMARKED);
    EXPECT_EQ(client.server().count("bookmark/create_bookmark"), 0);
    // The synced records have already marked the list, so the mark is cleared to show that
    // creating a bookmark sets it.
    Bookmark::setDirty(false);
    EXPECT_FALSE(create(40));
    ScriptedRequest& request = client.server().next("bookmark/create_bookmark");
    EXPECT_EQ(request.params["tile_id"].integer(), 40);
    EXPECT_TRUE(request.json("categories")["favorite"].truthy());
    EXPECT_TRUE(Bookmark::isDirty());
    EXPECT_EQ(client.server().count("bookmark/create_bookmark"), 1);
}

TEST_F(BookmarkTest, ARecordKeepsItsKeyAsItsIdAndMarksTheListForReloading) {
    Bookmark::setDirty(false);
    syncRecord("Bookmark", "77", {{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 3}, {"name", "Ford"}});
    const Ref<Bookmark> bookmark = Bookmark::Get("77");
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(bookmark->text("id"_k), "77");
    EXPECT_TRUE(Bookmark::isDirty());
}

} // namespace
} // namespace veldrane
