#pragma once

#include "platform/rml/style/RuleSet.h"

namespace veldrane::rml {

/// Where a text begins, for messages.
struct Origin {
    std::string_view file;
    int line = 1;
};

/// Each of these logs what is malformed, with its file and line, and goes on without it.
RuleSet parseRules(std::string_view text, Origin origin);
/// `color: red; top: 0`
Declarations parseDeclarations(std::string_view text, Origin origin);
/// `from { top: 0 } 50%, to { top: 9px }`
Keyframes parseKeyframes(std::string_view text, Origin origin);

} // namespace veldrane::rml
