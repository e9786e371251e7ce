#pragma once

#include "base/Value.h"
#include "base/math/Color.h"
#include "base/math/Rect.h"

#include <stdexcept>

namespace veldrane::scenegraph {

/// What is wrong with an asset file. `Assets` catches it and adds the file's name.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One record of an asset file, read strictly: a field of the wrong form throws AssetError.
///
/// XML and JSON read alike. An attribute is a field, the child elements of one tag are a list under that tag, and
/// several numbers are either a list or a text with blanks between them.
class AssetData {
public:
    explicit AssetData(Value value, std::string label = "the file")
        : _value(std::move(value)), _label(std::move(label)) {}

    static AssetData FromJson(std::string_view text);
    /// The result is labelled with the tag of the root element, which must be one of those given.
    static AssetData FromXml(std::string_view text, std::initializer_list<std::string_view> rootTags);

    const Value& value() const { return _value; }
    /// The name under which this stands in its parent.
    const std::string& label() const { return _label; }
    bool isPresent() const { return _value.isPresent(); }
    bool has(std::string_view name) const { return _value[name].isPresent(); }
    AssetData operator[](std::string_view name) const;
    /// Both are empty for an absent field.
    std::vector<AssetData> items() const;
    std::vector<AssetData> fields() const;

    /// Without a fallback, the field is required.
    std::string text(std::optional<std::string_view> fallback = {}) const;
    double number(std::optional<double> fallback = {}) const;
    double positive(std::optional<double> fallback = {}) const;
    bool flag(bool fallback) const;
    std::vector<double> numbers(std::size_t least, std::size_t most) const;

    /// Two or three numbers; a missing z is that of the fallback.
    Vector3f vector(const Vector3f& fallback = {}) const;
    /// Red, green, blue and an optional alpha, from 0 to 255.
    ColorB color(const ColorB& fallback = {255, 255, 255}) const;
    std::optional<SizeF> size() const;
    /// x, y, width and height.
    std::optional<RectF> rect() const;
    /// The position of the field's text among `options`; the first when it is absent.
    std::size_t choice(std::initializer_list<std::string_view> options) const;

    [[noreturn]] void fail(std::string_view complaint) const;

private:
    Value _value;
    std::string _label;
};

} // namespace veldrane::scenegraph
