#pragma once

#include "framework/data/SyncedData.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace veldrane {

/// A place on the world map that the player noted under a name, keyed by the bookmark's key.
class Bookmark final : public SyncedRecord<Bookmark> {
public:
    static constexpr std::string_view FAVORITE = "favorite";
    static constexpr std::string_view FRIEND = "friend";
    static constexpr std::string_view ENEMY = "enemy";
    static constexpr std::string_view LANDMARK = "landmark";
    static constexpr int ERR_ALREADY_BOOKMARKED = 1;
    static constexpr int ERR_NOT_ENOUGH_SLOTS = 2;
    static constexpr int ERR_MAX_BOOKMARKS = 3;
    static constexpr int MAX_BOOKMARKS = 50;
    static constexpr std::string_view NOTIFICATION_CHANGED = "worldmap_bookmark_changed";
    static constexpr std::string_view kListScreen = "worldmap_bookmark.rml";
    static constexpr std::string_view kPopup = "world_bookmark_popup.rml";

    /// Numbers or texts of numbers, compared as numbers.
    static bool hasBookmark(const Value& province_id, const Value& tile_id, const Value& chunk_id);
    /// An error code, after showing its popup; nothing when the request went out.
    static std::optional<int> createBookmark(const std::string& name, const Value& province_id, const Value& tile_id,
                                             const Value& chunk_id, const std::set<std::string>& categories,
                                             std::function<void(const Value&)> onSuccess = {});
    static void openBookmarkView(int firstPage);
    static bool canShowAllianceMembers();
    /// Whether the list screen must be read again before it shows.
    static bool isDirty();
    static void setDirty(bool dirty);
    static int capacity();

    std::string name() const { return text("name"_k); }
    int province_id() const { return integer("province_id"_k); }
    int chunk_id() const { return integer("chunk_id"_k); }
    int tile_id() const { return integer("tile_id"_k); }

private:
    void init() override;
};

} // namespace veldrane
