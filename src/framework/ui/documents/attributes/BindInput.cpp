/*
 * Ties input fields to a dotted path of the scope in both directions. A range shows its value and
 * writes back on change, while a TextInput also handles number formatting, focus, the on-screen
 * keyboard and the optional editing flag. The model is shown through _show, and each edit is
 * assigned back through the parsed path. Focus decides which form of a number is seen: plain
 * digits during editing, the formatted text otherwise. Lifting the document above the keyboard
 * works on state kept in the binding, so all fields of a document share it.
 */
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "framework/ui/documents/attributes/Attributes.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"
#include "platform/rml/Context.h"

#include <algorithm>
#include <cctype>
#include <fmt/core.h>

namespace veldrane {

namespace {

/// Between a focused field and the keyboard, in pixels.
constexpr double kKeyboardSpacing = 10;

// Accepts "user.name" but not "name", "user." or "1.5". The first character can be read without a
// check for empty text, because a dot has been found by then.
bool isDottedPath(std::string_view text) {
    const auto isPathPart = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; };
    const std::size_t dot = text.find('.');
    return dot != text.npos && dot + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[0])) &&
           std::all_of(text.begin(), text.end(), isPathPart);
}

// An expression can parse and still not be assignable, so both are checked before it is used as a
// target.
Ref<BindingExpression> parseTarget(std::string_view path) {
    const Ref<BindingExpression> target = BindingExpression::Parse(path);
    if (target && target->isTargetPath())
        return target;
    log::error("Unable to create update data function with statement %s", path);
    return nullptr;
}

Ref<BindingExpression> parseModel(const BindSite& site) {
    Ref<BindingExpression> model = parseTarget(site.value);
    if (!model)
        log::error("Unable to create update data function with attribute %s", site.value);
    return model;
}

// Digits without decimals or grouping, so 1200 gives "1200". storeNumber compares typed text with
// this form.
std::string rawForm(const Value& number) {
    return fmt::format("{:.0f}", number.number());
}

// Text with an "x" in it, such as "0x1F", counts as 0, as does text that is no number.
double typedNumber(std::string_view text) {
    const bool isDecimal = text.find_first_of("xX") == text.npos;
    return isDecimal ? parseNumber(text).value_or(0) : 0;
}

void moveDocumentTo(UIDocument& document, double top) {
    document.SetOffset({document.GetAbsoluteLeft(), top});
}

// A positive offset moves the document up and a negative one moves it back down, but not to or
// below its remembered top. With that top at 0 and the document at -50, an offset of -30 moves it
// to -20, while -60 would give 10 and is ignored.
void liftDocument(RMLBinding& binding, double offset) {
    if (binding._on_kb_show)
        return binding._on_kb_show(binding, offset);
    const double top = binding.document()->GetAbsoluteTop();
    // Remembered at the first lift only, as later calls find the document already moved.
    if (!binding._docTop)
        binding._docTop = top;
    if (top - offset < *binding._docTop)
        moveDocumentTo(*binding.document(), top - offset);
}

void lowerDocument(RMLBinding& binding) {
    if (binding._on_kb_hide)
        binding._on_kb_hide(binding);
    else if (binding._docTop && binding.document())
        moveDocumentTo(*binding.document(), *binding._docTop);
}

// The value is shown even when the path cannot be assigned to; only the writing back is then left
// out.
void bindRange(const BindSite& site) {
    site.binding->_bindAny(site, site.binding->_getBindValueFunc(site.element));
    const Ref<BindingExpression> model = parseModel(site);
    if (!model)
        return;
    const auto writeBack = [site, model](rml::Event&) {
        model->assign(*site.scope, parseNumber(site.element->GetValue()));
    };
    site.binding->keepWhileBound(site.element,
                                 site.element->AddEventListener("change", writeBack, rml::Phase::Capture));
}

/// A text or password field that shows a path of the scope and writes each edit back to it.
class TextInput final : public Object {
public:
    TextInput(BindSite site, Ref<BindingExpression> model) : _site(std::move(site)), _model(std::move(model)) {}

    void start() {
        // Decided once, by the value at bind time: a model that starts as a number is written as a
        // number from then on. It must be known before the formatter is chosen.
        _holdsNumber = read().isNumber();
        _show = binding()._getBindValueFunc(_site.element, _holdsNumber ? numberFormatter() : nullptr);
        // The captured reference keeps this object alive, since its maker holds it only for the
        // call to start().
        binding().addElementUnbindListener(_site.element, [self = Ref(this)] { self->stop(); }).keep();
        binding()._bindAny(_site, _show);

        listen("textinput-didchange", &TextInput::onTextChange);
        listen("focus", &TextInput::onFocus);
        listen("blur", &TextInput::onBlur);
        _keyboard = ApplicationKeyboardEventsHelper::Subscribe(guard([this](const Notification&) { avoidKeyboard(); }));
        bindEditingState();
    }

private:
    RMLBinding& binding() const { return *_site.binding; }
    rml::Element& field() const { return *_site.element; }
    Value read() const { return _model->evaluate(*_site.scope); }

    void stop() {
        field().Blur();
        ApplicationKeyboardEventsHelper::Unsubscribe(_keyboard);
    }

    void listen(std::string_view type, void (TextInput::*handler)(const rml::Event&)) {
        const auto call = guard([this, handler](rml::Event& event) { (this->*handler)(event); });
        binding().keepWhileBound(_site.element, field().AddEventListener(type, call, rml::Phase::Capture));
    }

    RMLBinding::Formatter numberFormatter() {
        const std::string source = field().GetAttribute("qd-format");
        if (source.empty())
            return nullptr;
        const Value format = RMLBinding::GetVarFromName(source, _site.scope);
        if (!format.isFunction()) {
            log::error("Not a valid qd-format binding: %s", source);
            return nullptr;
        }
        // Focus is checked at each call, so the same function gives plain digits during editing
        // and the formatted text afterwards.
        return guard(
            [this, format](const Value& number) { return _has_focus ? rawForm(number) : format(number).text(); });
    }

    void bindEditingState() {
        // A copy with another name and value, so that _bindAny follows "qd-edit" instead of the
        // model.
        BindSite site = _site;
        site.name = "qd-edit";
        site.value = field().GetAttribute(site.name);
        if (site.value.empty())
            return;
        // May be null, in which case the value still moves the focus but is not written back.
        _editing = parseTarget(site.value);
        binding()._bindAny(site, guard([this](const Value& editing) {
                               // The change comes from storeEditing, so the field already has the
                               // state it asks for.
                               if (_storingEditing)
                                   return;
                               if (!editing)
                                   return field().Blur();
                               field().Focus();
                               field().Click();
                           }));
    }

    void storeEditing(bool editing) {
        if (!_editing)
            return;
        _storingEditing = true;
        // Resets the flag even if the assignment throws.
        const ScopeExit done([this] { _storingEditing = false; });
        _editing->assign(*_site.scope, editing);
    }

    void onTextChange(const rml::Event& event) {
        const std::string text = event.GetParameter("visible_text").text();
        if (_holdsNumber)
            storeNumber(text);
        else
            _model->assign(*_site.scope, text);
        avoidKeyboard();
    }

    void storeNumber(const std::string& text) {
        const double number = typedNumber(text);
        // A result of 0 is stored only if it was meant: "0" matches its raw form, and an empty
        // field counts as 0. Other text that gives 0 leaves the model alone.
        if (number != 0 || text.empty() || text == rawForm(number))
            _model->assign(*_site.scope, number);
        // Shows what the model now holds, which undoes refused input. An empty field stays empty,
        // so that the user can type a new number without a 0 in the way.
        field().SetValue(text.empty() ? text : rawForm(read()));
    }

    void onFocus(const rml::Event&) {
        avoidKeyboard();
        // The number behind the formatted text, which could not be edited as it stands.
        const Value shown = binding().getElementData(_site.element, RMLBinding::ORIGINAL_BIND_VALUE);
        if (_holdsNumber && shown.isNumber())
            field().SetValue(rawForm(shown));
        _has_focus = true;
        storeEditing(true);
    }

    void onBlur(const rml::Event&) {
        field().HideKeyboard();
        lowerDocument(binding());
        // Cleared before _show runs, or the formatter would still give plain digits.
        _has_focus = false;
        // A number is read back from the model, while a text is taken from the field itself.
        _show(_holdsNumber ? read() : Value(field().GetValue()));
        storeEditing(false);
    }

    void avoidKeyboard() const {
        const Ref<rml::Context> context = field().GetContext();
        if (!_has_focus || !context || !binding().document())
            return;
        const double keyboardTop = context->GetDimensions().h - binding().document()->GetKeyboardHeight();
        const double bottom = field().GetAbsoluteTop() + field().GetOffsetHeight();
        // In a context 800 high with a keyboard of 300, the keyboard starts at 500. A field ending
        // at 510 gives an offset of 510 + 10 - 500 = 20.
        liftDocument(binding(), bottom + kKeyboardSpacing - keyboardTop);
    }

    BindSite _site;
    Ref<BindingExpression> _model;
    Ref<BindingExpression> _editing;
    RMLBinding::ValueFunc _show;
    Connections _keyboard;
    bool _holdsNumber = false;
    bool _has_focus = false;
    bool _storingEditing = false;
};

RMLBinding::HandlerResult bindInput(const BindSite& site) {
    const std::string type = site.element->GetAttribute("type");
    // Checked ahead of the type, so a path without a dot is refused for every kind of input.
    if (!isDottedPath(site.value))
        log::error("Require valid lvalue to update input value back to model. attr: %s", site.value);
    else if (type == "range")
        bindRange(site);
    else if (type != "text" && type != "password")
        log::warning("Unsupported binding for input_type %s", type);
    else if (const Ref<BindingExpression> model = parseModel(site))
        make<TextInput>(site, model)->start();
    return RMLBinding::BIND_CHILDREN;
}

} // namespace

void BindInput::Register() {
    RMLBinding::AddTagHandler("input", "qd-model", bindInput);
    RMLBinding::AddTagHandler("textarea", "qd-model", bindInput);
}

} // namespace veldrane
