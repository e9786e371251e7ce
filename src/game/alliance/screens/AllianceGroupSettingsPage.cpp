/*
 * Lets a player change the settings of their own group and sends each change through
 * AllianceGroupController. The text inputs are filled once, on load, while fill() redraws the
 * remaining controls on load and again on every AllianceGroup update. Save handlers leave the
 * local group untouched: they send _groupId, which fill() keeps current, and write the outcome
 * into the settings_result text. An emblem takes two steps, since a tap only stores the choice in
 * _emblem and the button then asks for confirmation before it is sent.
 */
#include "game/alliance/screens/AllianceScreens.h"

#include "base/Strings.h"
#include "base/Utf8.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/groups/AllianceGroupController.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "game/alliance/groups/GroupFramework.h"

#include <fmt/core.h>

#include <functional>

namespace veldrane::AllianceScreens {

namespace {

namespace Can = AllianceGroupPermission;
using Groups = AllianceGroupController;

/// The languages that a group may name as its own.
constexpr std::string_view kLanguages[] = {"en", "de", "fr", "es"};
// Both limits are inclusive and are compared with utf8::length, not with the byte size of the
// string, so accented letters don't use up the allowance faster than plain ones.
constexpr std::size_t kMottoLimit = 60;
constexpr std::size_t kDescriptionLimit = 300;

/// What the player's group says of itself: its name and tag, motto, description, language and emblem, and whether any
/// alliance that asks may come in. Each part shows to those whose group rank may change it.
class AllianceGroupSettingsPage final : public DocumentController {
    // The order at the end matters: _emblem is set first, then fillEmblems() creates the cells,
    // and only then does fill() run, because it ends in selectEmblem(), which marks one of those
    // cells.
    void onLoad() override {
        publish("getTopTitle", [] { return localize("alliancegroup_settings_title"); });
        // The listener redraws through fill(), which doesn't touch the four text inputs, so an
        // update that arrives while the player is typing leaves the unsaved text alone.
        listenTo<AllianceGroup>(guard([this] { fill(); }));
        onClick("settings_rename_button", [this] { rename(); });
        onClick("settings_motto_button", [this] { saveMotto(); });
        onClick("settings_description_button", [this] { saveDescription(); });
        onClick("settings_emblem_button", [this] { confirmEmblem(); });
        onClick("settings_recruitment_button", [this] { toggleRecruitment(); });
        for (const std::string_view language : kLanguages)
            onClick(fmt::format("language_{}", language),
                    [this, code = std::string(language)] { chooseLanguage(code); });
        // The shared group slots name the texts that this kind of group shows there.
        setLocalizedText("settings_emblem_instructions", Groups::GetTextKey("group_symbols_instructions"));
        setLocalizedText("settings_emblem_button", Groups::GetTextKey("group_symbols_accept_button_text"));
        // Without a group the inputs stay as they are, and the fill() call below closes the page.
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        if (group) {
            setValue("settings_name_field", group->name());
            setValue("settings_tag_field", group->tag());
            setValue("settings_motto_field", group->motto());
            setValue("settings_description_field", group->description());
            _emblem = group->emblemId();
        }
        fillEmblems();
        fill();
    }

    // Redraws everything that follows from the group's present state. It closes the page when the
    // player no longer has a group, so leaving or losing the group while the page is open ends it
    // here.
    void fill() {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        if (!group) {
            close();
            return;
        }
        // Stored before anything else because the save handlers send this id rather than asking
        // the group for it.
        _groupId = group->group_id();
        // Permissions are asked again on each fill, so sections appear or vanish at the next group
        // update after the player's rank changes.
        setVisible("settings_identity", AclBase::HasPermission(Can::SET_NAME_TAG));
        setVisible("settings_motto", AclBase::HasPermission(Can::SET_MOTTO));
        setVisible("settings_description", AclBase::HasPermission(Can::SET_DESCRIPTION));
        setVisible("settings_language", AclBase::HasPermission(Can::SET_PRIMARY_LANGUAGE));
        setVisible("settings_emblem", AclBase::HasPermission(Can::SET_EMBLEM));
        setVisible("settings_recruitment", AclBase::HasPermission(Can::OPEN_RECRUITMENT));
        for (const std::string_view language : kLanguages)
            setClass(fmt::format("language_{}", language), "primary", group->primaryLanguage() == language);
        // The two texts run opposite ways: the state line says what holds now, the button says
        // what a tap will do. An open group reads as open and offers to close.
        const bool open = group->openRecruitment();
        setLocalizedText("settings_recruitment_state",
                         open ? "alliancegroup_recruitment_open" : "alliancegroup_recruitment_closed");
        setLocalizedText("settings_recruitment_button",
                         open ? "alliancegroup_recruitment_close" : "alliancegroup_recruitment_open_button");
        // A choice the player has made but not yet saved survives a redraw. The group's own emblem
        // is used only while _emblem is still 0.
        selectEmblem(_emblem ? _emblem : group->emblemId());
    }

    // Builds one cell for each static emblem, with the id emblem_ followed by the emblem's number;
    // selectEmblem() finds the cells again by that id.
    void fillEmblems() {
        // Emptying the list first keeps a second call from adding the same cells twice.
        removeChildren("settings_emblem_list");
        for (const AllianceGroupStaticEmblem* emblem : AllianceGroupStaticEmblem::GetAll()) {
            const int id = emblem->id();
            const Subtree cell =
                append("settings_emblem_list", markup("<div id='emblem_{}' class='emblem-choice'><img src='{}'/></div>",
                                                      id, emblem->text("image"_k)));
            cell.onClick({}, [this, id] { selectEmblem(id); });
        }
    }

    // Marks the chosen cell and unmarks the others, purely on the page; nothing is sent. With
    // group emblem 3, tapping 7 enables the button, and once the group itself carries 7 the next
    // fill() disables it again.
    void selectEmblem(int id) {
        _emblem = id;
        for (const AllianceGroupStaticEmblem* emblem : AllianceGroupStaticEmblem::GetAll())
            setClass(fmt::format("emblem_{}", emblem->id()), "selected", emblem->id() == id);
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        setEnabled("settings_emblem_button", group && id != group->emblemId());
    }

    // Shows a message in the result text. The length checks use it for their refusals too, so it
    // doesn't always mean that something was stored.
    void saved(std::string_view key) {
        setLocalizedText("settings_result", key);
        show("settings_result");
    }

    /// Renames the group once the server has said that the new name and tag are both free.
    void rename() {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        const std::string name(strings::trim(getValue("settings_name_field")));
        const std::string tag(strings::trim(getValue("settings_tag_field")));
        // Stops when nothing would change or a part is blank after trimming. Changing only the tag
        // still goes on, and the unchanged name then passes through its check along with the old
        // name.
        if (!group || name.empty() || tag.empty() || (name == group->name() && tag == group->tag()))
            return;
        const std::string oldName = group->name();
        const std::string oldTag = group->tag();
        // The three requests run strictly one after another: name check, tag check, then
        // SetIdentity, each started from the success handler of the one before. A taken name
        // therefore ends the chain before the tag is looked at.
        Groups::CheckNameAvailability(oldName, name, this)
            .next(guard([this, oldTag, name, tag] {
                      Groups::CheckTagAvailability(oldTag, tag, this)
                          .next(guard([this, name, tag] {
                                    Groups::SetIdentity(_groupId, name, tag, false, this)
                                        .next(guard([this](const Value&) { saved("alliancegroup_renamed"); }));
                                }),
                                guard([this](const Value& error) { refused(error, "alliancegroup_tag_taken"); }));
                  }),
                  guard([this](const Value& error) { refused(error, "alliancegroup_name_taken"); }));
    }

    /// A taken name or tag says so; a failed request has been reported already.
    void refused(const Value& error, std::string_view takenKey) {
        // A present error value means the request itself failed; an absent one means the check
        // answered that the text is taken.
        if (error.isPresent())
            return;
        setLocalizedText("settings_result", takenKey);
        show("settings_result");
    }

    void saveMotto() {
        const std::string motto = getValue("settings_motto_field");
        // Exactly 60 passes and 61 is refused before any request is made. Empty text passes as
        // well, which lets a player clear the motto.
        if (utf8::length(motto) > kMottoLimit)
            return saved("alliancegroup_motto_too_long");
        Groups::SetMotto(_groupId, motto, this).next(guard([this](const Value&) {
            saved("alliancegroup_motto_saved");
        }));
    }

    void saveDescription() {
        const std::string description = getValue("settings_description_field");
        if (utf8::length(description) > kDescriptionLimit)
            return saved("alliancegroup_error_description_too_long");
        Groups::SetDescription(_groupId, description, this).next(guard([this](const Value&) {
            saved("alliancegroup_description_saved");
        }));
    }

    // Tapping the language the group already has sends nothing. The highlight moves in fill(), not
    // here.
    void chooseLanguage(const std::string& code) {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        if (!group || group->primaryLanguage() == code)
            return;
        Groups::SetPrimaryLanguage(_groupId, code, this).next(guard([this](const Value&) {
            saved("alliancegroup_language_saved");
        }));
    }

    void confirmEmblem() {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        // The chosen id is looked up among the static emblems, so an id with no entry there, such
        // as the initial 0 if none has that number, never reaches the popup.
        if (!group || _emblem == group->emblemId() || !AllianceGroupStaticEmblem::Get(_emblem))
            return;
        CommonPopups::Confirm({.title = Groups::GetTextKey("group_change_symbol_confirm_title"),
                               .content = Groups::GetTextKey("group_change_symbol_confirm_desc"),
                               .ok_func = guard([this] {
                                   // Runs only when the player accepts, and reads _groupId and
                                   // _emblem at that moment rather than when the popup was opened.
                                   Groups::SetGroupEmblemId(_groupId, _emblem, this).next(guard([this](const Value&) {
                                       saved("alliancegroup_emblem_saved");
                                   }));
                               })});
    }

    void toggleRecruitment() {
        const Ref<AllianceGroup> group = AllianceGroup::Current();
        if (!group)
            return;
        // Sends the opposite of the state the group has at the time of the tap; the labels follow
        // when the group updates.
        Groups::SetOpenRecruitment(_groupId, !group->openRecruitment(), this).next(guard([this](const Value&) {
            saved("alliancegroup_recruitment_saved");
        }));
    }

    int _groupId = 0;
    // The emblem picked on the page, which may differ from the group's until it is saved; 0 stands
    // for no pick.
    int _emblem = 0;
};

} // namespace

// Ties the page class, which is local to this file, to kGroupSettingsPage, so other code can open
// it by that key without seeing the type.
void RegisterGroupSettingsPage() {
    Documents::Register<AllianceGroupSettingsPage>(kGroupSettingsPage);
}

} // namespace veldrane::AllianceScreens
