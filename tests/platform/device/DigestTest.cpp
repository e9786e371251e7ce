/*
 * Checks the hashes, Base64, identifiers and signatures against known values or against each
 * other. Random input is used where only a relation matters, such as a signature that verifies
 * with its own key and no other.
 */
#include "platform/device/Digest.h"

#include <gtest/gtest.h>

#include <array>

namespace veldrane::platform {
namespace {

TEST(Digest, MatchesPublishedVectors) {
    EXPECT_EQ(md5Hex({}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Digest, Base64GoesBothWaysAndRefusesDamage) {
    // The last case holds a zero byte, hence the explicit length, and its text uses both "/" and
    // "+".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\0\xff\xfe", 3), "AP/+"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes);
    }
    // Line breaks are skipped and missing padding is accepted.
    EXPECT_EQ(base64Decode("Zm9v\nZg"), "foof");
    // In order: a single digit, which holds only 6 bits; padding after a full group; data after
    // padding; a character outside the alphabet; and one padding sign too many.
    for (const char* damaged : {"Z", "Zm9v=", "Zg==Zg==", "Zm!v", "Zm8=="})
        EXPECT_FALSE(base64Decode(damaged)) << damaged;
}

TEST(Digest, UuidsAreRandomAndWellFormed) {
    const std::string uuid = makeUuid();
    ASSERT_EQ(uuid.size(), 36U);
    // The hyphens stand at 8, 13, 18 and 23, and the 4 at position 14 marks a random UUID.
    EXPECT_EQ((std::string{uuid[8], uuid[13], uuid[14], uuid[18], uuid[23]}), "--4--");
    EXPECT_NE(uuid, makeUuid());
}

TEST(Digest, SpreadsConsecutiveIdsEvenly) {
    std::array<int, 4> groups{};
    for (int id = 0; id < 2000; ++id)
        ++groups[hashForRandom(id, 4, 100289, 6) % 4];
    // 2000 ids over 4 groups make 500 each; the margin of 75 allows the unevenness of a hash.
    for (const int size : groups)
        EXPECT_NEAR(size, 500, 75);
}

TEST(Digest, OnlyTheRightKeyAndMessageVerify) {
    const std::string privateKey = randomBytes(32);
    const std::string publicKey = publicKeyOf(privateKey).value();
    const std::string signature = signMessage("patch", privateKey).value();

    EXPECT_TRUE(verifySignature("patch", signature, publicKey));
    EXPECT_FALSE(verifySignature("patch!", signature, publicKey));
    EXPECT_FALSE(verifySignature("patch", signature, publicKeyOf(randomBytes(32)).value()));
    // An empty signature or key counts as a failed check, and a private key of the wrong length
    // gives no signature.
    EXPECT_FALSE(verifySignature("patch", "", publicKey));
    EXPECT_FALSE(verifySignature("patch", signature, ""));
    EXPECT_FALSE(signMessage("patch", "short"));
}

} // namespace
} // namespace veldrane::platform
