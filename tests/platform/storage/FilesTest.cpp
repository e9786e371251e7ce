/*
 * Checks file helpers, content lookup and the stores for credentials and identifiers against real
 * files in temporary directories. Failures are provoked for real, with a size limit in a child
 * process or damaged files on disk. Tests about persistence write, restart the client and then
 * fetch the singletons again, since what counts is what the new run finds on disk.
 */
#include "platform/storage/FileManager.h"
#include "platform/storage/SecureStores.h"
#include "support/TemporaryDirectory.h"
#include "support/TestClient.h"

#include "platform/app/Process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace veldrane::platform {
namespace {

using Names = std::vector<std::string>;

/// Writes in a child process whose files cannot grow past a few bytes.
void writePastTheLimit(const std::string& path, void (*onLimit)(int)) {
    // The limit holds for the whole process, which is why this runs in a child. 1000 bytes against
    // 16 makes the write fail part way.
    const rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Going over the limit raises SIGXFSZ. Ignored, it turns into an ordinary write error; with a
    // handler that raises SIGKILL, the process dies in the middle of writing.
    std::signal(SIGXFSZ, onLimit);
    // _Exit runs no destructors or exit handlers, so the child leaves the parent's directory
    // alone. Code 3 means that the write reported its failure.
    std::_Exit(files::write(path, std::string(1000, 'x')) ? 0 : 3);
}

TEST(Files, AFullDiskOrAKillLeavesTheOldFileWhole) {
    const TemporaryDirectory directory;
    const std::string path = directory.path() + "/file";
    ASSERT_TRUE(files::write(path, "old"));

    EXPECT_EXIT(writePastTheLimit(path, SIG_IGN), testing::ExitedWithCode(3), "");
    // A write that fails must also remove whatever it had begun. After the kill only the old
    // content is checked, as a killed process cannot tidy up.
    EXPECT_EQ(files::list(directory.path()), Names{"file"});
    EXPECT_EXIT(writePastTheLimit(path, [](int) { std::raise(SIGKILL); }), testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(files::read(path), "old");
}

TEST(Files, ReportsWhyItFailed) {
    const TemporaryDirectory directory;
    std::string error;
    EXPECT_FALSE(files::read(directory.path(), &error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_EQ(files::write(directory.path() + "/no/file", "x").error, "No such file or directory");
    EXPECT_EQ(files::remove(directory.path() + "/none").error, "No such file or directory");
}

TEST(Files, RefusesNamesThatLeaveTheirDirectory) {
    // The last name needs its length given, or the string would end at the zero byte and be a
    // plain "a".
    const Names unsafe = {"", ".", "..", "../a", "a/b", "a\\b", "/etc", "a\nb", std::string("a\0b", 3)};
    for (const std::string& name : unsafe)
        EXPECT_FALSE(files::pathFor("d", name)) << name;
    EXPECT_EQ(files::pathFor("d", "splash@2x.png"), "d/splash@2x.png");
}

TEST(FileManager, FindsContentByPathOrBareNameInOrderOfKind) {
    TestClient client({.sampleContent = false});
    FileManager& manager = FileManager::GetInstance();
    const std::string downloads = client.scratchDirectory();
    ASSERT_TRUE(files::createDirectory(downloads + "/pages"));
    ASSERT_TRUE(files::write(downloads + "/pages/a.txt", "downloaded a"));
    ASSERT_TRUE(files::write(downloads + "/pages/b.txt", "downloaded b"));
    client.writeContent("pages/a.txt", "override a");
    manager.addSearchPath(downloads, SearchPathKind::Downloaded);

    // a.txt exists in both places, and the client's own content wins over the downloaded kind. The
    // listing below still names it once.
    EXPECT_EQ(manager.readContent("a.txt"), "override a");
    EXPECT_EQ(manager.readContent("pages/b.txt"), "downloaded b");
    EXPECT_EQ(manager.listContent("pages"), (Names{"pages/a.txt", "pages/b.txt"}));
    // Both paths lead to a file that exists; they are refused for their form, a ".." part and an
    // absolute path.
    EXPECT_FALSE(manager.findContent("pages/../pages/b.txt"));
    EXPECT_FALSE(manager.findContent(downloads + "/pages/b.txt"));
}

TEST(FileManager, FindsADownloadedFileByBareNameAfterARestart) {
    TestClient client({.sampleContent = false});
    const std::string downloads = client.scratchDirectory();
    ASSERT_TRUE(files::createDirectory(downloads + "/pages"));
    ASSERT_TRUE(files::write(downloads + "/pages/a.txt", "a"));
    FileManager::GetInstance().addSearchPath(downloads, SearchPathKind::Downloaded);
    ASSERT_EQ(FileManager::GetInstance().readContent("a.txt"), "a");

    // Written after the first lookup, so a name index carried over from the first run would not
    // know b.txt.
    ASSERT_TRUE(files::write(downloads + "/pages/b.txt", "b"));
    client.restart();
    FileManager::GetInstance().addSearchPath(downloads, SearchPathKind::Downloaded);
    EXPECT_EQ(FileManager::GetInstance().readContent("b.txt"), "b");
    EXPECT_EQ(FileManager::GetInstance().readContent("a.txt"), "a");
}

TEST(FileManager, ARootPrefixGivesAGameItsOwnFolder) {
    TestClient client;
    FileManager& manager = FileManager::GetInstance();
    const std::string documents = manager.getDocumentDirectory();

    EXPECT_FALSE(manager.setRootPrefix("../other"));
    EXPECT_TRUE(manager.setRootPrefix("yarl"));

    EXPECT_EQ(manager.getDocumentDirectory(), documents + "/yarl");
    EXPECT_TRUE(manager.write(documents + "/yarl/file", "12345"));
    // The five bytes are those of the one file written under the prefix.
    EXPECT_EQ(manager.getFileSystemAttributes().value().storageUsedByApp, 5U);
}

TEST(SecureStores, OutliveARestartAndAreForTheOwnerOnly) {
    TestClient client;
    const Credential credential = {.ctype = "email", .token = "t\"1", .emailAddress = "a@example.org"};
    EXPECT_FALSE(IdentifierStore::GetInstance().getPersistentUID());
    ASSERT_TRUE(CredentialStore::GetInstance().save(credential));
    ASSERT_TRUE(IdentifierStore::GetInstance().setPersistentUID("uid"));
    const std::string installation = IdentifierStore::GetInstance().getInstallationId();
    client.restart();

    std::optional<Credential> loaded;
    CredentialStore& store = CredentialStore::GetInstance();
    const Connection listener = store.loaded.connect([&](const std::optional<Credential>& found) { loaded = found; });
    store.load();
    // load() answers through the signal and not before the next frame, so nothing has arrived yet.
    EXPECT_FALSE(loaded);
    client.frame();
    EXPECT_EQ(loaded, credential);
    EXPECT_EQ(IdentifierStore::GetInstance().getPersistentUID(), "uid");
    EXPECT_EQ(IdentifierStore::GetInstance().getInstallationId(), installation);

    const std::string directory = Process::Current().directories.data + "/private/";
    // The empty name checks the directory itself.
    for (const char* name : {"", "credential", "client_token"}) {
        struct stat status{};
        ASSERT_EQ(stat((directory + name).c_str(), &status), 0);
        // 077 selects the group's and others' bits: mode 0600 leaves 0, while 0644 would leave
        // 044.
        EXPECT_EQ(status.st_mode & 077, 0U) << name;
    }

    EXPECT_TRUE(store.logout());
    EXPECT_FALSE(store.get());
    ASSERT_TRUE(files::write(directory + "credential", "{\"token\":"));
    EXPECT_FALSE(store.get());
    // JSON that breaks off counts as no credential, and the bytes are kept under another name
    // instead of being deleted.
    EXPECT_EQ(files::read(directory + "credential.damaged"), "{\"token\":");
}

TEST(SecureStores, ADamagedOrHugeIdentifierIsSetAsideUnreadAndReplaced) {
    TestClient client;
    const std::string directory = Process::Current().directories.data + "/private/";
    ASSERT_TRUE(files::createDirectory(directory));
    const std::string huge(100 << 20, '7');
    ASSERT_TRUE(files::write(directory + "installation_id", huge));
    client.restart();
    const std::string installation = IdentifierStore::GetInstance().getInstallationId();
    EXPECT_EQ(installation.size(), 36U);
    EXPECT_EQ(files::read(directory + "installation_id"), installation);
    // The 104857600 bytes are moved aside whole, while the log shows that the size alone condemned
    // the file.
    EXPECT_EQ(files::size(directory + "installation_id.damaged"), huge.size());
    EXPECT_TRUE(client.logged("The stored installation_id is damaged (it is larger than 256 bytes)"));
}

} // namespace
} // namespace veldrane::platform
