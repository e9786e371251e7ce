/*
 * Checks what reaches the log file between Open() and Close(). The ordinary log functions write to
 * it while it is open, and each Open() appends to an existing file unless that has grown past its
 * limit. The tests work in temporary directories and read the file back only after it has been
 * closed.
 */
#include "platform/diagnostics/LogFile.h"

#include "base/Log.h"
#include "platform/storage/Files.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace veldrane::platform {
namespace {

TEST(LogFile, EachRunAddsItsLinesOfInformationAndAboveToTheFileInTheDataDirectory) {
    const TemporaryDirectory home;
    const std::string data = home.path() + "/data";
    const std::string path = data + "/" + LogFile::kName;

    // The data directory does not exist yet, so opening the log has to create it.
    ASSERT_TRUE(LogFile::Open(data));
    log::debug("too fine to keep");
    log::warningWithTags({"net"}, "the first run's %s", "warning");
    LogFile::Close();
    // Logging while no file is open is allowed; the line just must not turn up in the file, even
    // after it is opened again.
    log::info("after the file has closed");
    ASSERT_TRUE(LogFile::Open(data));
    log::info("the second run");
    LogFile::Close();

    const std::string written = files::read(path).value_or("");
    EXPECT_NE(written.find(" warning [net] the first run's warning\n"), std::string::npos) << written;
    EXPECT_NE(written.find(" info the second run\n"), std::string::npos) << written;
    EXPECT_LT(written.find("first run"), written.find("second run"));
    EXPECT_EQ(written.find("too fine"), std::string::npos);
    EXPECT_EQ(written.find("after the file"), std::string::npos);
}

TEST(LogFile, AFilePastItsLimitIsKeptAsTheOldOneAndANewOneBegins) {
    const TemporaryDirectory home;
    const std::string path = home.path() + "/" + LogFile::kName;
    // 9u << 20 is 9 MiB, enough to pass the limit. The whole file must be found again under
    // ".old", and the small size of the new one proves that nothing was copied over.
    ASSERT_TRUE(files::write(path, std::string(9u << 20, 'x')));

    ASSERT_TRUE(LogFile::Open(home.path()));
    log::info("a new file");
    LogFile::Close();

    EXPECT_EQ(files::size(path + ".old"), std::uint64_t{9u << 20});
    const std::string written = files::read(path).value_or("");
    EXPECT_NE(written.find("a new file"), std::string::npos);
    EXPECT_LT(written.size(), 200u);
}

TEST(LogFile, ADirectoryThatCannotBeMadeLeavesTheLogOnTheConsoleAlone) {
    const TemporaryDirectory home;
    // A plain file stands where a parent directory is needed, so the path below it cannot be made.
    // Open() reports this, and logging must still work afterwards.
    ASSERT_TRUE(files::write(home.path() + "/taken", "a file"));
    EXPECT_FALSE(LogFile::Open(home.path() + "/taken/data"));
    log::info("nowhere to go");
}

} // namespace
} // namespace veldrane::platform
