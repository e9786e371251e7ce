#pragma once

#include "platform/gfx/Typeface.h"
#include "platform/input/Events.h"
#include "platform/rml/Element.h"

namespace veldrane::rml {

/// `textarea`, and the text side of `input`. The text is the attribute "value"; positions in it are bytes.
class TextField : public Element {
public:
    using Element::Element;

    void HideKeyboard() override;
    /// Both answer whether the field took the input, which it does while it is being edited.
    bool pressKey(const input::KeyPress& key);
    bool typeText(std::string_view text);

    std::optional<SizeF> naturalSize() override;
    void drawContent(const Painter& painter, const RectF& contentBox) override;
    /// The caret blinks while the text is edited.
    bool drawsOverTime() const override { return _isEditing; }
    void handleEvent(Event& event) override;
    bool followPointer(PointF point) override;

protected:
    void onAttributeChanged(std::string_view name) override;
    virtual bool isEditable() const { return GetAttribute("disabled").empty(); }

private:
    /// One line of the text as it is shown.
    struct Line {
        std::size_t begin = 0, end = 0;
        /// The top left corner, in the border box.
        PointF corner;
    };

    bool isMultiline() const { return GetTagName() == "textarea"; }
    bool isPassword() const { return GetAttribute("type") == "password"; }
    std::size_t selectionBegin() const { return std::min(_caret, _anchor); }
    std::size_t selectionEnd() const { return std::max(_caret, _anchor); }
    std::size_t step(std::size_t position, bool forwards) const;
    void moveCaret(std::size_t position, bool selects);

    void beginEditing();
    void pressReturn();
    void erase(bool forwards);
    void copy() const;
    void replace(std::size_t begin, std::size_t end, std::string_view text);
    /// Raises "textinput", and returns whether nobody objected.
    bool announce(std::string_view data, double rangeLength, const Value& returnKey = {});
    Value textParameters() const;

    std::string shown(std::size_t begin, std::size_t end) const;
    std::vector<Line> lines() const;
    const Line& lineAt(const std::vector<Line>& all, std::size_t position) const;
    PointF pointOf(const Line& line, std::size_t position) const;
    std::size_t positionAt(PointF point) const;
    double lineHeight() const;

    std::size_t _caret = 0, _anchor = 0;
    bool _isEditing = false;
    /// The last value seen, to tell a new text from the same one being set again.
    std::string _text;
};

} // namespace veldrane::rml
