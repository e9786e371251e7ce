/*
 * Turns a tile of the world map into one line of text and delivers that line to the clipboard, the
 * chat input or the body of a mail. The share popup keeps only a weak reference to the tile; a tap
 * sends the button's index and a freshly built line to runChoice, which picks the MsgUtils
 * function that delivers it. The line itself is put together by tileToString from what describe
 * finds on the tile. The order of the popup's buttons and the case numbers in runChoice must stay
 * in step.
 */
#include "game/social/share/ShareCoords.h"

#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/bars/ResourceHelper.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/ResourceTileData.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {

namespace {

constexpr std::string_view kCopyIcon = "chat_admins_copy_icon.png";

// Either part may be absent, and an absent part adds nothing to the line. The kind is printed
// plain, the name in quotes.
struct KindAndName {
    std::optional<std::string> kind;
    std::optional<std::string> name;
};

// Gives nothing when the uid has no resource or the resource has no data for this level. The
// level's own display name comes before the resource's general name.
std::optional<std::string> resourceLevelName(const std::string& uid, int level) {
    const ResourceTileData* resource = ResourceTileData::GetByUID(uid);
    const std::optional<Fields> data = resource ? resource->getLevelData(level) : std::nullopt;
    if (!data)
        return std::nullopt;
    return localize(data->text("display_name"_k, resource->text("name"_k)));
}

// The first matching branch wins, and what matches none is named after its terrain. Without a data
// source the terrain counts as 0.
KindAndName describe(WorldMapTile& tile) {
    using namespace WorldMapTileObject;
    const WorldMapTileData& data = tile.data;
    const int terrain = tile.getDataSource() ? tile.getDataSource()->getTileTerrain(tile.locationId).kind : 0;
    const int overlay = data.overlay();
    // A resource field has a level but no object on it, so its resource is found through the
    // terrain. At level 0 the tile falls through to the plain terrain name.
    if (overlay == kObjectNone && data.r_level() > 0) {
        const std::optional<std::string_view> uid = ResourceHelper::resourceTileUIDByIndex(terrain);
        return {uid ? resourceLevelName(std::string(*uid), data.r_level()) : std::nullopt, std::nullopt};
    }
    if (overlay == kObjectCity)
        return {localize("tile_overlay_city"), data.text("empire_name"_k)};
    if (overlay == kObjectCreature) {
        const WorldMapCombatObjects* creature = WorldMapObjects::GetCombatObject(data.object_id());
        // With both parts absent, the line still carries the location text and the coordinates.
        if (!creature)
            return {};
        const std::string name = localize(creature->getName());
        if (creature->text("pve_type"_k) == "ancient")
            return {localize("name_only", {{"name", name}}), std::nullopt};
        return {localize("level_n_name", {{"level", creature->level()}, {"name", name}}), std::nullopt};
    }
    if (overlay == kObjectWonder)
        return {localize("tile_overlay_wonder"), localize(data.text("wonder_name"_k))};
    if (WorldUtils::IsDigSite(overlay) || overlay == kObjectCustomResource) {
        const WorldMapObjects* object = WorldMapObjects::Get(data.object_id());
        if (!object || object->display_name().empty())
            return {};
        const std::string name = localize(object->display_name());
        const ResourceTileData* resource = ResourceTileData::GetByUID(object->ref_uid());
        const std::optional<Fields> level = resource ? resource->getLevelData(data.r_level()) : std::nullopt;
        // The level is named only if the tile counts as a resource tile, data exists for that
        // level and the data does not ask to hide it.
        if (WorldMapTileData::IsResourceTile(data) && level && !level->flag("hide_level"_k))
            return {localize("level_n_name", {{"level", data.r_level()}, {"name", name}}), std::nullopt};
        return {localize("name_only", {{"name", name}}), std::nullopt};
    }
    if (overlay == kObjectArmy) {
        const std::string empire = data.text("empire_name"_k);
        // An empty name is turned into an absent one because tileToString checks only for presence
        // and would print a bare pair of quotes.
        return {localize("popup_title_encampment"), empire.empty() ? std::nullopt : std::optional(empire)};
    }
    if (overlay == kObjectRuinControlPoint)
        return {std::nullopt, data.text("ruin_name"_k)};
    return {WorldMapTile::LocalizeTerrain(terrain, tile.province_id), std::nullopt};
}

} // namespace

// If the texts for a city and for the location read City and Location, a city of the empire Avalon
// gives: City "Avalon" Location - and then the coordinates.
std::string ShareCoords::tileToString(WorldMapTile& tile) {
    const KindAndName found = describe(tile);
    std::string line;
    if (found.kind && !found.kind->empty())
        line += *found.kind + " ";
    if (found.name)
        line += "\"" + *found.name + "\" ";
    return line + localize("location_text") + " - " + WorldUtils::getCoordinateStringByTile(tile.data);
}

void ShareCoords::runChoice(int index, const std::string& description) {
    switch (index) {
    case 0: return MsgUtils::copyToClipboard(description);
    case 1: return MsgUtils::sendToChat(description, false);
    case 2: return MsgUtils::sendToMail(description);
    default: Popup::LoadWarnPopup("Button ID is not in valid range.");
    }
}

void ShareCoords::shareCoords(WorldMapTile& tile) {
    // The popup can outlast the tile without keeping it alive; once the tile is gone, a tap does
    // nothing.
    const Weak<WorldMapTile> shared(&tile);
    CommonPopups::Message({
        .title = "share_coords_title",
        .buttons = {{.text = "copy_to_clipboard", .styleClass = "ok wide", .icon = std::string(kCopyIcon)},
                    {.text = "copy_to_chat", .styleClass = "ok wide", .icon = std::string(kCopyIcon)},
                    {.text = "copy_to_mail", .styleClass = "ok wide", .icon = std::string(kCopyIcon)}},
        .callback =
            [shared](int index) {
                // Closing arrives through the same callback, so it is dropped before runChoice can
                // take it for a choice.
                if (index == CommonPopups::kCloseButton)
                    return;
                // The description is made as the button is tapped, from the tile as it is then.
                if (const Ref<WorldMapTile> tile = shared.lock())
                    runChoice(index, tileToString(*tile));
            },
    });
}

void MsgUtils::copyToClipboard(const std::string& text) {
    gfx::Window::GetInstance().setClipboardText(text);
    Toasts::pushToast("share_coords_title", localize("coords_copied_to_clipboard"), kCopyIcon);
}

// Needs a chat scene that already exists; otherwise it warns and the text goes nowhere. Without
// replace, the text is added to what the input holds.
void MsgUtils::sendToChat(const std::string& text, bool replace) {
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    if (!scene) {
        Popup::LoadWarnPopup("Chat scene does not exist.");
        return;
    }
    scene->loadCurrentTab();
    if (replace)
        scene->setText(text);
    else
        scene->appendText(text);
}

void MsgUtils::sendToMail(const std::string& text) {
    MailCompose::GetInstance().openMessage();
    Ref<rml::Document> compose = Popup::GetPopup(MailCompose::kDocument);
    // The compose page may be open as a popup or as a page on the navigation stack; the stack is
    // searched only when no popup is found.
    if (const Ref<UINavScene> nav = compose ? nullptr : UINavScene::GetInstance())
        compose = nav->getDocumentInStack(MailCompose::kDocument);
    const Ref<rml::Element> body = compose ? compose->GetElementById("body_field") : nullptr;
    if (!body) {
        Popup::LoadWarnPopup("Mail body does not exist.");
        return;
    }
    body->SetValue(text);
}

} // namespace veldrane
