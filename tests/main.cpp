#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

/// Prints the tests whose source file lies below tests/<folder>, for tools/run-tests to share out.
void listTests(std::string_view folder) {
    const std::string prefix = "tests/" + std::string(folder);
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (std::string_view(test.file()).find(prefix) != std::string_view::npos)
                std::printf("%s.%s\n", suite.name(), test.name());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--list-folder") {
        listTests(argv[2]);
        return 0;
    }
    return RUN_ALL_TESTS();
}
