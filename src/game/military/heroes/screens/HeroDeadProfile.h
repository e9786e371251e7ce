#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

class Hero;

/// The view "hero_dead_profile": the player's executed hero, and while the window lasts the way to bring it back.
class HeroDeadProfile final : public View {
public:
    static constexpr std::string_view kName = "hero_dead_profile";

    static ViewDeclaration Elements();

private:
    void onLoad(const Value& params) override;
    void refresh();

    Ref<Hero> _hero;
};

} // namespace veldrane
