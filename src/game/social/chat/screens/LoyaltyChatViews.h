#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

/// The loyalty chat's overlay on the alliance tab: whether today's first message still raises the alliance's loyalty
/// stash, or how long until it may again.
class LoyaltyChatOverlay final : public View {
public:
    static constexpr std::string_view kViewName = "loyalty_chat_overlay";
    static ViewDeclaration Elements();

private:
    void onBind() override;
    void refresh();
};

/// The hint laid over the chat input while the loyalty chat counts: it shows while the input is empty, in place of
/// the input's own hint.
class InputPlaceholder final : public View {
public:
    static constexpr std::string_view kViewName = "input_placeholder";
    static ViewDeclaration Elements() { return {}; }

    /// Follows that input: the hint hides as soon as it holds text.
    void attachInput(const Ref<rml::Element>& input);

private:
    void onUnbind() override;
    void follow();

    Weak<rml::Element> _input;
    std::string _inputHint;
};

namespace LoyaltyChatViews {
void Register();
}

} // namespace veldrane
