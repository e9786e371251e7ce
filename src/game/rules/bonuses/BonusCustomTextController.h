#pragma once

#include "framework/core/controllers/BaseController.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

/// Keeps the texts that the server has written for particular bonuses.
class BonusCustomTextController final : public LegacyBaseController<BonusCustomTextController> {
public:
    static constexpr std::string_view RTE_EVENT_TYPE = "EVENT_BONUS_CUSTOM_TEXT_READY";

    std::optional<std::string> getCustomText(std::string_view uid) const { return _customTexts[uid].optionalText(); }
    /// Texts by bonus uid. The bonuses that it leaves out keep theirs.
    void load(const Value& texts);

private:
    void init() override;
    void syncComplete(const Notification& notification);

    Value _customTexts;
    Connections _connections;
};

} // namespace veldrane
