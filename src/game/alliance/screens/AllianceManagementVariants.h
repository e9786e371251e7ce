#pragma once

#include "base/Markup.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/text/DisplayText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace veldrane {

namespace rml {
class Element;
}
class StaticData;

/// The cells of the member lists: one template for each list, filled by element id.
namespace AllianceMembersVariant {

/// The public member list: picture, rank, name, status, a mail button and the member's power and kills.
Markup member_view_rml();
/// A member as a manager sees it.
Markup member_manage_rml();
/// The leader's own row as a manager sees it.
Markup member_manage_leader_rml();
/// Choosing a member to trade with.
Markup member_trade_rml();
/// Choosing a member to reinforce.
Markup member_reinforce_rml();
/// Shades rows alternately, light first; the alternation runs on from list to list for the whole run.
void setDarkClasses(rml::Element& cell);
void unsetDarkClasses(rml::Element& cell);
/// Shows the trade tip in the trade context.
void onLoad(UIDocument& document, const Value& params);

} // namespace AllianceMembersVariant

/// The rows of the page on which the leader hands the alliance over.
namespace AllianceTransferLeadershipVariant {

struct MemberRecord {
    std::int64_t member_id = 0;
    std::string name;
    int image_index = 0;
    int adornment_index = 0;
    int rank = 0;
};

/// One selectable row; a click passes the member's id to the page's `selectMember`.
Markup formatMemberRML(const MemberRecord& member_record);

} // namespace AllianceTransferLeadershipVariant

/// The page of a player without an alliance, where an alliance is founded and invitations are answered.
namespace AllianceManageInvitesNoallianceVariant {

inline constexpr bool showPrimaryLangOnInviteTab = false;
/// The field of an alliance entry that says the player has applied to it already.
inline constexpr std::string_view appliedProperty = "requested";
inline constexpr int kNameCharLimit = 20;
inline constexpr int kTagCharLimit = 4;

struct CreateParams {
    std::string outer_div_class;
    std::string inner_div_class;
    Markup symbol_border_rml;
    /// The chosen emblem's picture.
    std::string emblem;
    /// The text key of the chosen language's name.
    std::string language;
    std::string selected_lang_class;
    /// In premium currency; 0 hides the cost.
    double cost = 0;
};

/// The founding section: name, tag, symbol, primary language and the button, which starts disabled.
Markup formatAllianceCreateRML(const CreateParams& params);
/// The characters left, localised, and a space.
std::string buildCharCounter(int count, int max_count);
Ref<rml::Document> openConfirmPopup(const DisplayText& message, const DisplayText& title);
/// Only while founding does the page check the bonus that unlocks founding.
bool ShouldCheckForAllianceUnlockBonus(std::string_view context, std::string_view createContext);

} // namespace AllianceManageInvitesNoallianceVariant

/// The name and tag section of the page on which an alliance is renamed, from the player's alliance record.
namespace AllianceEditAllianceVariant {

Markup formatAllianceDetailsRML(int name_char_limit, int tag_char_max);
/// The characters left as a plain number, and a space.
std::string buildCharCounter(int count, int max_count);

} // namespace AllianceEditAllianceVariant

/// The markup of a built-in alliance emblem wherever one is shown. An emblem without a picture draws nothing.
namespace AllianceEmblem {

/// `handler` is an inline action, such as "chooseEmblem(3)"; empty for none.
void configureEmblem(rml::Element& element, const StaticData* emblem, std::string_view classes,
                     std::string_view handler);
Markup GetStaticEmblemRML(const StaticData* emblem, std::string_view classes, std::string_view handler);
Markup GetEmblemRML(const StaticData* emblem, std::string_view classes, std::string_view handler);
/// Any of the built-in emblems, counted anew each time; 0 when there are none.
int GetRandomStaticEmblemID();

} // namespace AllianceEmblem

} // namespace veldrane
