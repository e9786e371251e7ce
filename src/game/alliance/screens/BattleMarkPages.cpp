/*
 * Lists the alliance's battle marks and lets the player place, edit, refresh and remove them, with
 * popups for a marked city, a mark's comment and the scouts' boosts. The mark data lives in
 * AllianceBattleMark; the list page and the city popup listen to it and rebuild their contents on
 * a change, so actions don't have to touch the rows themselves. Popups are opened by document name
 * with plain parameters, and the comment popup finds its mark again by key. Only the mark's owner
 * is offered the actions that alter it.
 */
#include "game/alliance/screens/AllianceScreens.h"

#include "base/Numbers.h"
#include "base/Sort.h"
#include "base/Utf8.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceBattleMark.h"
#include "game/alliance/war/BattleMarkUtils.h"
#include "game/city/buffs/Buff.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldUtils.h"

#include <fmt/core.h>

namespace veldrane::AllianceScreens {

namespace {

/// What the mark list shows of a target, as the server keeps it with the mark.
std::string targetName(const AllianceBattleMark& mark) {
    // The mark may carry no name, in which case a localised placeholder stands in for it; the
    // alliance tag is passed on either way.
    const std::string name = mark.text("empire_name"_k);
    return AllianceController::genDisplayName(name.empty() ? localize("battle_marks_unknown_target") : name,
                                              mark.text("alliance_tag"_k));
}

// Decides whether a row of the list gets the edit, refresh and remove buttons.
bool ownMark(const AllianceBattleMark& mark) {
    return mark.owner_user_id() == AllianceBattleMark::OwnUserId();
}

void goToTarget(const AllianceBattleMark& mark) {
    // The mark stores a chunk and a tile within it, which have to become visual x and y before the
    // map can move there; the province is passed as it is.
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(mark.integer("chunk_id"_k), mark.integer("tile_id"_k));
    WorldUtils::moveToLocation(mark.integer("province_id"_k), x, y);
}

/// What the server tells of the marked city's empire: its name, level, power and alliance.
void showEmpireInfo(const AllianceBattleMark& mark) {
    // The popup opens only once the answer arrives. An answer that isn't a table leads to a short
    // notice instead of empty fields.
    AllianceBattleMark::GetEmpireInfo(mark.user_id(), mark.empire_id(), [](const Value& info) {
        if (!info.isTable()) {
            CommonPopups::Ok({.description = "battle_marks_info_unknown"});
            return;
        }
        const std::string name = info["name"_k].text();
        const std::string shownName = name.empty() ? localize("battle_marks_unknown_target") : name;
        CommonPopups::Ok(
            {.title = "battle_marks_info_title",
             .description = DisplayText::Paragraphs(
                 {{"battle_marks_empire_info",
                   {{"name", AllianceController::genDisplayName(shownName, info["alliance_tag"_k].text())}}},
                  {"battle_marks_empire_strength",
                   {{"level", info["level"_k].integer()}, {"power", comma_format(info["power"_k].number())}}},
                  {"battle_marks_empire_home", {{"province", info["home_province_id"_k].integer()}}}})});
    });
}

/// The intelligence icons of a mark, each of which explains itself when tapped.
void fillIntelligence(const Subtree& row, std::size_t index, const Ref<AllianceBattleMark>& mark) {
    using namespace BattleMarkUtils;
    // Holds what the loop needs for one kind of icon, so that a new kind takes just another entry
    // in the array. The explanation is a plain function pointer, which the click handler can copy.
    struct Icon {
        std::string_view id;
        bool shown;
        bool locked;
        bool active;
        std::string image;
        void (*explain)(const AllianceBattleMark&);
    };
    // The order here is the order on screen. Every entry is worked out before the loop runs,
    // including those that aren't shown.
    const Icon icons[] = {
        {"hero", CanShowHeroStatusIcon(), IsHeroStatusIconLocked(*mark), IsHeroStatusIconActive(*mark),
         GetHeroStatusIcon(*mark), &ShowHeroStatusPopup},
        {"teleport", CanShowTeleportIcon(), IsTeleportIconLocked(*mark), IsTeleportIconActive(*mark),
         GetTeleportIcon(*mark), &ShowTeleportPopup},
        {"truce", CanShowTruceIcon(), IsTruceIconLocked(*mark), IsTruceIconActive(*mark), GetTruceIcon(*mark),
         &ShowTrucePopup},
    };
    for (const Icon& icon : icons) {
        if (!icon.shown)
            continue;
        // The row's index keeps the ids apart between marks: the hero icon of the fourth row is
        // intel_hero_3.
        const std::string id = fmt::format("intel_{}_{}", icon.id, index);
        // The optional class names bring their own leading space, so a locked icon that isn't
        // active gets the classes intel-icon and locked.
        row.append("intel", markup("<img id='{}' class='intel-icon{}{}' src='{}'/>", id, icon.locked ? " locked" : "",
                                   icon.active ? " lit" : "", icon.image));
        // The handler holds its own reference to the mark, as the list that refresh built is gone
        // by the time of a click.
        row.onClick(id, [mark, explain = icon.explain] { explain(*mark); });
    }
}

/// The alliance's marks, the newest first, with what is known of each target.
class BattleMarkListPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("battle_marks_title"); });
        // Marks placed since the list was last looked at are marked as new while the page stays open.
        _seen = AllianceController::GetInstance().record()["last_battlemark_access_ts"_k].number();
        // Counted before the list is read, which the server takes for a look at every mark.
        const int fresh = AllianceBattleMark::GetNewMarkCount();
        // With no new marks the line is hidden, although its text is still set.
        setVisible("mark_news", fresh > 0);
        setLocalizedText("mark_news", "battle_marks_news",
                         {{"count", fresh}, {"own", AllianceBattleMark::GetMyNewMarkCount()}});
        // A change to the marks and the completed request both end in refresh; the direct call
        // below draws what is already held until then.
        listenTo<AllianceBattleMark>(guard([this] { refresh(); }));
        AllianceBattleMark::GetInfoOfAll(guard([this] { refresh(); }));
        refresh();
    }

    // Rebuilds everything from the current marks. They are copied out of their keyed collection
    // into a vector, which can then be sorted by time.
    void refresh() {
        std::vector<Ref<AllianceBattleMark>> marks;
        for (const auto& [key, mark] : AllianceBattleMark::GetAllianceTargetCities())
            marks.push_back(mark);
        // Later times come first, so 10, 30, 20 becomes 30, 20, 10; marks with equal times keep
        // the order in which they were collected.
        stableSort(marks, [](const Ref<AllianceBattleMark>& a, const Ref<AllianceBattleMark>& b) {
            return a->placed_time() > b->placed_time();
        });
        setLocalizedText("mark_counts", "battle_marks_counts",
                         {{"own", static_cast<int>(AllianceBattleMark::GetMyTargetCities().size())},
                          {"own_limit", AllianceBattleMark::GetMyTargetLimit()},
                          {"all", static_cast<int>(marks.size())},
                          {"all_limit", AllianceBattleMark::GetAllianceTargetLimit()}});
        setVisible("marks_empty", marks.empty());
        removeChildren("mark_list");
        // The index is the position after sorting and goes into the ids of the row, its icons and
        // its buttons. They stay unique because all rows are replaced together.
        for (std::size_t index = 0; index < marks.size(); ++index)
            fillRow(index, marks[index]);
    }

    // The ids name, comment, intel and actions repeat in every row, so they must be reached
    // through the row's Subtree. Buttons and icons carry the index instead.
    void fillRow(std::size_t index, const Ref<AllianceBattleMark>& mark) {
        const Subtree row = append("mark_list", markup("<div id='mark_{}' class='row mark-row'>"
                                                       "<div class='mark-head'>"
                                                       "<img class='icon' src='battlemark_icon.svg'/>"
                                                       "<div class='grow'><div id='name' class='bold'/>"
                                                       "<div id='comment' class='small'/></div>"
                                                       "<div id='intel' class='intel'/></div>"
                                                       "<div id='actions' class='mark-actions'/></div>",
                                                       index));
        row.setText("name", targetName(*mark));
        const std::string comment = mark->comment();
        // A player's comment is set as plain text, while the placeholder for an empty one comes
        // from the localised strings.
        if (comment.empty())
            row.setLocalizedText("comment", "battle_marks_no_comment");
        else
            row.setText("comment", comment);
        // Strictly later: with a last look at 100, a mark placed at 100 isn't new and one placed
        // at 101 is.
        row.setClass("", "new", mark->placed_time() > _seen);
        fillIntelligence(row, index, mark);
        addAction(row, index, "go", [mark] { goToTarget(*mark); });
        addAction(row, index, "info", [mark] { showEmpireInfo(*mark); });
        // Marks of other members stop here, with only the go and info buttons.
        if (!ownMark(*mark))
            return;
        addAction(row, index, "edit", [this, mark] { editComment(mark); });
        // A refreshed mark also learns anew what is known of its target, which may have moved since.
        addAction(row, index, "refresh", [mark, name = targetName(*mark)] {
            // The toast and the request for the target's details wait for the refresh to answer.
            // The name was copied when the row was drawn, so the toast names the target as the row
            // did.
            mark->refresh([mark, name](const Value&) {
                AllianceBattleMark::ToastOnRefresh(name);
                mark->getInfo();
            });
        });
        // The name is copied beforehand, so the toast doesn't have to read the mark after its
        // removal.
        addAction(row, index, "remove", [mark, name = targetName(*mark)] {
            mark->remove([name](const Value&) { AllianceBattleMark::ToastOnRemove(name); });
        });
    }

    /// A row's button: "go", "edit", "refresh" or "remove", with the row's index in its id.
    void addAction(const Subtree& row, std::size_t index, std::string_view name, std::function<void()> action) {
        // The name serves three purposes: go in the first row gives the id go_0 and the label
        // battle_marks_go, and remove also gets the cancel style. A new action therefore needs a
        // localised text of that form.
        const std::string id = fmt::format("{}_{}", name, index);
        row.append("actions",
                   markup("<div id='{}' class='button compact{}'>{}</div>", id, name == "remove" ? " cancel" : "",
                          localize(fmt::format("battle_marks_{}", name))));
        row.onClick(id, [action = std::move(action)](rml::Event&) { action(); });
    }

    void editComment(const Ref<AllianceBattleMark>& mark) {
        // Passes the key and not the mark, so the popup looks the mark up itself and notices if it
        // has gone.
        Popup::LoadModal(kBattleMarkCommentPopup, {{"mark_key", mark->key()}});
    }

    // Read once in onLoad and compared with each mark's placed time, so later refreshes keep the
    // same marks highlighted.
    double _seen = 0;
};

/// A comment of at most the mark's comment size, for one of the player's own marks.
class BattleMarkCommentPopup final : public DocumentController {
    void onLoad() override {
        // A mark that can't be found closes the popup before any handler is bound, which is why
        // save can use the mark without testing it.
        _mark = AllianceBattleMark::Get(param("mark_key"_k).text());
        if (!_mark) {
            close();
            return;
        }
        setText("title", localize("battle_marks_edit_title"));
        setText("target", targetName(*_mark));
        setAttribute("comment_field", "maxlength", AllianceBattleMark::CommentSize);
        setValue("comment_field", _mark->comment());
        onClick("save", [this] { save(); });
        onClick("close", [this] { close(); });
        on({}, Popup::kBackEvent, [this] { close(); });
    }

    void save() {
        // The field holds as many characters as a comment may have; a longer text is cut where a character begins.
        const std::string comment = utf8::substr(getValue("comment_field"), 0, AllianceBattleMark::CommentSize);
        // Takes its own reference before closing, so the comment can still be changed without
        // relying on the popup's members.
        const Ref<AllianceBattleMark> mark = _mark;
        close();
        mark->changeComment(comment);
    }

    // Set in onLoad, and not null once the save button is bound.
    Ref<AllianceBattleMark> _mark;
};

/// The items whose boost carries that bonus.
std::vector<const FavorItem*> boostItems(std::string_view bonus) {
    // The pointers refer to the catalogue's own items, so the caller must not delete them. Items
    // without a buff are left out.
    std::vector<const FavorItem*> items;
    for (const FavorItem* item : FavorItem::GetAll())
        if (const Buff* buff = item->getBuff(); buff && buff->benefit().contains(bonus))
            items.push_back(item);
    return items;
}

/// The boosts that sharpen the scouts' news of marked cities, of each kind not running yet: one that the player holds
/// is used from here, and the gold store opens for one that the player lacks.
class BattleMarkConsumablesPopup final : public DocumentController {
    void onLoad() override {
        setText("title", localize("battle_marks_scouts_title"));
        setText("description", localize("battle_marks_scouts_desc"));
        onClick("close", [this] { close(); });
        on({}, Popup::kBackEvent, [this] { close(); });
        // Pairs each test with the bonus it concerns. Only kinds whose test passes add rows, one
        // for each catalogue item that carries the bonus, whether the player holds it or not.
        const std::pair<bool, std::string_view> offers[] = {
            {BattleMarkUtils::CanBoostTeleportInfo(), "battle_mark_teleport_boost"},
            {BattleMarkUtils::CanBoostPeaceShieldInfo(), "battle_mark_truce_boost"}};
        for (const auto& [offered, bonus] : offers)
            if (offered)
                for (const FavorItem* item : boostItems(bonus))
                    addBoost(*item);
    }

    void addBoost(const FavorItem& item) {
        // The count held settles the button's id, label and action together: item 12 gives use_12
        // when 3 are held and store_12 when none are.
        const double held = item.getCount();
        const std::string button = fmt::format("{}_{}", held > 0 ? "use" : "store", item.uid());
        append("boosts", markup("<div id='boost_{}' class='row'><img class='icon' src='{}'/>"
                                "<div class='grow'><div class='bold'>{}</div><div class='small'>{}</div>"
                                "<div class='small muted'>{}</div></div>"
                                "<div id='{}' class='button compact primary'>{}</div></div>",
                                item.uid(), item.getImage(), item.localizedName(), localize(item.description()),
                                localize("battle_marks_scouts_held", {{"count", held}}), button,
                                localize(held > 0 ? "battle_marks_scouts_use" : "battle_marks_scouts_store")));
        if (held > 0) {
            // The handler copies the item's id, and closes the popup before it asks for the item
            // to be used.
            onClick(button, [this, id = item.id()] {
                close();
                ItemUse::requestUse(id, false);
            });
            return;
        }
        onClick(button, [this] {
            close();
            ItemShop::OpenGoldStore();
        });
    }
};

/// The mark controls of an enemy city on the world map: mark it, or see, refresh or lift the alliance's mark.
class BattleMarkPopup final : public DocumentController {
    // The target is read from the parameters once; every refresh and the request to add a mark
    // work from this copy.
    void onLoad() override {
        _info = {.marked_user_id = param("user_id"_k).integer64(),
                 .marked_empire_id = param("empire_id"_k).integer(),
                 .marked_city_id = param("city_id"_k).integer(),
                 .marked_province_id = param("province_id"_k).integer(),
                 .marked_chunk_id = param("chunk_id"_k).integer(),
                 .marked_tile_id = param("tile_id"_k).integer(),
                 .empire_name = param("empire_name"_k).text(),
                 .alliance_tag = param("alliance_tag"_k).text()};
        setText("title", localize("battle_mark"));
        setText("target", AllianceController::genDisplayName(_info.empire_name, _info.alliance_tag));
        onClick("close", [this] { close(); });
        on({}, Popup::kBackEvent, [this] { close(); });
        // Lets the open popup switch between its marked and unmarked forms when a mark is placed
        // or removed, here or elsewhere.
        listenTo<AllianceBattleMark>(guard([this] { refresh(); }));
        refresh();
    }

    // The choice of buttons depends on whether the city is marked, so all are removed and added
    // again, which also keeps their fixed ids from being doubled.
    void refresh() {
        removeChildren("buttons");
        // Searches by user, empire and city; the province, chunk and tile play no part, so the
        // lookup doesn't depend on where the city stands.
        const Ref<AllianceBattleMark> mark =
            AllianceBattleMark::GetByTargetCity(_info.marked_user_id, _info.marked_empire_id, _info.marked_city_id);
        if (mark) {
            setText("status", mark->comment().empty() ? localize("battle_marks_marked") : mark->comment());
            addButton("all_marks", "battle_marks_see_all", "", [this] {
                close();
                pushDocument(kBattleMarksPage);
            });
            // Other members see the mark and its comment but get no remove button. The handler
            // captures the mark and the name, not the popup, so the toast doesn't need the popup
            // to be open.
            if (mark->owner_user_id() == AllianceBattleMark::OwnUserId()) {
                const std::string name = AllianceController::genDisplayName(_info.empire_name, _info.alliance_tag);
                addButton("remove", "battle_marks_remove", "cancel", [mark, name] {
                    mark->remove([name](const Value&) { AllianceBattleMark::ToastOnRemove(name); });
                });
            }
            addScouts();
            return;
        }
        // A count below zero is shown as 0: with -1 available the text says that the limit is
        // reached, and its count is 0.
        const int available = AllianceBattleMark::GetAvailableMarkCount();
        setLocalizedText("status", available > 0 ? "battle_marks_available" : "battle_marks_limit_reached",
                         {{"count", std::max(available, 0)}});
        addButton("mark", "battle_marks_mark", "primary",
                  [this] { BattleMarkUtils::RequestAddMark(document(), _info, true); });
        // At the limit the button stays visible but disabled. This has to follow addButton, which
        // creates the element.
        setEnabled("mark", available > 0);
        addScouts();
    }

    /// The scouts' boosts, on a city marked or about to be, while one of them is not running.
    void addScouts() {
        // Needs both the variant's permission and a boost worth offering; otherwise no button is
        // added.
        if (BattleMarksVariant::allow_consumables_use() && BattleMarkUtils::OkToShowConsumablesPopup())
            addButton("scouts", "battle_marks_scouts", "", [] { Popup::LoadModal(kBattleMarkConsumablesPopup); });
    }

    // The bare id is enough here, as the popup concerns one city and shows each button at most
    // once.
    void addButton(std::string_view id, std::string_view label, std::string_view classes,
                   std::function<void()> action) {
        append("buttons", markup("<div id='{}' class='button {}'>{}</div>", id, classes, localize(label)));
        onClick(id, [action = std::move(action)](rml::Event&) { action(); });
    }

    BattleMarkUtils::MarkInfo _info;
};

} // namespace

// Ties each class to the document name under which the code above opens it; the city popup isn't
// opened from here, so its parameters come from whoever loads it.
void RegisterBattleMarkPages() {
    Documents::Register<BattleMarkListPage>(kBattleMarksPage);
    Documents::Register<BattleMarkCommentPopup>(kBattleMarkCommentPopup);
    Documents::Register<BattleMarkPopup>(kBattleMarkPopup);
    Documents::Register<BattleMarkConsumablesPopup>(kBattleMarkConsumablesPopup);
}

} // namespace veldrane::AllianceScreens
