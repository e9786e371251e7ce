/*
 * Lists products, sells them, and later recognises its own receipts. A receipt is a JSON body in
 * Base64, a dot, and an HMAC of that body; `verify` computes the HMAC anew from the body it is
 * handed, so no list of purchases is kept and a receipt holds for as long as the secret does.
 */
#include "sandbox/TestStore.h"

#include "base/Json.h"
#include "platform/device/Digest.h"
#include "platform/storage/Files.h"
#include "sandbox/ContentServer.h"

#include <fmt/core.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace veldrane::sandbox {

namespace {

constexpr int kSecretBytes = 32;

std::string hex(std::string_view bytes) {
    std::string text;
    // Read as `unsigned char`, since a plain `char` above 0x7f may be negative and would print
    // with a minus sign.
    for (const unsigned char c : bytes)
        text += fmt::format("{:02x}", c);
    return text;
}

} // namespace

TestStore::TestStore(const std::string& stateFolder, ContentServer& content) : _content(content) {
    const std::string folder = stateFolder + "/store";
    if (const auto made = platform::files::createDirectory(folder, platform::FileAccess::OwnerOnly); !made)
        throw std::runtime_error(made.error);
    const std::string path = folder + "/secret";
    _secret = platform::files::read(path).value_or("");
    // The file holds hex, so 32 bytes make 64 characters. A missing or cut file fails this test
    // and gets a new secret, after which receipts signed with an earlier one no longer verify.
    if (_secret.size() != 2 * kSecretBytes) {
        _secret = hex(platform::randomBytes(kSecretBytes));
        if (const auto written = platform::files::write(path, _secret, platform::FileAccess::OwnerOnly); !written)
            throw std::runtime_error(written.error);
    }
}

std::string TestStore::sign(const std::string& body) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), _secret.data(), static_cast<int>(_secret.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest, &length);
    return hex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

HttpReply TestStore::serve(const HttpCall& call) {
    const std::string operation = call.path.substr(kPath.size());
    const Value products = _content.sheet("TestStoreProduct");
    if (operation == "/products") {
        // Commas around both the list and each id make only whole ids match: "gem1" is not found
        // in ",gem10,gem2,".
        const std::string wanted = "," + call.params["store_ids"].text() + ",";
        Value found = Value::list();
        for (const Value& product : products.items())
            if (wanted.find("," + product["store_id"].text() + ",") != std::string::npos)
                found.push(product);
        return {.body = json::encode(found)};
    }
    if (operation != "/purchase")
        return {.status = 404};
    const std::string storeId = call.params["store_id"].text();
    bool known = false;
    for (const Value& product : products.items())
        known = known || product["store_id"].text() == storeId;
    if (!known)
        return {.status = 400, .body = "unknown product", .contentType = "text/plain"};
    const std::optional<Value> payload = json::decode(call.params["payload"].text());
    // This exact text is both signed and sent, so `verify` never has to encode the fields again
    // and match them byte for byte. A payload that does not parse is sold as an empty map.
    const std::string body = json::encode(Value{{"store_id", storeId},
                                                {"transaction_id", platform::makeUuid()},
                                                {"payload", payload ? *payload : Value::map()}});
    const std::string receipt = platform::base64Encode(body) + "." + sign(body);
    return {.body =
                json::encode(Value{{"receipt", receipt}, {"transaction_id", (*json::decode(body))["transaction_id"]}})};
}

std::optional<TestStore::Receipt> TestStore::verify(const std::string& receipt) const {
    // Neither Base64 nor hex contains a dot, so the last one is the seam between body and
    // signature.
    const std::size_t dot = receipt.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    const std::optional<std::string> body = platform::base64Decode(receipt.substr(0, dot));
    if (!body)
        return std::nullopt;
    const std::string expected = sign(*body);
    const std::string given = receipt.substr(dot + 1);
    // Sizes are compared first because `CRYPTO_memcmp` reads the same number of bytes from both
    // sides. Its running time does not tell where they differ.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return std::nullopt;
    const std::optional<Value> fields = json::decode(*body);
    if (!fields || !fields->isTable())
        return std::nullopt;
    return Receipt{.store_id = (*fields)["store_id"].text(),
                   .transaction_id = (*fields)["transaction_id"].text(),
                   .payload = (*fields)["payload"]};
}

} // namespace veldrane::sandbox
