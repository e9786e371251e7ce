/*
 * Builds the markup for member rows, leadership candidates, the founding and renaming forms and
 * alliance emblems. The builders return markup with fixed element ids and handler names; the pages
 * find those ids to fill them and publish those handlers, so a change of either has to be made on
 * both sides. The two forms share the same block, field and rules helpers and differ in what they
 * pass to them. Most functions work from their arguments alone, but the renaming form reads the
 * current alliance record, and row shading keeps a toggle that outlives any one list.
 */
#include "game/alliance/screens/AllianceManagementVariants.h"

#include "base/Numbers.h"
#include "base/Random.h"
#include "framework/data/StaticClass.h"
#include "framework/data/StaticData.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/social/chat/ProfileImages.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane {

namespace {

/// The rank icon, name, power icon and power that every member cell shows.
Markup memberBasics() {
    // The elements are left empty on purpose: the page fills rank_icon, player_name and power by
    // id once the cell is in place.
    return markup("<img id='rank_icon' class='rank_icon'/><div class='member_text'><div id='player_name' "
                  "class='bold'/><div class='hbox'><img id='power_icon' src='power_icon.png'/><div id='power'/></div>"
                  "</div>");
}

// Wraps the shared member details and one button. The container and button ids come from the
// caller, so that the page can find this kind of cell and attach its action.
Markup actionCell(std::string_view container, std::string_view background, std::string_view button,
                  std::string_view text) {
    return markup("<div id='{}' class='member_cell {}'>{}<div id='{}' class='button compact' automationid=''>{}</div>"
                  "</div>",
                  container, background, memberBasics(), button, text);
}

/// One toggle for every list that is shaded, kept for the run.
struct RowShade {
    // The shade that the next row will get; the first row of a run is light.
    bool dark = false;
};

/// A block of the founding and renaming sections: its title and what it holds.
Markup block(std::string_view outer, std::string_view inner, std::string_view title, const Markup& content) {
    // The inner class applies to the title alone; the content follows it as a sibling within the
    // outer div.
    return markup("<div class='{}'><div class='{}'>{}</div>{}</div>", outer, inner, title, content);
}

Markup rules(std::string_view first, std::string_view second) {
    return markup("<div class='small muted'>{}</div><div class='small muted'>{}</div>", first, second);
}

/// A name or tag input with its counter, hint and result icon.
struct FieldParts {
    // The string_view members do not own their text. Callers pass literals or strings that live
    // until field() returns, and must go on doing so.
    std::string_view counter;
    /// The counter's first text, the characters left and a space.
    std::string start;
    // The id of the input, by which the page reads or sets it.
    std::string_view input;
    int maxLength;
    std::string_view value;
    std::string_view changed;
    // When this is empty no hint is built at all, and hintText is ignored.
    std::string_view hint;
    std::string_view hintText;
    std::string_view result;
    /// The founding page filters what is typed; the renaming page hands it on as it is.
    bool filtersAscii = true;
};

// Puts the counter above a box that holds the input, the optional hint and the result icon. The
// icon starts hidden, and it is for the page to reveal it.
Markup field(const FieldParts& parts) {
    // The two spans run as one line of text, so that the count's own trailing space is the only one between them.
    const Markup counter =
        markup("<div class='small'><span id='{}'>{}</span><span>alliancecreate_characters</span></div>", parts.counter,
               parts.start);
    const Markup hint = parts.hint.empty()
                            ? Markup()
                            : markup("<div id='{}' class='field_hint' onclick='propagateUpEvent(event)'>{}</div>",
                                     parts.hint, parts.hintText);
    // The attribute begins with a space because it is inserted straight after the onblur
    // attribute; without it the two would run together.
    const Markup filter = parts.filtersAscii ? markup(" ontextinput='filterNonASCIIText()'") : Markup();
    return counter + markup("<div class='field_box'><input id='{}' type='text' class='field' inputtype='ascii' "
                            "maxlength='{}' value='{}' onblur='willFinishEditing(event)'{} onchange='{}'/>{}<img "
                            "id='{}' src='mark_x.png' class='result_icon hide'/></div>",
                            parts.input, parts.maxLength, parts.value, filter, parts.changed, hint, parts.result);
}

// A missing emblem gives an empty image name, which the callers take to mean that there is nothing
// to click.
std::string emblemImage(const StaticData* emblem) {
    return emblem ? emblem->text("image"_k) : std::string();
}

} // namespace

namespace AllianceMembersVariant {

// The public profile fills this cell through its ids. It does not use memberBasics, because here
// the power sits beside the kills in a container of its own.
Markup member_view_rml() {
    return markup("<div class='member_cell'><div id='playerprofile_icon'/>{}<div id='status_container'><div "
                  "id='status' class='small muted'/></div><img id='email_button' src='send_icon.png'/><div "
                  "id='stats_container' class='hbox small'><img src='power_icon.png'/><div id='power'/><div "
                  "id='kills'/></div></div>",
                  markup("<img id='rank_icon' class='rank_icon'/><div id='player_name' class='bold'/>"));
}

Markup member_manage_rml() {
    return actionCell("manage_other", "", "manage_button", "alliancemembers_manage_button");
}

// Differs from the cell for other members in its container id and its place for a profile picture.
// The button id is the same in both, so look it up within the cell.
Markup member_manage_leader_rml() {
    return markup("<div id='manage_leader' class='member_cell'><div id='playerprofile_icon'/>{}<div "
                  "id='manage_button' class='button compact' automationid=''>alliancemembers_manage_button</div></div>",
                  memberBasics());
}

// This cell and the reinforcing one share the container id cell_frame; only the background class
// and the button tell them apart.
Markup member_trade_rml() {
    return actionCell("cell_frame", "trade_background", "trade_button", "cplayerslist_trade");
}

Markup member_reinforce_rml() {
    return actionCell("cell_frame", "reinforce_background", "reinforce_button", "cplayerslist_reinforce");
}

// Sets both classes on every call, so a cell that is shaded again does not keep its former shade.
// The toggle is not reset between lists: after a first list of three rows (light, dark, light) the
// next list starts dark.
void setDarkClasses(rml::Element& cell) {
    RowShade& shade = Runtime::get<RowShade>();
    cell.SetClass("chart_background_light", !shade.dark);
    cell.SetClass("chart_background_dark", shade.dark);
    shade.dark = !shade.dark;
}

// Removes the shade without touching the toggle, so the alternation of later rows is not
// disturbed.
void unsetDarkClasses(rml::Element& cell) {
    cell.SetClass("chart_background_light", false);
    cell.SetClass("chart_background_dark", false);
}

void onLoad(UIDocument& document, const Value& params) {
    // The tip belongs to trading alone; for any other context the document stays as it is.
    if (params["context"_k] != "trade")
        return;
    if (const Ref<rml::Element> tip = document.GetElementById("trade_tip"))
        tip->SetClass("hide", false);
}

} // namespace AllianceMembersVariant

namespace AllianceTransferLeadershipVariant {

// The member id is written into the click handler, so member 42 yields selectMember(42), which the
// transfer page publishes. The rank goes unchanged into the icon's file name and must therefore be
// one that has a crown icon.
Markup formatMemberRML(const MemberRecord& member_record) {
    return markup("<div class='member_cell selectable' automationid='alliance_transfer_leadership_1' "
                  "onclick='selectMember({})'>{}<div class='member_text'><div class='bold'>{}</div><div "
                  "class='hbox small'><img src='alliance_crownrank{}_icon.png'/><span>{}</span></div></div></div>",
                  member_record.member_id,
                  ProfileImages::getImageRML(member_record.image_index, member_record.adornment_index, false, false),
                  member_record.name, member_record.rank,
                  localize("allianceprivileges_rank_txt", {{"rank", member_record.rank}}));
}

} // namespace AllianceTransferLeadershipVariant

namespace AllianceManageInvitesNoallianceVariant {

// Assembles five titled blocks in the order in which they are filled in: name, tag, symbol,
// language and finish. The page must supply the handlers named in the inputs and the language
// picker.
Markup formatAllianceCreateRML(const CreateParams& params) {
    const std::string_view outer = params.outer_div_class;
    const std::string_view inner = params.inner_div_class;
    // The inputs start empty, so the counter starts at the full limit. The same constant feeds the
    // counter and the input's maxlength, which keeps the two in agreement.
    const Markup name = field({.counter = "name_char_limit",
                               .start = buildCharCounter(0, kNameCharLimit),
                               .input = "name_field",
                               .maxLength = kNameCharLimit,
                               .changed = "allianceNameTextChanged()",
                               .hint = "name_tip",
                               .hintText = "alliancemanagenoalliance_name_tip",
                               .result = "result_name_icon"}) +
                        rules("alliancecreate_instruction_1", "alliancecreate_instruction_2");
    const Markup tag = field({.counter = "tag_char_limit",
                              .start = buildCharCounter(0, kTagCharLimit),
                              .input = "tag_field",
                              .maxLength = kTagCharLimit,
                              .changed = "allianceTagTextChanged()",
                              .hint = "tag_tip",
                              .hintText = "alliancemanagenoalliance_tag_tip",
                              .result = "result_tag_icon"}) +
                       rules("alliancecreate_instruction_3", "alliancecreate_instruction_4_v2");
    // The border markup comes before the image inside the container, and the browse button stays
    // outside it.
    const Markup symbol =
        markup("<div id='symbol_container'>{}<img id='symbol_image' src='{}'/></div><div id='browse_btn' "
               "class='button compact'>alliancecreate_browse</div>",
               params.symbol_border_rml, params.emblem);
    const Markup language =
        markup("<div class='hbox'><div id='selected_lang' class='{}' onclick='clickChooseLanguage()'>{}</div><div "
               "class='button compact' onclick='clickChooseLanguage()'>alliancecreate_browse</div></div><div "
               "class='small muted'>primary_language_explaination</div>",
               params.selected_lang_class, params.language);
    // At cost 0 the box is hidden rather than left out, so the price element still exists and can
    // be filled and shown later. The cast prints a whole number, without any fraction.
    const Markup cost = markup("<div class='cost_box{}'><img src='favor.png'/><span id='instant_build_favor_cost'>{}"
                               "</span></div>",
                               params.cost == 0 ? " hide" : "", static_cast<std::int64_t>(params.cost));
    // The button starts disabled and deaf to clicks; both classes have to come off before an
    // alliance can be founded.
    const Markup finish = markup("<div>alliancecreate_instruction_5</div><div id='create_btn' class='button primary "
                                 "disabled ignore-clicks'>alliancecreate_button{}</div>",
                                 cost);
    return block(outer, inner, "alliancecreate_name", name) + block(outer, inner, "alliancecreate_tag", tag) +
           block(outer, inner, "alliancecreate_symbol", symbol) +
           block(outer, inner, "alliancecreate_primary_language", language) +
           block(outer, inner, "alliance_finished_creating_alliance", finish) +
           markup("<div class='full_overlay hide'/>");
}

// Gives the characters left, with digits grouped, and the space that separates them from the word
// after them: 5 typed of 20 gives "15 ". A count above the limit gives a negative number.
std::string buildCharCounter(int count, int max_count) {
    return comma_format(max_count - count) + " ";
}

Ref<rml::Document> openConfirmPopup(const DisplayText& message, const DisplayText& title) {
    return Popup::LoadModal(
        "alliance_btnone_popup.rml",
        {{"content", message.toValue()}, {"title", title.toValue()}, {"sound", "allianceCreateAlliance"}});
}

// The bonus check applies only when the two contexts are exactly equal, including their case.
bool ShouldCheckForAllianceUnlockBonus(std::string_view context, std::string_view createContext) {
    return context == createContext;
}

} // namespace AllianceManageInvitesNoallianceVariant

namespace AllianceEditAllianceVariant {

// Reads the record at the moment of the call, so the markup has to be rebuilt after the alliance
// changes; the edit page does that on each update. The limits passed in should be the ones that
// page checks against.
Markup formatAllianceDetailsRML(int name_char_limit, int tag_char_max) {
    const Value& record = AllianceController::GetInstance().record();
    const std::string name = record["name"_k].text();
    const std::string tag = record["tag"_k].text();
    const Markup identity =
        markup("<div class='bold'><val>{}</val></div><div class='small muted'>allianceedit_rename_tip</div>",
               AllianceController::genDisplayName(name, tag));
    // No hint is given and the filter is off, so the typed text reaches updateNameText unaltered.
    // The counter starts from the stored name: 8 characters of 20 leave "12 ".
    const Markup nameField = field({.counter = "name_counter",
                                    .start = buildCharCounter(static_cast<int>(name.size()), name_char_limit),
                                    .input = "alliance_name",
                                    .maxLength = name_char_limit,
                                    .value = name,
                                    .changed = "trackTextChange(event, updateNameText)",
                                    .result = "result_name_icon",
                                    .filtersAscii = false}) +
                             rules("alliancecreate_instruction_1", "alliancecreate_instruction_2");
    const Markup tagField = markup("<div class='hide'>[{}]</div>", tag) +
                            field({.counter = "tag_counter",
                                   .start = buildCharCounter(static_cast<int>(tag.size()), tag_char_max),
                                   .input = "alliance_tag",
                                   .maxLength = tag_char_max,
                                   .value = tag,
                                   .changed = "trackTextChange(event, updateTagText)",
                                   .result = "result_tag_icon",
                                   .filtersAscii = false}) +
                            rules("alliancecreate_instruction_3", "alliancecreate_instruction_4_v2");
    return block("block", "bold", "allianceedit_title_1", identity) +
           block("block", "bold", "change_alliance_name", nameField) +
           block("block", "bold", "change_alliance_tag", tagField);
}

// Works like the founding form's counter but without digit grouping: 3 of 4 gives "1 ".
std::string buildCharCounter(int count, int max_count) {
    return std::to_string(max_count - count) + " ";
}

} // namespace AllianceEditAllianceVariant

namespace AllianceEmblem {

// Adjusts an element that already exists, whereas the functions below build new markup. Classes
// are only added, so those the element already has remain.
void configureEmblem(rml::Element& element, const StaticData* emblem, std::string_view classes,
                     std::string_view handler) {
    const std::string image = emblemImage(emblem);
    if (!classes.empty())
        for (std::size_t start = 0; start < classes.size();) {
            // SetClass takes one class name at a time, so the list is split at its spaces. The min
            // turns "no further space" into the end of the text. For "a" and "b" with two spaces
            // between them, the passes give "a", then an empty piece that is skipped, then "b";
            // start is then 5, past the size of 4, and the loop ends.
            const std::size_t end = std::min(classes.find(' ', start), classes.size());
            if (end > start)
                element.SetClass(classes.substr(start, end - start), true);
            start = end + 1;
        }
    element.SetAttribute("src", image);
    // Without an image the handler is overwritten with an empty one, so an element that showed an
    // emblem before does not stay clickable.
    element.SetAttribute("onclick", image.empty() ? std::string_view() : handler);
}

Markup GetStaticEmblemRML(const StaticData* emblem, std::string_view classes, std::string_view handler) {
    const std::string image = emblemImage(emblem);
    // Without an image both src and onclick are left out, which gives a placeholder that keeps its
    // classes but does not react to clicks.
    if (image.empty())
        return markup("<img class='{}'/>", classes);
    return markup("<img class='{}' src='{}' onclick='{}'/>", classes, image, handler);
}

Markup GetEmblemRML(const StaticData* emblem, std::string_view classes, std::string_view handler) {
    return GetStaticEmblemRML(emblem, classes, handler);
}

int GetRandomStaticEmblemID() {
    const StaticClass* emblems = StaticData::FindClass("AllianceStaticEmblem");
    // A missing emblem table counts as an empty one, and the result is then 0, meaning no emblem.
    const int count = emblems ? static_cast<int>(emblems->GetAll().size()) : 0;
    // The draw is a number from 1 to the count of rows and not a lookup, so it is a valid id only
    // while the emblem ids run from 1 without gaps.
    return count > 0 ? Random::GetInstance().integer(1, count) : 0;
}

} // namespace AllianceEmblem

} // namespace veldrane
