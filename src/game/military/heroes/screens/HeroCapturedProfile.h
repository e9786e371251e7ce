#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class Hero;

/// "hero_captured_profile.rml": the player's hero while another player holds it, with who holds it and its bounty.
class HeroCapturedProfile final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "hero_captured_profile.rml";

private:
    void onLoad() override;
    void refresh();

    Ref<Hero> _hero;
};

} // namespace veldrane
