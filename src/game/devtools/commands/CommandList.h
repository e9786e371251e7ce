#pragma once

#include <string_view>

/// The developer commands of the game, in the order in which they register.
namespace veldrane::CommandList {

struct Row {
    std::string_view name;
    /// The text after the slash, as a regular expression without anchors.
    std::string_view form;
    /// A debug menu entry, when not empty; its text is the form unless `menuText` is given.
    std::string_view display = {};
    std::string_view menuText = {};
};

// clang-format off
inline constexpr Row kRows[] = {
    {"stressNetReq", "stressnet ([0-9]+)"},
    {"do_eval", "eval ([a-zA-Z0-9_()%,.:~!='\" ]+)"},
    {"test_pow_on", "test_pow_on"},
    {"test_pow_off", "test_pow_off"},
    {"toggleToast", "toast"},
    {"localization", "loc"},
    {"settings", "settings"},
    {"debugCmdLogout", "logout"},
    {"set_log_level", "log_level ([0-9A-Za-z]+)"},
    {"set_log_pformat_depth", "log_depth *([0-9]*)"},
    {"logs", "logs"},
    {"jira_post_simple", "jira ([A-Za-z]+-[0-9]+)"},
    {"jira_post_detailed", "jirad ([A-Za-z]+-[0-9]+)"},
};
// clang-format on

} // namespace veldrane::CommandList
