/*
 * Checks four stores that keep values in files: FileCache, DataCache, Serializable and
 * PersistentDataStore. The tests write through a store and then read the file directly, or write
 * the file first and let the store find it, so memory and disk are checked apart. Flushing memory
 * or restarting the client forces the next read to come from disk. The later tests cover refused
 * names, failed writes and damaged content.
 */
#include "framework/engine/ZRConfig.h"
#include "framework/settings/DataCache.h"
#include "framework/settings/FileCache.h"
#include "framework/settings/PersistentDataStore.h"
#include "framework/settings/Serializable.h"
#include "platform/storage/FileManager.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

namespace files = platform::files;

class StoresTest : public testing::Test {
protected:
    // Joins the name unchanged, so that a test can also look outside the directory with "../".
    static std::string path(const std::string& name) {
        return platform::FileManager::GetInstance().getDocumentDirectory() + "/" + name;
    }
    static std::string contents(const std::string& name) { return files::read(path(name)).value_or("missing"); }

    TestClient client;
};

TEST_F(StoresTest, FileCacheMergesAndSavesChangesToItsOwnTables) {
    EXPECT_TRUE(FileCache::Get("User7", "marks").isTable());
    // Reading an unknown entry gives an empty table but creates no file.
    EXPECT_EQ(contents("User7"), "missing");

    FileCache::Set("User7", "marks", {{"a", 1}});
    FileCache::Set("User7", "marks", {{"b", 2}});
    Value marks = FileCache::Get("User7", "marks");
    marks.set("c", 3);
    // Hands a table obtained from Get back to Set; the change made in between must still reach the
    // file.
    EXPECT_TRUE(FileCache::Set("User7", "marks", marks));
    EXPECT_EQ(contents("User7"), R"({"marks":{"a":1,"b":2,"c":3}})");
}

TEST_F(StoresTest, FileCacheFlushesMemoryAndFileApart) {
    FileCache::Set("User7", "marks", {{"a", 1}});
    // Clears the entry in memory only. After FlushMemory the value is read from the file again,
    // while Flush without a key removes the file as well.
    FileCache::Flush("User7", "marks");
    EXPECT_TRUE(FileCache::Get("User7", "marks").empty());
    FileCache::FlushMemory();
    EXPECT_EQ(FileCache::Get("User7", "marks")["a"], 1);

    FileCache::Flush("User7");
    EXPECT_EQ(contents("User7"), "missing");
    EXPECT_TRUE(FileCache::Get("User7", "marks").empty());
}

TEST_F(StoresTest, DataCacheMergesAtEveryDepth) {
    DataCache::GetInstance().save("seen", {{"a", {{"x", 1}}}, {"b", {{"x", 1}}}});
    client.restart();
    DataCache& cache = DataCache::GetInstance();
    // After the restart the old tables come from the file. Under "a" the new key joins x, while
    // the 5 under "b" replaces a table. A value that is not a table cannot be saved at the top
    // level.
    EXPECT_TRUE(cache.save("seen", {{"a", {{"y", 2}}}, {"b", 5}}));
    EXPECT_FALSE(cache.save("seen", 5));
    EXPECT_EQ(contents("seen"), R"({"a":{"x":1,"y":2},"b":5})");

    cache.remove("seen");
    EXPECT_TRUE(cache.get("seen").isAbsent());
    client.expectLog("Error deleting");
    cache.remove("seen");
}

TEST_F(StoresTest, SerializableKeepsEnvironmentsApart) {
    ZRConfig::set("environment", "live");
    Serializable saved("dungeon_cache");
    saved.set("floor", 3);
    EXPECT_TRUE(saved.serialize());
    EXPECT_EQ(contents("live-dungeon_cache.json"),
              R"({"floor":3,"_outFile":"dungeon_cache","_prependEnvironment":true})");

    Serializable loaded("dungeon_cache");
    loaded.set("keys", 2);
    ZRConfig::set("environment", "qa");
    loaded.unserialize();
    // The environment is part of the file name and none was saved for qa, so nothing is loaded.
    EXPECT_TRUE(loaded.get("floor").isAbsent());
    ZRConfig::set("environment", "live");
    loaded.unserialize();
    EXPECT_EQ(loaded.get("floor"), 3);
    // Set before loading and not in the file: loading lays the saved fields over the existing
    // ones.
    EXPECT_EQ(loaded.get("keys"), 2);
}

TEST_F(StoresTest, NamesFromTheServerCannotLeaveTheDirectory) {
    client.expectLog("Refusing the file name");
    // With this directory in place, "User/../../escaped" would be a path that exists on disk, so
    // only the check of the name stops the write.
    ASSERT_TRUE(files::createDirectory(path("User")));
    ZRConfig::set("environment", "../live");

    EXPECT_FALSE(FileCache::Set("User/../../escaped", "marks", {{"a", 1}}));
    EXPECT_FALSE(DataCache::GetInstance().save("../escaped", {{"a", 1}}));
    EXPECT_FALSE(Serializable("cache").serialize());
    FileCache::Flush("..");

    EXPECT_EQ(contents("../escaped"), "missing");
    EXPECT_EQ(contents("../live-cache.json"), "missing");
    // Flushing ".." must not delete anything above or inside the directory.
    EXPECT_TRUE(files::isDirectory(path("User")));
}

TEST_F(StoresTest, AFailedWriteIsReportedAndMemoryKeepsTheChange) {
    // A directory under the file's name makes opening it for writing fail.
    ASSERT_TRUE(files::createDirectory(path("blocked.json")));

    EXPECT_FALSE(FileCache::Set("blocked.json", "marks", {{"a", 1}}));
    EXPECT_EQ(FileCache::Get("blocked.json", "marks")["a"], 1);
    EXPECT_FALSE(Serializable("blocked", Serializable::Scope::Shared).serialize());
    EXPECT_TRUE(client.logged("Error opening serializable file for writing"));
}

TEST_F(StoresTest, DamagedFilesStartEmptyAndWorkAgain) {
    // The first text is cut off; the other two are valid JSON but hold no table at the top.
    for (const char* damage : {"{\"marks\":", "7", "[1]"}) {
        ASSERT_TRUE(files::write(path("User7"), damage));
        // Without this the entry from the round before would still be in memory, and the damaged
        // file would not be read.
        FileCache::FlushMemory();
        EXPECT_TRUE(FileCache::Set("User7", "marks", {{"a", 1}}));
        EXPECT_EQ(contents("User7"), R"({"marks":{"a":1}})");
    }
    EXPECT_EQ(client.countLogged("Ignoring the damaged file User7"), 3);

    const std::string cache = platform::FileManager::GetInstance().getCacheDirectory();
    ASSERT_TRUE(files::write(cache + "Marks", std::string(4096, 'x')));
    client.expectLog("Replacing the damaged store");
    EXPECT_TRUE(PersistentDataStore("Marks").set("key", "value"));
    // A second object reads the value, so it comes from the replaced store and not from the object
    // that set it.
    EXPECT_EQ(PersistentDataStore("Marks").get("key"), "value");
}

} // namespace
} // namespace veldrane
