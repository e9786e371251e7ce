/*
 * Lets the player choose an avatar and wear it by using a change-image item. onLoad reads the worn
 * image and asks which avatars are unlocked; showAvatars then builds the cells, and showSelection
 * redraws the marks and the button after a tap or a failed request. _worn stays as loaded while
 * _chosen follows the taps, and the button depends on the two being different.
 */
#include "game/items/catalogue/screens/ProfileImagePage.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/heroes/UnlockedUserObjects.h"
#include "game/social/chat/ProfileImages.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr std::string_view kAvatars = "avatar";

std::string cellId(const ProfileImages& avatar) {
    return "avatar_" + std::to_string(avatar.id());
}

/// The change-image item that the page uses: one the player owns, or else one to buy.
const FavorItem* changeImageItem() {
    // If the player owns none of the first such item and two of the second, the second is
    // returned. If none is owned, it is the first one found, to be bought. The result is null when
    // no item has this type.
    const FavorItem* found = nullptr;
    for (const FavorItem* item : FavorItem::GetAll()) {
        if (item->type() != FavorItem::kTypeChangeImage)
            continue;
        if (item->getCount() > 0)
            return item;
        if (!found)
            found = item;
    }
    return found;
}

} // namespace

void ProfileImagePage::onLoad() {
    publish("getTopTitle", [] { return localize("profile_image_title"); });
    if (const Ref<Empire> empire = Empire::current()) {
        // An index below 1 is raised to 1, which is also the value used when the field is missing.
        _worn = std::max(1, empire->integer("profile_image_idx"_k, 1));
        _adornment = empire->integer("adornment_index"_k);
    }
    // Starting from the worn image keeps the button off until another one is tapped.
    _chosen = _worn;
    onClick("wear_btn", [this] { wear(); });
    setEnabled("wear_btn", false);
    setLocalizedText("profile_image_status", "profile_image_choose");
    UnlockedUserObjects::GetByType(
        kAvatars, guard([this](const Value& unlocked) { showAvatars(unlocked); }),
        guard([this] { setLocalizedText("profile_image_status", "profile_image_unavailable"); }));
}

void ProfileImagePage::showAvatars(const Value& unlocked) {
    std::vector<const StaticData*> records;
    for (const ProfileImages* avatar : ProfileImages::GetAll())
        if (avatar->integer("type"_k) != ProfileImages::TYPE_CAPTIVE)
            records.push_back(avatar);
    ProfileImages::priorityComparator(records);

    // The records and the cells are cleared together, so that a further call would not double the
    // cells or leave entries without one.
    _avatars.clear();
    removeChildren("avatars");
    for (const StaticData* record : records) {
        // The cast holds because the list was filled from ProfileImages::GetAll.
        const auto& avatar = static_cast<const ProfileImages&>(*record);
        // A free avatar is not locked, whatever the answer says. Another one with id 12 is open
        // just when the answer has a truthy value under the key "12".
        const bool locked = avatar.integer("type"_k) != ProfileImages::TYPE_FREE &&
                            !unlocked[Key(std::to_string(avatar.id()))].truthy();
        _avatars.push_back({&avatar, locked});
        const std::string id = cellId(avatar);
        append("avatars", markup("<div id='{}' class='avatar_choice'>{}</div>", id,
                                 ProfileImages::getImageRMLByAvatar(&avatar, _adornment, false, locked)));
        // A locked avatar gets no handler, so a tap on it cannot change _chosen.
        if (!locked)
            onClick(id, [this, chosen = avatar.id()] {
                _chosen = chosen;
                showSelection();
            });
    }
    showSelection();
}

void ProfileImagePage::showSelection() {
    for (const Avatar& avatar : _avatars) {
        const std::string id = cellId(*avatar.record);
        setClass(id, "selected", avatar.record->id() == _chosen);
        setClass(id, "locked", avatar.locked);
    }
    setLocalizedText("profile_image_status", _chosen == _worn ? "profile_image_worn" : "profile_image_choose");
    // An item that is merely for sale is enough, as wear can buy it.
    setEnabled("wear_btn", _chosen != _worn && changeImageItem());
}

void ProfileImagePage::wear() {
    const FavorItem* item = changeImageItem();
    const auto chosen =
        std::ranges::find_if(_avatars, [this](const Avatar& avatar) { return avatar.record->id() == _chosen; });
    // Repeats the button's conditions and adds the lock, since the worn image from which _chosen
    // starts may itself be locked.
    if (!item || chosen == _avatars.end() || chosen->locked || _chosen == _worn)
        return;
    setEnabled("wear_btn", false);
    // With none owned the request also buys the item. Success leaves the page, while an error
    // calls showSelection, which works out the button's state afresh and so undoes the disabling
    // above.
    ItemUse::requestUse(item->id(), item->getCount() <= 0,
                        {.callback = guard([] { popDocument(); }),
                         ._onError = guard([this] { showSelection(); }),
                         .context = {{"image_index", _chosen}, {"adornment_index", _adornment}}});
}

} // namespace veldrane
