/*
 * Drives the two bookmark documents: a popup that turns a place into a create request, and a list
 * that shows the stored records. The popup gets its place from whoever loads it, collects name and
 * categories, and leaves all checks to Bookmark::createBookmark. The list never edits records; it
 * rebuilds its rows from them.
 */
#include "game/world/bookmarks/BookmarkScreens.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/bookmarks/Bookmark.h"

#include <array>

namespace veldrane::BookmarkScreens {

namespace {

// Each value does double duty: it is sent to the server as a category and forms the element id,
// such as "category_favorite". The document's ids must follow these strings.
constexpr std::array kCategories{Bookmark::FAVORITE, Bookmark::FRIEND, Bookmark::ENEMY, Bookmark::LANDMARK};

/// Names a place; saving goes through the bookmark's checks.
class BookmarkPopup final : public DocumentController {
    void onLoad() override {
        const Value place = data();
        setValue("bookmark_name", place["name"]);
        // The visual coordinates serve the label alone; saving uses the raw ids.
        const auto [x, y] = WorldUtils::getTileCoordsVisualXY(place["chunk_id"].integer(), place["tile_id"].integer());
        setText("bookmark_place", localize("bookmark_place", {{"k", place["province_id"]}, {"x", x}, {"y", y}}));
        for (const std::string_view category : kCategories) {
            const std::string id = "category_" + std::string(category);
            // The handler outlives this loop, so it owns copies of both strings. A first click
            // erases nothing and so inserts the category; a second erases it. The class is then
            // set from the set itself, which keeps display and choice in step.
            onClick(id, [this, id, category = std::string(category)] {
                if (!_chosen.erase(category))
                    _chosen.insert(category);
                setClass(id, "selected", _chosen.contains(category));
            });
        }
        onClick("save", [this, place] {
            const std::string name = getValue("bookmark_name");
            // Captures nothing of the popup, which may already be closed when the answer arrives.
            const auto saved = [](const Value&) {
                Toasts::pushToast("toasts_bookmark_created_title", localize("toasts_bookmark_created_content"),
                                  "bookmark_icon.png");
            };
            // An empty result means the request went out, so the popup closes. On an error code it
            // stays open with the name and categories intact, and the player can try again. A
            // blank name is replaced by the localized default.
            if (!Bookmark::createBookmark(name.empty() ? localize("bookmark_default_name") : name, place["province_id"],
                                          place["tile_id"], place["chunk_id"], _chosen, saved))
                close();
        });
        closeOnClick("close");
    }

    // Starts empty on a new popup; the category buttons change it and saving reads it.
    std::set<std::string> _chosen;
};

/// The player's bookmarks; a row flies the map to its place.
class BookmarkList final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("bookmark_list_title"); });
        refresh();
        listenTo<Bookmark>([this] { refresh(); });
    }

    // Clears the old rows first, since appending to them would show bookmarks twice. The counter
    // reads, for example, "3 / 10" for three records and a limit of ten.
    void refresh() const {
        removeChildren("bookmarks");
        const std::vector<Ref<Bookmark>> bookmarks = Bookmark::GetAll();
        setVisible("empty_hint", bookmarks.empty());
        setText("capacity", std::to_string(bookmarks.size()) + " / " + std::to_string(Bookmark::capacity()));
        for (const Ref<Bookmark>& bookmark : bookmarks) {
            const auto [x, y] = WorldUtils::getTileCoordsVisualXY(bookmark->chunk_id(), bookmark->tile_id());
            const Subtree row = append("bookmarks", markup("<div class='row'><div class='heading'><val>{}</val></div>"
                                                           "<div class='muted'>K:{} X:{} Y:{}</div></div>",
                                                           bookmark->name(), bookmark->province_id(), x, y));
            // Holds the record rather than its ids, which are read when the row is clicked.
            row.onClick({}, [bookmark] {
                WorldScene::OpenTo({bookmark->province_id(), bookmark->chunk_id(), bookmark->tile_id()});
            });
        }
    }
};

} // namespace

// The paths must stay equal to those used for opening: openBookmarkView pushes kListScreen, and
// PveDocCommands::CreateBookmark loads the popup's document by name.
void Register() {
    Documents::Register<BookmarkPopup>(Bookmark::kPopup);
    Documents::Register<BookmarkList>(Bookmark::kListScreen);
}

} // namespace veldrane::BookmarkScreens
