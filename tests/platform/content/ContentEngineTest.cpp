/*
 * Checks how manifests are parsed, patched and synced into local storage, with a scripted server
 * in place of the network. A sync compares the manifest with what is stored, asks the first server
 * for the missing files, and installs a body only if it matches its entry. Tests answer requests
 * by hand, and a restart of the client shows what survives on disk.
 */
#include "platform/content/ContentEngine.h"

#include "platform/storage/FileManager.h"
#include "support/SampleManifest.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane::platform {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

Manifest manifestOf(std::initializer_list<Value> entries) {
    // value() throws on a refused manifest, so this helper is only for entries that are meant to
    // be valid.
    return Manifest::FromJson(jsonManifest(entries)).value();
}

TEST(Manifest, RefusesWhatIsUnsafeAmbiguousOrCutShort) {
    for (const char* path : {"../escape", "/etc/passwd", "a/../../b", "a//b", "a\\b", ""})
        EXPECT_FALSE(Manifest::FromJson(jsonManifest({manifestEntry(path, "x")}))) << path;
    // Two entries for one path with different contents leave no way to tell which is meant, so the
    // whole manifest is refused.
    EXPECT_FALSE(Manifest::FromJson(jsonManifest({manifestEntry("a", "x"), manifestEntry("a", "y")})));

    const Manifest manifest = manifestOf({manifestEntry("a/b", "x")});
    const std::string bytes = manifest.toBinary();
    EXPECT_EQ(Manifest::FromBinary(bytes).value().entries(), manifest.entries());
    EXPECT_FALSE(Manifest::FromBinary(bytes, ManifestHeaderOverride{.hashStrategy = "md5"}));
    // Each shorter prefix of the binary form, the empty one included, must be refused, so a
    // download that broke off cannot pass as a smaller manifest.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(Manifest::FromBinary(bytes.substr(0, length))) << length;
}

class ContentEngineTest : public testing::Test {
protected:
    static ContentEngine& engine() { return ContentEngine::GetInstance(); }
    static std::string read(std::string_view name) {
        // A missing file reads as "-", which keeps it apart from a file that is there but empty.
        return FileManager::GetInstance().readContent(name).value_or("-");
    }

    // Starts from a clean slate: clearing the server means that the names it lists later belong to
    // this sync alone, and the old manifests go before the new one is added. The closing frame
    // lets the first requests go out, so callers can answer them straight away.
    Ref<SyncOperation> sync(std::initializer_list<Value> entries) {
        client.server().clear();
        engine().setBaseCdnUrls({"https://one/", "https://two/"});
        engine().removeAllManifests();
        engine().addManifest(manifestOf(entries));
        const Ref<SyncOperation> operation = engine().syncContentManifest(ContentEngine::kEssentialGroup);
        client.frame();
        return operation;
    }

    void serve(const std::string& url, const std::string& body) {
        client.server().next(url).respond(body);
        client.frame();
    }

    TestClient client{{.sampleContent = false}};
};

TEST_F(ContentEngineTest, APatchAppliesToASavedManifestWhoseNameCannotEscape) {
    Manifest base = manifestOf({manifestEntry("gone", "1"), manifestEntry("changed", "2"), manifestEntry("same", "3")});
    base.saveId = "../../../out/side-1";
    const std::string changes = manifestOf({manifestEntry("changed", "two"), manifestEntry("new", "4")}).toBinary();
    // The patch names its base by the hash of the base's binary form, lists "gone" for removal,
    // and then carries the changed entries, without the first 8 bytes of their own binary form.
    const std::string patch = "VMPT\1\0\0\0"s + sha256Hex(base.toBinary()) + "\1\0\0\0\4\0gone"s + changes.substr(8);
    const auto findBase = [](std::string_view hash) { return engine().storage().findSavedManifest(hash); };
    // The base has not been saved yet, so the hash finds nothing and the patch cannot apply.
    EXPECT_FALSE(Manifest::FromPatch(patch, findBase));

    ASSERT_TRUE(engine().storage().saveManifest(base));
    // From the base, "gone" is dropped, "changed" takes its new content, "same" is carried over
    // and "new" is added.
    EXPECT_EQ(
        Manifest::FromPatch(patch, findBase).value().entries(),
        manifestOf({manifestEntry("changed", "two"), manifestEntry("same", "3"), manifestEntry("new", "4")}).entries());
}

TEST_F(ContentEngineTest, AWrongFileIsNeverInstalledAndIsAskedOfTheNextServer) {
    // These answers are set before sync() runs, so they have to outlast its clear() of the server.
    client.server().on("https://one/lost", [](ScriptedRequest& request) { request.respond("", 404); });
    client.server().on("https://two/lost", [](ScriptedRequest& request) { request.drop(); });
    const auto operation = sync({manifestEntry("art/a b", "right"), manifestEntry("lost", "x")});
    int errors = 0;
    const Connection counting = operation->onContentStreamError.connect([&] { ++errors; });
    // The space in the path is escaped in the address, while the installed file is read by its
    // last part alone, "a b". The body does not match the entry, so nothing may be installed.
    serve("https://one/art/a%20b", "wrong");
    EXPECT_EQ(read("a b"), "-");

    client.advance(1.2);
    serve("https://two/art/a%20b", "right");
    ASSERT_TRUE(client.advanceUntil([&] { return operation->isComplete(); }));
    EXPECT_EQ(read("a b"), "right");
    // One file arrived and one failed on both servers. The sync still completes, but as
    // Incomplete, and only one error is reported although "a b" also failed once on its way.
    EXPECT_EQ(operation->getResult(), SyncResult::Incomplete);
    EXPECT_EQ(operation->getFileCount(), 1);
    EXPECT_EQ(errors, 1);
}

TEST_F(ContentEngineTest, AnInterruptedSyncGoesOnAndOldFilesAreClearedAway) {
    sync({manifestEntry("a", "1"), manifestEntry("old", "2"), manifestEntry("b", "3")});
    serve("https://one/a", "1");
    serve("https://one/old", "2");
    client.restart();

    const auto operation =
        sync({manifestEntry("a", "1"), manifestEntry("b", "3"), manifestEntry("x/late", "4", "cave")});
    // The stored "a" is not fetched again, and "x/late" is in the group "cave", outside this sync,
    // so "b" is the only request.
    EXPECT_THAT(client.server().names(), ElementsAre("https://one/b"));
    serve("https://one/b", "3");
    EXPECT_EQ(operation->getResult(), SyncResult::Success);
    // "1" and "3" are the contents of "a" and "b"; the "-" shows that "old", which the new
    // manifest no longer lists, has been removed.
    EXPECT_EQ(read("a") + read("b") + read("old"), "13-");

    EXPECT_TRUE(engine().isOutOfDate("late"));
    engine().syncContentManifest(engine().getGroup("late"));
    client.frame();
    serve("https://one/x/late", "4");
    EXPECT_EQ(read("late"), "4");
}

TEST_F(ContentEngineTest, ADamagedIndexResetsTheStorage) {
    sync({manifestEntry("a", "1")});
    serve("https://one/a", "1");
    // A lone brace is not valid JSON. Without a readable index the stored files cannot be
    // accounted for, so after the restart even the intact "a" is gone.
    ASSERT_TRUE(files::write(engine().storage().filesDirectory() + "/../index.json", "{"));
    client.restart();
    EXPECT_TRUE(engine().storage().wasResetOnOpen());
    EXPECT_EQ(read("a"), "-");
}

} // namespace
} // namespace veldrane::platform
