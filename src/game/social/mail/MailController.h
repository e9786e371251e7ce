#pragma once

#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"

namespace veldrane {

/// Opens the player's mail once the empire is known, and has it fetched afresh after the game slept.
class MailController final : public BaseController<MailController> {
public:
    void init() override;

private:
    Connection _resume;
};

} // namespace veldrane
