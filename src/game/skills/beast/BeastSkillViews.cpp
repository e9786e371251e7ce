/*
 * Draws two views of beast skills, the cell over a skill page and the purchase popup of one skill,
 * and registers both by name. Either one takes its view model from the load parameters, wires its
 * buttons, subscribes to the synced beast and skill data and then draws itself once in show.
 * Clicks do not redraw anything directly: they send a request through BeastUtils, SyncedBeastUnit
 * or a purchase controller, and the view follows when a listener fires show again. Learned and
 * preset levels share this code, and preset_slot_id decides which of them is read and changed.
 */
#include "framework/data/SyncedData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/View.h"
#include "framework/ui/views/ViewModel.h"
#include "game/military/heroes/beasts/Beast.h"
#include "game/military/heroes/beasts/BeastUtils.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillPurchaseControllers.h"
#include "game/skills/beast/BeastSkillScene.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace veldrane {

namespace {

/// The beast cell over the beast skill page: the beast's name, level and points left.
class BeastSceneOverlay final : public View {
public:
    // The nesting here has to match the child() chains below, for example beast_cell, then
    // beast_presets, then beast_preset_1. The three numbered buttons pair with kShownPresets, so a
    // fourth slot needs an entry here as well as a higher constant.
    static ViewDeclaration Elements() {
        return {{"beast_cell",
                 MVC::VISIBLE,
                 {"beast_cell_name", MVC::TEXT},
                 {"beast_cell_level", MVC::TEXT},
                 {"beast_cell_points", MVC::TEXT},
                 {"beast_reset_button", MVC::VISIBLE},
                 {"beast_presets",
                  MVC::VISIBLE,
                  {"beast_preset_learned", MVC::STATE("selected")},
                  {"beast_preset_1", MVC::TEXT, MVC::VISIBLE, MVC::STATE("selected")},
                  {"beast_preset_2", MVC::TEXT, MVC::VISIBLE, MVC::STATE("selected")},
                  {"beast_preset_3", MVC::TEXT, MVC::VISIBLE, MVC::STATE("selected")},
                  {"beast_preset_equip", MVC::VISIBLE}}}};
    }

private:
    void onLoad(const Value& params) override {
        _page = params["view_model"_k].as<BeastSkillPageViewModel>();
        // One callback serves the three listeners; it ignores which record changed, because show
        // reads the unit and its points afresh.
        const auto refresh = guard([this](const auto&) { show(); });
        listen(SyncedBeastUnit::_addListener(refresh));
        listen(BoundBeastSkill::_addListener(refresh));
        listen(PresetBeastSkill::_addListener(refresh));
        // The city's bonuses open preset slots.
        listen(SyncedData::FindClass("CityBonus")->_addClassListener(guard([this] { show(); })));
        // A preset's page gives back the points planned in it; the learned tree is reset with its item.
        child("beast_cell").child("beast_reset_button").onClick([this] {
            if (_page && _page->beast && _page->category && _page->preset_slot_id)
                BeastUtils::ResetPresetSkill(_page->beast->id(), _page->category->uid(), *_page->preset_slot_id);
        });
        // The beast's skill presets, beside its learned tree: each opens its own page, where it can be worn.
        ViewModel& presets = child("beast_cell").child("beast_presets");
        presets.child("beast_preset_learned").onClick([this] { openPreset(std::nullopt); });
        // The slot is captured by value, since the loop variable is gone by the time of a click.
        for (int slot = 1; slot <= kShownPresets; ++slot)
            presets.child(presetId(slot)).onClick([this, slot] { openPreset(slot); });
        presets.child("beast_preset_equip").onClick([this] {
            const Ref<SyncedBeastUnit> unit = shownUnit();
            if (unit && _page->preset_slot_id)
                BeastSkillPresetController::EquipPresetFromSlot(nullptr, *unit, *_page->preset_slot_id, {});
        });
        // The listeners report later changes, so the first drawing has to be asked for here.
        show();
    }

    static constexpr int kShownPresets = 3;
    static std::string presetId(int slot) { return "beast_preset_" + std::to_string(slot); }

    // A non-null result also means that _page and its beast are set, which lets callers read _page
    // after testing the unit alone.
    Ref<SyncedBeastUnit> shownUnit() const {
        return _page && _page->beast ? SyncedBeastUnit::GetByBeastId(_page->beast->id()) : nullptr;
    }

    // An empty slot stands for the learned tree. Two empty optionals compare equal, so a click on
    // the tab already shown does nothing. With slot 2 open, a click on 2 returns at once, a click
    // on 3 goes on if slot 3 is unlocked, and a click on the learned tab skips the lock test and
    // opens the page without a slot.
    void openPreset(std::optional<int> slot) {
        const Ref<SyncedBeastUnit> unit = shownUnit();
        if (!unit || slot == _page->preset_slot_id)
            return;
        if (slot && !BeastSkillPreset::IsSlotUnlocked(*unit, *slot))
            return;
        SyncedBeastUnit::OpenSkillPage(_page->beast->uid(), slot);
    }

    // Expects a non-null _page, which show has tested before calling. Without a unit, or when its
    // skills cannot be preset, the bar is hidden and the return comes before the unit is
    // dereferenced.
    void showPresets(const Ref<SyncedBeastUnit>& unit) {
        ViewModel& bar = child("beast_cell").child("beast_presets");
        const bool shown = unit && BeastSkillPreset::CanPresetSkill(unit.get());
        bar.setVisible(shown);
        if (!shown)
            return;
        const std::map<int, Ref<BeastSkillPreset>> presets = BeastSkillPresetController::GetAllPresets(*unit);
        bar.child("beast_preset_learned").set("selected"_k, !_page->preset_slot_id);
        for (int slot = 1; slot <= kShownPresets; ++slot) {
            ViewModel& button = bar.child(presetId(slot));
            button.setVisible(BeastSkillPreset::IsSlotUnlocked(*unit, slot));
            // at() throws for an absent key, so the map must hold an entry for slots 1 to
            // kShownPresets, locked ones included.
            button.setText(presets.at(slot)->getDescription());
            button.set("selected"_k, _page->preset_slot_id == slot);
        }
        bar.child("beast_preset_equip").setVisible(_page->preset_slot_id.has_value());
    }

    void show() {
        ViewModel& cell = child("beast_cell");
        if (!_page || !_page->beast) {
            cell.setVisible(false);
            return;
        }
        const Ref<SyncedBeastUnit> unit = SyncedBeastUnit::GetByBeastId(_page->beast->id());
        cell.setVisible(true);
        cell.child("beast_cell_name").setText(_page->beast->getName());
        cell.child("beast_cell_level").setText("beast_cell_level", {{"level", unit ? unit->getLevel() : 0}});
        const std::string type =
            _page->category ? _page->category->type() : std::string(BoundBeastSkill::kStrTypeBeast);
        // The missing unit is tested first because both other branches dereference it. A beast
        // without a unit thus shows level 0 and 0 points, while its name still comes from the
        // static record.
        const double points = !unit                   ? 0
                              : _page->preset_slot_id ? unit->getAvailPresetSkillPoints(*_page->preset_slot_id, type)
                                                      : unit->availableSkillPoints(type);
        cell.child("beast_cell_points").setText("beast_cell_points", {{"points", points}});
        // Giving points back makes sense on a preset page with something assigned: with 0 assigned
        // points, or on the learned tree, the button is hidden.
        cell.child("beast_reset_button")
            .setVisible(_page->preset_slot_id && unit && _page->category &&
                        unit->getAssignedPresetSkillPoints(*_page->preset_slot_id, _page->category->type()) > 0);
        showPresets(unit);
    }

    Ref<BeastSkillPageViewModel> _page;
};

/// The purchase popup of one beast skill: its level, what holds it back, and learning one level, filling it up or
/// giving a level back.
class BeastSkillPurchasePopup final : public View {
public:
    static ViewDeclaration Elements() {
        return {{"skill_title", MVC::TEXT},
                {"skill_level", MVC::TEXT},
                {"skill_description", MVC::TEXT},
                {"skill_reason", MVC::TEXT, MVC::VISIBLE},
                {"skill_points", MVC::TEXT},
                {"learn_button", MVC::STATE("disabled"), MVC::VISIBLE},
                {"fill_button", MVC::VISIBLE, {"fill_text", MVC::TEXT}},
                {"unlock_button", MVC::VISIBLE},
                {"downgrade_button", MVC::STATE("disabled")},
                {"close_button"}};
    }

private:
    // The handlers and show use _model and _controller without testing them. A model that lacks
    // its skill or beast therefore closes the popup and returns before any handler or listener is
    // attached.
    void onLoad(const Value& params) override {
        _model = params["view_model"_k].as<BeastSkillViewModel>();
        if (!_model || !_model->skill || !_model->beast) {
            close();
            return;
        }
        const int beastId = _model->beast->id();
        // The choice between preset and learned levels is made once, here. From then on points,
        // learning and downgrading go through the same base pointer.
        if (_model->preset_slot_id)
            _controller =
                std::make_unique<BeastSkillPresetPurchaseController>(beastId, *_model->skill, *_model->preset_slot_id);
        else
            _controller =
                std::make_unique<BeastSkillPurchaseController>(beastId, *_model->skill, BeastSkillStorage::Learned);
        child("learn_button").onClick([this] { learn(1); });
        // The reach is worked out again at the click, with the points left at that moment. At
        // level 3 with a reach of 7 this asks for 4 levels; with a reach of 3 it asks for 0, which
        // learn drops.
        child("fill_button").onClick([this] {
            const BeastSkillViewModel::Reach reach = _model->checkReqForMultipleLevels(points());
            learn(reach.level - _model->getLevel());
        });
        child("unlock_button").onClick([this] { _controller->unlockSkillRequirements(false, {}); });
        // The button's disabled state dates from the last drawing, so the condition is tested
        // again before a level is given back.
        child("downgrade_button").onClick([this] {
            if (_controller->canDowngradeSkill(_model->getLevel()))
                _controller->downgradeSkill();
        });
        child("close_button").onClick([this] { close(); });
        const auto refresh = guard([this](const auto&) { show(); });
        listen(BoundBeastSkill::_addListener(refresh));
        listen(PresetBeastSkill::_addListener(refresh));
        listen(SyncedBeastUnit::_addListener(refresh));
        show();
    }

    double points() const { return _controller->getAvailableSkillPoints(); }

    void learn(int levels) {
        if (levels >= 1)
            _controller->learnSkill(levels);
    }

    void show() {
        // Must come first: the level, mastery, description and reason read below are results of
        // this evaluation.
        _model->update();
        const int level = _model->getLevel();
        const int top = _model->getMaxLevel();
        child("skill_title").setText(_model->getTitle());
        child("skill_level")
            .setText(_model->is_mastered ? "skill_level_mastered" : "skill_level_progress",
                     {{"level", level}, {"max", top}});
        child("skill_description").setText(_model->description);
        child("skill_reason").setText(_model->cannot_level_up_reason);
        child("skill_reason").setVisible(!_model->cannot_level_up_reason.empty());
        child("skill_points").setText("skill_points_left", {{"points", points()}});
        const bool learnable = !_model->is_mastered && _model->getNodeState() != NodeState::DISABLED;
        const double cost = _model->skill->getPointCost(level + 1);
        child("learn_button").setVisible(!_model->is_mastered);
        // Blocked either by the node's state or by price: a next level that costs 5 with 3 points
        // left disables the button, while exactly 5 points enable it.
        child("learn_button").set("disabled"_k, !learnable || cost > points());
        const BeastSkillViewModel::Reach reach = _model->checkReqForMultipleLevels(points());
        // Levels that the points and requirements allow beyond the present one. Level 2 with a
        // reach of 6 offers 4; a disabled or mastered node gives 0, which hides the button.
        const int fill = learnable ? reach.level - level : 0;
        child("fill_button").setVisible(fill > 0);
        child("fill_button").child("fill_text").setText("skill_fill_levels", {{"levels", fill}});
        // The server learns what the next level asks for among the beast's learned skills only, so a preset's page,
        // which plans its own levels, does not offer it; nor does a level that the beast has yet to reach.
        const Ref<SyncedBeastUnit> unit = SyncedBeastUnit::GetByBeastId(_model->beast->id());
        child("unlock_button")
            .setVisible(!_model->preset_slot_id && !_model->is_mastered && unit && unit->isInCity() &&
                        _model->getNodeState() == NodeState::DISABLED &&
                        _model->feature_state == FeatureState::UNLOCKED);
        // Level 0 has nothing to give back, and the test short-circuits before the controller is
        // asked.
        child("downgrade_button").set("disabled"_k, level <= 0 || !_controller->canDowngradeSkill(level));
    }

    Ref<BeastSkillViewModel> _model;
    std::unique_ptr<BeastSkillPurchaseController> _controller;
};

} // namespace

// Whoever opens these views must pass a "view_model" parameter: a BeastSkillPageViewModel for the
// overlay, a BeastSkillViewModel for the popup. With a null one the overlay hides its cell and the
// popup closes.
void BeastSkillViews::Register() {
    MVCView::Register<BeastSceneOverlay>("beast_scene_overlay");
    MVCView::Register<BeastSkillPurchasePopup>("skill_purchase_popup");
}

} // namespace veldrane
