#pragma once

#include "base/Value.h"
#include "sandbox/http/WebServer.h"

#include <optional>
#include <string>

namespace veldrane::sandbox {

class ContentServer;

/// The store that a desktop client buys from: it prices the content's `TestStoreProduct` rows and signs a receipt
/// for each purchase. The game server redeems only receipts that carry this store's signature, an HMAC with a secret
/// that the state folder keeps and nothing ever shows.
class TestStore {
public:
    static constexpr std::string_view kPath = "/teststore";

    /// A state folder that holds no secret gets a new one.
    TestStore(const std::string& stateFolder, ContentServer& content);

    /// `products` (GET, `store_ids`) and `purchase` (POST, `store_id`, `payload`).
    HttpReply serve(const HttpCall& call);

    struct Receipt {
        std::string store_id;
        std::string transaction_id;
        Value payload;
    };
    /// Absent for a receipt that this store did not sign, or that was changed since.
    std::optional<Receipt> verify(const std::string& receipt) const;

private:
    std::string sign(const std::string& body) const;

    std::string _secret;
    ContentServer& _content;
};

} // namespace veldrane::sandbox
