#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

/// "changing_name.rml": the new name of the empire, of its city or of the hero, which a rename item gives. The page
/// sends it with the item and hands the answer to `callback`, or a refusal to `_onError`.
class RenamePage final : public DocumentController {
    void onLoad() override;
    bool renamesHero() const;
    bool renamesCity() const;
    void send();
};

} // namespace veldrane
