#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

/// A short post of the news, put before the player once: its title and its text.
class MiniBlogPopup final : public View {
public:
    static constexpr std::string_view kViewName = "mini_blog";
    static ViewDeclaration Elements();
    static void Register();

private:
    void onLoad(const Value& params) override;
};

} // namespace veldrane
