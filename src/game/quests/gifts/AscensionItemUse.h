#pragma once

namespace veldrane::AscensionItemUse {

/// Adds the use of the tokens that invite a friend to ascend.
void Register();

} // namespace veldrane::AscensionItemUse
