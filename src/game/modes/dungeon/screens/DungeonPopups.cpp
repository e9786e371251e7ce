#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "game/app/PlayerContext.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/military/heroes/beasts/Pets.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/modes/dungeon/screens/DungeonScreens.h"
#include "game/rules/bonuses/BonusModel.h"
#include "platform/rml/Document.h"

namespace veldrane::DungeonScreens {
namespace {

/// A text from the server is a text key, or else the text itself.
void setKeyOrText(const DocumentController& page, std::string_view id, const Value& text) {
    page.setLocalizedText(id, text.isText() ? text : Value(""));
}

/// A run's request went wrong: leave the run, or enter it again where it stands.
class ForceLeavePopup final : public DocumentController {
    void onLoad() override {
        setLocalizedText("title", "dungeon_force_leave_title");
        setKeyOrText(*this, "description",
                     param("description").isText() ? param("description") : Value("dungeon_force_leave_description"));
        const bool reenter = param("reenter").truthy();
        setVisible("reenter_button", reenter);
        const std::string sceneName = param("scene_name").text(DungeonScene::kName);
        onClick("leave_button", [this, sceneName] {
            close();
            DungeonScene::SetRequestLock(false);
            const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
            if (active && active->getName() == sceneName)
                DungeonScene::LeaveDungeonScene();
        });
        onClick("reenter_button", [this] {
            close();
            DungeonScene::SetRequestLock(false);
            if (const Ref<EmpireExplorerDungeon> record = EmpireExplorerDungeon::current())
                record->reenterDungeon();
        });
    }
};

/// The end of a run: how far it went and what it gave; closing it leaves the run's scene.
class EndScreen final : public DocumentController {
    void onLoad() override {
        const Value summary = param("sum_data");
        const bool leaving = param("is_leave").truthy();
        const bool expired = summary["expired"_k].truthy();
        setLocalizedText("title", leaving   ? "dungeon_summary_left"
                                  : expired ? "dungeon_summary_expired"
                                            : "dungeon_summary_finished");
        setText("floor_value", comma_format(summary["floor_id"_k].number(1)));
        setText("floors_value", comma_format(summary["floors_cleared"_k].number()));
        setText("monsters_value", comma_format(summary["monsters_defeated"_k].number()));
        setText("chests_value", comma_format(summary["chests_opened"_k].number()));
        setText("moves_value", comma_format(summary["moves_left"_k].number()));
        const double lost = param("lost_moves").number();
        // A run that a lost fight ended says so: the hero still stood on the fight's last picture.
        setLocalizedText("subtitle", lost > 0 ? "dungeon_summary_defeated" : "");
        setVisible("subtitle", lost > 0);
        setVisible("lost_row", lost > 0);
        setText("lost_value", comma_format(lost));
        // A run is left from the building's page, which stays open behind the summary: its button goes nowhere else.
        if (leaving)
            setLocalizedText("ok_button", "btn_ok");
        onClick("ok_button", [this] { close(); });
        const Value callback = param("callback");
        onClose([callback] {
            if (callback.isFunction())
                callback();
            DungeonScene::LeaveDungeonScene();
        });
    }
};

/// A notice with one button, which runs the opener's callback.
class OkPopup final : public DocumentController {
    void onLoad() override {
        setKeyOrText(*this, "title", param("title"));
        setKeyOrText(*this, "description", param("description"));
        onClick("ok_button", [this] { close(); });
        const Value callback = param("callback");
        onClose([callback] {
            if (callback.isFunction())
                callback();
        });
    }
};

/// A question whose confirmation runs the opener's function.
class ConfirmPopup final : public DocumentController {
    void onLoad() override {
        setKeyOrText(*this, "title", param("title"));
        setKeyOrText(*this, "description", param("content"));
        setLocalizedText("ok_button", param("ok_title").isText() ? param("ok_title") : Value("btn_ok"));
        onClick("cancel_button", [this] { close(); });
        const Value confirmed = param("ok_func");
        onClick("ok_button", [this, confirmed] {
            close();
            if (confirmed.isFunction())
                confirmed();
        });
    }
};

/// The exit of a floor that ends the run, or a way point from which the run may end or go on.
class ExitPopup final : public DocumentController {
public:
    explicit ExitPopup(bool checkpoint) : _checkpoint(checkpoint) {}

private:
    void onLoad() override {
        const bool finished = param("finished").truthy();
        setLocalizedText("title", !_checkpoint ? "dungeon_next_floor_title"
                                  : finished   ? "dungeon_exit_finish_title"
                                               : "dungeon_exit_way_point_title");
        if (_checkpoint)
            setLocalizedText("description",
                             finished ? "dungeon_exit_finish_description" : "dungeon_exit_way_point_description");
        setVisible("descend_button", !_checkpoint || !finished);
        setVisible("finish_button", _checkpoint);
        const auto scene = [this] { return param("dungeon").as<DungeonScene>(); };
        onClick("stay_button", [this, scene] {
            close();
            if (const Ref<DungeonScene> shown = scene(); shown && shown->isOpened())
                shown->showMoveUi();
        });
        onClick("descend_button", [this, scene] {
            close();
            if (const Ref<DungeonScene> shown = scene(); shown && shown->isOpened())
                shown->goNextFloor();
        });
        onClick("finish_button", [this] {
            close();
            DungeonScene::requestFinishDungeon();
        });
        onClose([] { DungeonScene::UnlockExitFloorPopup(); });
    }

    bool _checkpoint;
};

/// What a chest held, or the boost that runs; a boost found may be used at once.
class ItemFoundPopup final : public DocumentController {
    void onLoad() override {
        const std::string uid = param("drop").text();
        const FavorItem* item = uid.empty() ? nullptr : FavorItem::GetByUID(uid);
        const bool recheck = param("item_recheck").truthy();
        setLocalizedText("title", recheck ? "dungeon_boost_title" : "dungeon_item_found_title");
        if (item) {
            setImage("item_image", item->getImage());
            setLocalizedText("item_name", item->getName());
        } else {
            setLocalizedText("item_name", "dungeon_chest_empty");
        }
        const bool awarded = param("awarded").truthy();
        const bool boost = item && ItemTypes::isDungeonUsable(uid) &&
                           item->text("type"_k) != FavorItem::kTypeDungeonConsumableReplenish;
        const bool offerUse = !recheck && !awarded && boost;
        setVisible("use_button", offerUse);
        setLocalizedText("item_note", recheck   ? "dungeon_boost_running"
                                      : awarded ? "dungeon_item_awarded"
                                      : boost   ? "dungeon_boost_found"
                                                : "dungeon_inventory_full");
        onClick("close_button", [this] { close(); });
        onClick("use_button", [this] {
            // The lock goes first, or the boost's own request would find it held.
            _released = true;
            DungeonScene::SetRequestLock(false);
            DungeonScene::requestUseBoost();
            close();
        });
        // A chest's find holds the lock until it is dismissed; the boost icon's look at the running boost holds none,
        // and must not free the lock of a request still out.
        _released = recheck;
        onClose([this] {
            if (!_released)
                DungeonScene::SetRequestLock(false);
        });
    }

    bool _released = false;
};

/// The moves that a fight gave or cost.
class FightResultPopup final : public DocumentController {
    void onLoad() override {
        const bool victory = param("is_victory").truthy();
        setLocalizedText("title", victory ? "dungeon_fight_won" : "dungeon_fight_lost");
        const Ref<ExplorerCombat> combat = param("combat").as<ExplorerCombat>();
        const double moves = combat ? combat->getResultMoves().number(0) : param("moves").number(0);
        if (combat) {
            setLocalizedText("description", moves >= 0 ? "dungeon_fight_moves_gained" : "dungeon_fight_moves_lost");
        } else {
            // A fight that ended while another page was over the run: the popup names the monster and tells the
            // moves only where they changed.
            setLocalizedText("description", victory ? "dungeon_fight_won_away" : "dungeon_fight_lost_away",
                             {{"monster", param("monster").text()}});
            setVisible("moves_change", moves != 0);
        }
        setText("moves_change", (moves > 0 ? "+" : "") + comma_format(moves));
        setClass("moves_change", moves >= 0 ? "green_text" : "red_text");
        onClick("ok_button", [this] { close(); });
    }
};

/// The kept pets against the slots of the player's alliance, and whether they are all taken. Without a slot the
/// page says where slots come from, which for a member is the alliance's research, not an alliance to join; the note
/// that asks for a dismissal is for a storage that is full.
void showSlots(const DocumentController& page) {
    const double slots = EmpirePetMonster::GetMySlotCount();
    const double kept = static_cast<double>(EmpirePetMonster::GetMyPetsArray().size());
    const char* key = slots > 0                         ? "pets_slots"
                      : PlayerContext::allianceId() > 0 ? "pets_no_slots_member"
                                                        : "pets_no_slots";
    page.setLocalizedText("pet_slots", key, {{"count", comma_format(kept)}, {"max", comma_format(slots)}});
    page.setVisible("pets_full", slots > 0 && EmpirePetMonster::AreMySlotsFull());
}

/// A monster taken in a fight waits for the player: keep it as the hero's pet, or let it go.
class CapturedPopup final : public DocumentController {
    /// One answer per monster, however often the buttons are tapped before the server's reply; after a failure the
    /// player may choose again.
    void resolve(bool keep) {
        if (std::exchange(_sent, true))
            return;
        DungeonPetMonster::resolvePendingPet(keep, guard([this] { close(); }), guard([this] { _sent = false; }));
    }

    bool _sent = false;

    void onLoad() override {
        const int petTypeId = param("pet_type_id").integer();
        setLocalizedText("title", "dungeon_captured_title");
        if (const PetMonsterType* pet = PetMonsterType::Get(petTypeId)) {
            setLocalizedText("pet_name", pet->getName());
            setImage("pet_image", pet->getImage());
        }
        onClick("keep_button", [this] { resolve(true); });
        onClick("release_button", [this] { resolve(false); });
        listenTo<EmpirePetMonster>([this] { refresh(); });
        listenTo<AllianceBonus>([this] { refresh(); });
        refresh();
    }

    /// A pet is kept only in a free slot.
    void refresh() {
        showSlots(*this);
        setEnabled("keep_button", !EmpirePetMonster::AreMySlotsFull());
    }
};

/// The monster cage, which the store sells.
class MonsterCagePopup final : public DocumentController {
    void onLoad() override {
        setLocalizedText("title", "dungeon_cage_title");
        if (const FavorItem* cage = FavorItem::GetByUID(param("uid").text()))
            setImage("item_image", cage->getImage());
        onClick("close_button", [this] { close(); });
        const Value confirmed = param("ok_func");
        onClick("ok_button", [this, confirmed] {
            close();
            if (confirmed.isFunction())
                confirmed();
        });
    }
};

/// The hero's pet and the one that waits, the pets kept in the alliance's slots, with the way to let the pet go and to
/// dismiss a kept one. A capture takes no cage here and the store sells none, so the list offers no way to cages.
class PetList final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("dungeon_pets_title"); });
        listenTo<DungeonPetMonster>([this] { refresh(); });
        listenTo<EmpirePetMonster>([this] { refresh(); });
        listenTo<AllianceBonus>([this] { refresh(); });
        refresh();
        // The server's word on the pets, which comes as their records.
        EmpirePetMonster::RequestMyAllianceMonsters();
        const Value dismiss = param("dismiss_callback");
        onClick("back_button", [dismiss] {
            if (dismiss.isFunction())
                dismiss();
        });
        onClick("release_button", [] { DungeonPetMonster::releaseCurrentPet(); });
    }

    void refresh() {
        const PetMonsterType* current = DungeonPetMonster::getCurrentPetType();
        const PetMonsterType* pending = DungeonPetMonster::getPendingPetType();
        setLocalizedText("current_pet", current ? current->getName() : std::string("dungeon_pets_none"));
        setLocalizedText("pending_pet", pending ? pending->getName() : std::string("dungeon_pets_none"));
        setEnabled("release_button", current != nullptr);
        showSlots(*this);
        showKept();
    }

    void showKept() {
        removeChildren("kept_pets");
        const std::vector<EmpirePetMonster::Row> rows = EmpirePetMonster::GetMyPetsArray();
        setVisible("no_kept_pets", rows.empty());
        for (const EmpirePetMonster::Row& pet : rows) {
            const PetMonsterType& kind = *PetMonsterType::Get(pet.pet_type_id);
            const Subtree row =
                append("kept_pets", markup("<div id='pet_{}' class='row pet_row'><div class='pet_frame'>"
                                           "<img id='background' class='icon'/><img id='image' "
                                           "class='icon'/></div><div class='grow'><div id='name' class='bold'/>"
                                           "<div id='level'/></div><div id='dismiss' class='button compact'/></div>",
                                           std::to_string(pet.id)));
            row.setImage("background", kind.getBackgroundImage());
            row.setImage("image", kind.getImage());
            row.setLocalizedText("name", kind.getName());
            row.setLocalizedText("level", "pets_level", {{"level", comma_format(pet.level)}});
            row.setLocalizedText("dismiss", "pets_dismiss");
            // One request, however often it is tapped: the row goes when the server deletes the record. After a
            // refusal the button stays shut until the list is drawn again.
            row.onClick("dismiss", [row, id = pet.id] {
                if (const Ref<EmpirePetMonster> kept = EmpirePetMonster::Get(std::to_string(id))) {
                    row.setEnabled("dismiss", false);
                    kept->dismiss();
                }
            });
        }
    }
};

} // namespace

std::string petSlotsHint() {
    const double slots = EmpirePetMonster::GetMySlotCount();
    if (slots <= 0)
        return localize(PlayerContext::allianceId() > 0 ? "pet_capture_slots_member" : "pet_capture_slots_none");
    if (EmpirePetMonster::AreMySlotsFull())
        return localize("pet_capture_slots_full");
    const double kept = static_cast<double>(EmpirePetMonster::GetMyPetsArray().size());
    return localize("pet_capture_slots_free", {{"free", comma_format(slots - kept)}, {"max", comma_format(slots)}});
}

void RegisterPopups() {
    Documents::Register<ForceLeavePopup>("dungeon_force_leave_popup.rml");
    Documents::Register<EndScreen>("dungeon_victory_defeat_popup.rml");
    Documents::Register<OkPopup>("dungeon_ok_popup.rml");
    Documents::Register<ConfirmPopup>("dungeon_confirm_popup.rml");
    Documents::Register<ExitPopup>("checkpoint_floor_popup.rml", true);
    Documents::Register<ExitPopup>("nextfloor_popup.rml", false);
    Documents::Register<ItemFoundPopup>("dungeon_item_found_popup.rml");
    Documents::Register<FightResultPopup>("dungeon_epic_victory_popup.rml");
    Documents::Register<CapturedPopup>("dungeon_undead_captured_popup.rml");
    Documents::Register<MonsterCagePopup>("dungeon_monster_cage_popup.rml");
    Documents::Register<PetList>("hallmonster_select_list.rml");
}

} // namespace veldrane::DungeonScreens
