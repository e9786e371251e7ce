#include "platform/rml/elements/TextField.h"

#include "base/Numbers.h"
#include "base/Utf8.h"
#include "platform/app/SystemTime.h"
#include "platform/gfx/Window.h"
#include "platform/input/SoftKeyboard.h"
#include "platform/rml/layout/Layout.h"
#include "platform/rml/paint/Painter.h"
#include "platform/rml/style/Cascade.h"

#include <cmath>

namespace veldrane::rml {

namespace {

constexpr double kNaturalWidthInEms = 10;
constexpr double kDefaultRows = 3;

ColorF faded(ColorF color, double opacity) {
    color.a *= opacity;
    return color;
}

} // namespace

void TextField::onAttributeChanged(std::string_view name) {
    Element::onAttributeChanged(name);
    if (name == "rows" || name == "type")
        layout::invalidateBox(*this);
    if (name == "value" && GetValue() != _text) {
        _text = GetValue();
        _caret = _anchor = _text.size();
    }
}

void TextField::handleEvent(Event& event) {
    if (event.GetType() == "focus" || event.GetType() == "click")
        beginEditing();
    else if (event.GetType() == "blur")
        HideKeyboard();
}

void TextField::beginEditing() {
    if (HasFocus() && isEditable() && !std::exchange(_isEditing, true))
        input::SoftKeyboard::GetInstance().show(GetId());
}

void TextField::HideKeyboard() {
    if (!std::exchange(_isEditing, false))
        return;
    const Ref<Element> self = this;
    input::SoftKeyboard::GetInstance().hide();
    announce({}, -1);
    DispatchEvent("textinput-didfinish-editing", textParameters());
}

Value TextField::textParameters() const {
    return {{"data", _text}, {"visible_text", _text}, {"value", _text}};
}

bool TextField::announce(std::string_view data, double rangeLength, const Value& returnKey) {
    return DispatchEvent("textinput", {{"data", data},
                                       {"range_location", selectionBegin()},
                                       {"range_length", rangeLength},
                                       {"visible_text", _text},
                                       {"return_key_type", returnKey}});
}

void TextField::replace(std::size_t begin, std::size_t end, std::string_view text) {
    const std::string before = _text;
    std::string entered(text);
    if (const double limit = GetNumberAttribute("maxlength"); limit > 0) {
        const std::size_t kept = utf8::length(before) - utf8::length(before.substr(begin, end - begin));
        entered = utf8::substr(text, 0, static_cast<std::size_t>(std::max(limit - static_cast<double>(kept), 0.0)));
    }
    if (entered.empty() && begin == end)
        return;
    // A listener that sets the value itself has the last word.
    if (!announce(entered, static_cast<double>(selectionEnd() - selectionBegin())) || _text != before)
        return;
    SetValue(std::string(before).replace(begin, end - begin, entered));
    moveCaret(begin + entered.size(), false);
    DispatchEvent("textinput-didchange", textParameters());
    DispatchEvent("change", textParameters());
}

bool TextField::typeText(std::string_view text) {
    if (!_isEditing)
        return false;
    std::string clean = utf8::sanitize(text);
    std::ranges::replace_if(clean, [&](char c) { return c == '\t' || (c == '\n' && !isMultiline()); }, ' ');
    std::erase_if(clean, [](unsigned char c) { return c < ' ' && c != '\n'; });
    if (!clean.empty())
        replace(selectionBegin(), selectionEnd(), clean);
    return true;
}

std::size_t TextField::step(std::size_t position, bool forwards) const {
    const auto isInsideCharacter = [&] { return position < _text.size() && (_text[position] & 0xc0) == 0x80; };
    while (position != (forwards ? _text.size() : 0)) {
        forwards ? ++position : --position;
        if (!isInsideCharacter())
            break;
    }
    return position;
}

void TextField::moveCaret(std::size_t position, bool selects) {
    _caret = position;
    if (!selects)
        _anchor = position;
}

void TextField::erase(bool forwards) {
    const std::size_t other = _caret == _anchor ? step(_caret, forwards) : _anchor;
    replace(std::min(_caret, other), std::max(_caret, other), {});
}

void TextField::copy() const {
    if (_caret != _anchor && !isPassword())
        gfx::Window::GetInstance().setClipboardText(_text.substr(selectionBegin(), selectionEnd() - selectionBegin()));
}

void TextField::pressReturn() {
    if (isMultiline() && !HasAttribute("returnkey-type"))
        return replace(selectionBegin(), selectionEnd(), "\n");
    if (!announce(std::string(_text), 0, GetAttribute("returnkey-type", "default")))
        return;
    if (_isEditing)
        DispatchEvent("textinput-willfinish-editing", textParameters());
    HideKeyboard();
}

bool TextField::pressKey(const input::KeyPress& key) {
    using input::Key;
    if (!_isEditing)
        return false;
    const std::vector<Line> all = lines();
    const Line& line = lineAt(all, _caret);
    switch (key.key) {
    case Key::Escape:
    case Key::Tab: Blur(); break;
    case Key::Enter: pressReturn(); break;
    case Key::Backspace:
    case Key::Delete: erase(key.key == Key::Delete); break;
    case Key::Left:
    case Key::Right: moveCaret(step(_caret, key.key == Key::Right), key.shift); break;
    case Key::Up:
    case Key::Down: {
        const Vector2f shift(0, lineHeight() * (key.key == Key::Up ? -0.5 : 1.5));
        moveCaret(positionAt(pointOf(line, _caret) + shift), key.shift);
        break;
    }
    case Key::Home: moveCaret(line.begin, key.shift); break;
    case Key::End: moveCaret(line.end, key.shift); break;
    case Key::SelectAll:
        _anchor = 0;
        _caret = _text.size();
        break;
    case Key::Copy: copy(); break;
    case Key::Cut:
        copy();
        replace(selectionBegin(), selectionEnd(), {});
        break;
    case Key::Paste: typeText(gfx::Window::GetInstance().getClipboardText()); break;
    }
    return true;
}

bool TextField::followPointer(PointF point) {
    moveCaret(positionAt(point), false);
    return false;
}

double TextField::lineHeight() const {
    return cascade::lineHeightOf(styleOf(*this), cascade::fontOf(styleOf(*this)));
}

std::optional<SizeF> TextField::naturalSize() {
    const double rows = isMultiline() ? std::max(GetNumberAttribute("rows", kDefaultRows), 1.0) : 1;
    return SizeF(styleOf(*this).text.size * kNaturalWidthInEms, rows * lineHeight());
}

std::string TextField::shown(std::size_t begin, std::size_t end) const {
    const std::string part = _text.substr(begin, end - begin);
    if (!isPassword())
        return part;
    std::string bullets;
    for (std::size_t i = utf8::length(part); i > 0; --i)
        bullets += "\u2022";
    return bullets;
}

/// While the field is being edited, the lines are moved as far as it takes to show the caret.
std::vector<TextField::Line> TextField::lines() const {
    const ComputedStyle& style = styleOf(*this);
    const gfx::Typeface font = cascade::fontOf(style);
    const RectF box = boxOf(*this).contentBox();

    std::vector<Line> all;
    if (isMultiline()) {
        for (const gfx::TextLine& line : font.wrap(_text, box.size.w)) {
            const std::size_t begin = line.text.data() ? static_cast<std::size_t>(line.text.data() - _text.data()) : 0;
            all.push_back({begin, begin + line.text.size()});
        }
    } else {
        all.push_back({0, _text.size()});
    }

    const double share = style.text.align == TextAlign::Center ? 0.5 : style.text.align == TextAlign::Right ? 1 : 0;
    double top = box.top() + (isMultiline() ? 0 : (box.size.h - lineHeight()) / 2);
    for (Line& line : all) {
        line.corner = {box.left() + std::max(box.size.w - font.measure(shown(line.begin, line.end)), 0.0) * share, top};
        top += lineHeight();
    }
    const PointF caret = pointOf(lineAt(all, _caret), _caret);
    const Vector2f excess = isMultiline() ? Vector2f(0, std::max(caret.y + lineHeight() - box.bottom(), 0.0))
                                          : Vector2f(std::max(caret.x - box.right(), 0.0), 0);
    for (Line& line : all)
        line.corner -= _isEditing ? excess : Vector2f();
    return all;
}

const TextField::Line& TextField::lineAt(const std::vector<Line>& all, std::size_t position) const {
    return *std::find_if(all.rbegin(), std::prev(all.rend()), [&](const Line& line) { return line.begin <= position; });
}

PointF TextField::pointOf(const Line& line, std::size_t position) const {
    const std::string before = shown(line.begin, std::max(position, line.begin));
    return line.corner + Vector2f(cascade::fontOf(styleOf(*this)).measure(before), 0);
}

std::size_t TextField::positionAt(PointF point) const {
    const std::vector<Line> all = lines();
    const int row = clamp(toInt((point.y - all.front().corner.y) / lineHeight()), 0, static_cast<int>(all.size()) - 1);
    const Line& line = all[static_cast<std::size_t>(row)];
    const gfx::Typeface font = cascade::fontOf(styleOf(*this));
    std::size_t position = line.begin;
    for (double x = line.corner.x; position < line.end; position = step(position, true)) {
        const double width = font.measure(shown(position, step(position, true)));
        if (point.x < x + width / 2)
            break;
        x += width;
    }
    return position;
}

void TextField::drawContent(const Painter& painter, const RectF& /*contentBox*/) {
    const ComputedStyle& style = styleOf(*this);
    const gfx::Typeface font = cascade::fontOf(style);
    const ColorF color = style.ink.color;
    const Vector2f toBaseline(0, (lineHeight() - font.lineHeight()) / 2 + font.ascent());
    const std::vector<Line> all = lines();
    painter.canvas().clip(layout::paddingBox(*this));

    if (const std::string* hint = _text.empty() ? FindAttribute("placeholder") : nullptr)
        painter.drawText(ScriptHost::GetInstance().localize(*hint, {}), all.front().corner + toBaseline,
                         faded(color, 0.45));
    for (const Line& line : all) {
        const PointF from = pointOf(line, clamp(selectionBegin(), line.begin, line.end));
        const PointF to = pointOf(line, clamp(selectionEnd(), line.begin, line.end));
        if (_isEditing && to.x > from.x)
            painter.fill({from, {to.x - from.x, lineHeight()}}, faded(color, 0.3));
        painter.drawText(shown(line.begin, line.end), line.corner + toBaseline, color);
    }
    if (_isEditing && std::fmod(systemTime(), 1) < 0.6)
        painter.fill({pointOf(lineAt(all, _caret), _caret), {style.units.pointScale, lineHeight()}}, color);
}

} // namespace veldrane::rml
