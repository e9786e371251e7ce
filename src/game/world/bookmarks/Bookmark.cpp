/*
 * Checks a new bookmark against the records already on the client, sends it to the server and
 * opens the list of bookmarks. A request goes out only when there is a free slot and the place is
 * not yet noted; a refusal shows its popup first and then returns its code. One shared dirty flag
 * links the writing side to the list: creating a bookmark or initialising a record raises it, and
 * opening the list reads it to decide on a reload, then lowers it.
 */
#include "game/world/bookmarks/Bookmark.h"

#include "base/Json.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "platform/rml/Context.h"

namespace veldrane {

namespace {

constexpr std::string_view kSlotsItemUid = "pi_bookmarks";

// Held once in Runtime for all bookmarks. It can start as false because the first opening loads
// the list document anyway.
struct BookmarkState {
    bool dirty = false;
};

// Codes outside the three cases show nothing.
void showError(int code) {
    switch (code) {
    case Bookmark::ERR_ALREADY_BOOKMARKED:
        Popup::LoadModal("ok_popup.rml", {{"title", localize("bookmark_already_bookmarked_title")},
                                          {"description", localize("bookmark_already_bookmarked_description")}});
        break;
    case Bookmark::ERR_NOT_ENOUGH_SLOTS: {
        // The popup finds its item by id; the offered one is named by its uid.
        const FavorItem* item = FavorItem::GetByUID(kSlotsItemUid);
        // If the catalogue lacks the item, the uid itself goes in as the id, so the null pointer
        // is never followed.
        PageView::LoadModal("single_item_popup", {{"item_id", item ? Value(item->id()) : Value(kSlotsItemUid)},
                                                  {"title", localize("bookmarks_not_enough_slots_title")},
                                                  {"description", localize("bookmarks_not_enough_slots_content")}});
        break;
    }
    case Bookmark::ERR_MAX_BOOKMARKS:
        Popup::LoadModal("ok_popup.rml", {{"title", localize("bookmark_max_bookmarks_title")},
                                          {"description", localize("bookmark_max_bookmarks_content")}});
        break;
    default: break;
    }
}

} // namespace

// Copies the record's key into its "id" field, unless the key is empty, and marks the list for
// reloading since a record has come in.
void Bookmark::init() {
    SyncedRecord::init();
    if (!key().empty())
        write("id"_k, key());
    setDirty(true);
}

bool Bookmark::isDirty() {
    return Runtime::get<BookmarkState>().dirty;
}

void Bookmark::setDirty(bool dirty) {
    Runtime::get<BookmarkState>().dirty = dirty;
}

// Without an empire the limit is 0, so createBookmark then refuses with ERR_NOT_ENOUGH_SLOTS.
int Bookmark::capacity() {
    const Ref<Empire> empire = Empire::current();
    return empire ? empire->bookmark_limit() : 0;
}

// All three ids must match the same record; a tile id alone may recur in another chunk or
// province.
bool Bookmark::hasBookmark(const Value& province_id, const Value& tile_id, const Value& chunk_id) {
    for (const Ref<Bookmark>& bookmark : GetAll()) {
        if (bookmark->number("province_id"_k) == province_id.number() &&
            bookmark->number("tile_id"_k) == tile_id.number() && bookmark->number("chunk_id"_k) == chunk_id.number())
            return true;
    }
    return false;
}

std::optional<int> Bookmark::createBookmark(const std::string& name, const Value& province_id, const Value& tile_id,
                                            const Value& chunk_id, const std::set<std::string>& categories,
                                            std::function<void(const Value&)> onSuccess) {
    std::optional<int> error;
    const int limit = capacity();
    // Room is checked before duplicates, so a full list hides the duplicate error. With a limit of
    // 10 and 10 records the player is offered more slots; with a limit of 50 and 50 records no
    // offer is made, as MAX_BOOKMARKS is reached.
    if (static_cast<int>(Class().count()) >= limit)
        error = limit >= MAX_BOOKMARKS ? ERR_MAX_BOOKMARKS : ERR_NOT_ENOUGH_SLOTS;
    else if (hasBookmark(province_id, tile_id, chunk_id))
        error = ERR_ALREADY_BOOKMARKED;
    if (error) {
        showError(*error);
        return error;
    }
    // The set becomes a map of flags, such as favorite and enemy each set to true, and travels as
    // JSON text.
    Value chosen = Value::map();
    for (const std::string& category : categories)
        chosen.set(category, true);
    NetController::GetInstance().netRequest({
        .controller = "bookmark",
        .action = "create_bookmark",
        .params = {{"name", name},
                   {"categories", json::encode(chosen)},
                   {"province_id", province_id},
                   {"tile_id", tile_id},
                   {"chunk_id", chunk_id}},
        .callback =
            [onSuccess = std::move(onSuccess)](const Value& answer) {
                // The callback is optional, and calling an empty std::function would throw.
                if (onSuccess)
                    onSuccess(answer);
            },
        ._noqueue = true,
    });
    // Raised when the request is issued, without waiting for the answer.
    setDirty(true);
    AudioEngine::GetInstance().playSound(Sounds::bookmark);
    return {};
}

// A document not yet cached is loaded fresh, so the flag matters only for a cached one. It is
// lowered on both paths before the page is pushed.
void Bookmark::openBookmarkView(int firstPage) {
    const UIContext ui = SceneManager::GetInstance().getUIContext();
    const Ref<rml::Context>& context = ui.get();
    if (!context->IsDocumentInCache(kListScreen))
        context->LoadDocumentToCache(kListScreen);
    else if (isDirty())
        context->ReloadDocumentInCache(kListScreen);
    setDirty(false);
    pushDocument(kListScreen, {{"page", firstPage}});
}

bool Bookmark::canShowAllianceMembers() {
    return GameFeatureProvince::isActive("MapOverviewFeature") &&
           GameFeatureProvince::isActive("MapOverviewAllianceFeature");
}

} // namespace veldrane
