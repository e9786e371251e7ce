#pragma once

#include "platform/rml/style/StyleValue.h"

#include <span>

namespace veldrane::rml {

struct ComputedStyle;

/// A property that the engine acts on.
struct Property {
    std::string_view name;
    /// What the property reads as where nothing sets it.
    std::string_view initial;
    /// Null for a property that takes keywords.
    std::optional<StyleValue> (*read)(std::string_view text) = nullptr;
    void (*apply)(ComputedStyle& style, const StyleValue& value) = nullptr;
    /// Separated by blanks; a bar joins the spellings of one keyword.
    std::string_view keywords;
    bool inherited = false;
};

/// One property with its value. A property that the engine does not know is kept as text.
struct Declaration {
    const Property* property = nullptr;
    std::string name, text;
    StyleValue value;
    bool important = false;
};
using Declarations = std::vector<Declaration>;

inline constexpr size_t kMaxProperties = 128;

/// In the order in which they are applied: "font-size" first, since other lengths may refer to it.
std::span<const Property> allProperties();
const Property* findProperty(std::string_view name);

/// The declarations that `name: text` stands for, several for a shorthand; nothing when the value is malformed.
std::optional<Declarations> declare(std::string_view name, std::string_view text);

/// The properties that `name` sets; itself, unless it is a shorthand.
std::vector<std::string_view> longhandsOf(std::string_view name);

const Declaration* findDeclaration(const Declarations& list, std::string_view name);

/// Adds the declaration, in place of any other of its name.
void putDeclaration(Declarations& list, Declaration declaration);

} // namespace veldrane::rml
