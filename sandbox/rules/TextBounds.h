#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace veldrane::sandbox::TextBounds {

/// What a text that breaks its bound becomes.
enum class Overflow {
    /// The call is refused with the bound's error.
    Refuse,
    /// The text is cut to its longest, where a character begins.
    Cut,
    /// The text is replaced by the bound's fallback.
    Fallback,
};

/// Which characters a text may hold.
enum class Letters {
    /// Any text of several lines: line breaks and tabs, but no other control character.
    Lines,
    /// One line: no control character at all.
    Line,
    /// One line without a blank at either end.
    Title,
    /// ASCII letters, digits and single blanks between them, as the alliance pages ask for a name.
    Name,
    /// ASCII letters and digits.
    Tag,
    /// A language code: ASCII letters, digits, "-" and "_".
    Code,
};

/// The bound of one text that a player writes and other players see. Lengths count characters, not bytes.
struct Bound {
    /// What the text is, as the tests name it ("alliance.description").
    std::string_view field;
    std::size_t shortest;
    std::size_t longest;
    Letters letters;
    Overflow overflow;
    /// The error of a refusal.
    std::string_view error;
    /// What a text that breaks a bound of `Overflow::Fallback` becomes.
    std::string_view fallback = {};
};

inline constexpr Bound kAllianceName{
    "alliance.name", 1, 20, Letters::Name, Overflow::Refuse, "alliance_error_name_invalid"};
inline constexpr Bound kAllianceTag{"alliance.tag", 3, 4, Letters::Tag, Overflow::Refuse, "alliance_error_tag_invalid"};
inline constexpr Bound kAllianceDescription{
    "alliance.description", 0, 300, Letters::Lines, Overflow::Refuse, "alliance_error_description_invalid"};
inline constexpr Bound kAllianceLanguage{"alliance.language", 2, 16, Letters::Code, Overflow::Fallback, "", "en"};
inline constexpr Bound kAllianceWelcome{"alliance.welcome_message", 0, 300, Letters::Lines, Overflow::Refuse,
                                        "chat_welcome_too_long"};
inline constexpr Bound kGroupName{"alliance_group.name",         1, 20, Letters::Name, Overflow::Refuse,
                                  "alliancegroup_error_bad_name"};
inline constexpr Bound kGroupTag{"alliance_group.tag",          2, 4, Letters::Tag, Overflow::Refuse,
                                 "alliancegroup_error_bad_name"};
inline constexpr Bound kGroupMotto{"alliance_group.motto", 0, 60, Letters::Line, Overflow::Cut, ""};
inline constexpr Bound kGroupDescription{
    "alliance_group.description", 0, 300, Letters::Lines, Overflow::Refuse, "alliancegroup_error_description_too_long"};
/// The client's field holds as many characters; what goes beyond is cut, as the field cuts it.
inline constexpr Bound kBattleMarkComment{"battle_mark.comment", 0, 17, Letters::Line, Overflow::Cut, ""};
inline constexpr Bound kProfileComment{"profile.comment",         1, 500, Letters::Lines, Overflow::Refuse,
                                       "profile_comment_too_long"};
inline constexpr Bound kMailSubject{"mail.subject", 0, 255, Letters::Line, Overflow::Cut, ""};
inline constexpr Bound kMailBody{"mail.body", 0, 60000, Letters::Lines, Overflow::Cut, ""};
/// The name of a bookmark, as its player keeps it and as a letter carries it.
inline constexpr Bound kBookmarkName{"mail.bookmark_name", 0, 100, Letters::Line, Overflow::Cut, ""};
/// The name of an empire, a city or a hero.
inline constexpr Bound kRulerName{"empire.name", 3, 16, Letters::Name, Overflow::Refuse, "rename_name_invalid"};
/// The name that a ruin's holder gives it; an empty one gives it back its own.
inline constexpr Bound kRuinName{"ruin.custom_name", 0, 20, Letters::Title, Overflow::Refuse, "ruin_rename_invalid"};
/// A report copies a chat message, which is no longer than the chat lets a player write.
inline constexpr Bound kChatReportBody{"chat_report.body", 0, 500, Letters::Lines, Overflow::Cut, ""};

/// Every bound above.
std::span<const Bound> all();

/// The text as it may be stored: a text that is not UTF-8 or breaks its bound is refused, cut or replaced, as the
/// bound says. A cut falls where a character begins.
std::string bounded(const Bound& bound, std::string_view text);

/// Whether the text keeps its bound as it stands.
bool keeps(const Bound& bound, std::string_view text);

/// The text by which two names or tags are told apart: two that differ only in case name one alliance.
std::string nameKey(std::string_view text);

} // namespace veldrane::sandbox::TextBounds
