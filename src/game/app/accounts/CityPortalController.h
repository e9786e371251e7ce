#pragma once

#include "base/Runtime.h"
#include "base/Value.h"
#include "framework/net/NetRequest.h"

namespace veldrane {

/// Travels between the player's two cities, each its own account: logs in to the linked account, or makes it.
class CityPortalController final : public Singleton<CityPortalController> {
public:
    /// Sends nothing without an owner. The callback gets the reply, which is then kept.
    void get_linked_accounts(RequestOwner owner, std::function<void(const Value& reply)> callback = {});
    /// The portal's action: asks for an e-mail account first, and for the portal's conditions.
    void port_over(RequestOwner owner);
    void do_switch_or_create_account(RequestOwner owner);
    /// Whether the list of linked accounts has arrived.
    bool hasAccountCache() const { return accountCache.isPresent(); }

    /// The last reply of "get_linked_accounts"; `user_data` lists the linked accounts.
    Value accountCache;
};

/// What a switch of accounts sends: the description of the client, as the session start has it.
std::string clientDataJson();
/// Keeps the new credential under the registered address and shows the switch screen.
void takeLinkedAccountToken(const Value& reply, std::string_view text_key);

} // namespace veldrane
