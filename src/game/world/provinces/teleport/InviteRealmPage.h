#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/text/DisplayText.h"

namespace veldrane {

/// "invite_realm.rml": where a realm item is spent. With `context` "join" the player picks a province of the realm to
/// make home, or names a player whose home to share; with `context` "invite" the player names someone to call home.
class InviteRealmPage final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "invite_realm.rml";

private:
    void onLoad() override;
    bool joins() const;
    void showProvinces();
    /// Uses the page's item with what the player chose; on success the page closes and a toast says what was done.
    void use(const Value& choice, DisplayText done);
};

} // namespace veldrane
