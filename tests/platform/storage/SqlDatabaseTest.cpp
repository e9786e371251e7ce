/*
 * Checks the SQL wrapper and the key-value store built for small texts by writing values and
 * reading them back from a database file. The common thread is that values keep their exact
 * content and kind, and that a refused operation reports failure. Each SQL test starts with an
 * open "mail" table keyed by id, with sender as a plain column.
 */
#include "platform/storage/SqlDatabase.h"

#include "base/Errors.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueDatabase.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace veldrane::platform {
namespace {

class SqlDatabaseTest : public testing::Test {
protected:
    // SetUp rather than a constructor, because ASSERT_TRUE returns from the function and a
    // constructor does not allow that.
    void SetUp() override {
        ASSERT_TRUE(database.open());
        ASSERT_TRUE(database.createOrUpdateTable("mail", {{"id", SqlKind::UInt64, true}, {"sender"}}));
    }

    TemporaryDirectory directory;
    // Declared after the directory because its path comes from it, and destroyed before it.
    SqlDatabase database{directory.path() + "/mail.sqlite3"};
};

TEST_F(SqlDatabaseTest, ValuesReadBackAsWrittenAndNeverChangeTheQuery) {
    const std::int64_t largeId = (1LL << 46) + 1;
    // Quotes must not end the statement, "007" must not become the number 7, the empty text must
    // not become null, and the zero byte must not cut the text short.
    for (const std::string& sender :
         {std::string("x'); DROP TABLE mail;--"), std::string("007"), std::string(), std::string("a\0b", 3)}) {
        ASSERT_TRUE(database.insert("mail", {{"id", largeId}, {"sender", sender}}));
        const Value row = database.select("mail", {{"id", largeId}, {"sender", sender}}).value().at(0);
        EXPECT_EQ(row["id"_k], Value(largeId));
        EXPECT_EQ(row["sender"_k], Value(sender));
    }
    // Four inserts with the same key leave one row: an insert replaces the row that has its key.
    EXPECT_EQ(database.count("mail"), 1);

    // Column names cannot be bound like values. Pasted between backticks, this one would read `id`
    // = id OR `id` = 1 and match every row, so it has to be refused.
    EXPECT_FALSE(database.remove("mail", {{"id` = id OR `id", 1}}));
    EXPECT_FALSE(database.insert("mail", {{"sender", "no key"}}));
    EXPECT_FALSE(database.insert("mail", {{"id", 2}, {"sender", Value::map()}}));
    EXPECT_FALSE(database.query("SELECT ?"));
    EXPECT_TRUE(database.remove("mail", {{"id", largeId}}));
    EXPECT_EQ(database.count("mail"), 0);
}

TEST_F(SqlDatabaseTest, IdsKeepEveryDigitTo64BitsAndSortAsNumbers) {
    // 2^53 + 1 has no exact double, and 2^63 is one more than INT64_MAX, so neither a double nor a
    // signed integer could hold the whole list.
    const Value ids[] = {Value((std::int64_t(1) << 53) + 1),
                         Value(INT64_MIN),
                         Value(std::uint64_t(1) << 63),
                         Value(UINT64_MAX),
                         Value(INT64_MAX),
                         Value((std::int64_t(1) << 53) + 2),
                         Value(0.5),
                         Value(0x1p53),
                         Value(1e300)};
    for (const Value& id : ids) {
        ASSERT_TRUE(database.insert("mail", {{"id", id}, {"sender", id.text()}}));
        const std::vector<Value> found = database.select("mail", {{"id", id}}).value();
        // Exactly one match also shows that neighbours such as 2^53 and 2^53 + 1 are not taken for
        // equal.
        ASSERT_EQ(found.size(), 1U) << id.text();
        EXPECT_EQ(found[0]["id"_k], id) << id.text();
        EXPECT_EQ(found[0]["id"_k].text(), id.text());
    }
    ASSERT_TRUE(database.remove("mail", {{"id", 1e300}}));
    std::vector<std::string> order;
    const std::vector<SqlDatabase::Row> rows = database.query("SELECT id FROM mail ORDER BY id").value();
    for (const SqlDatabase::Row& row : rows)
        order.push_back(row.at(0).text());
    // Sorted as text, "18446744073709551615" would come before "9007199254740992".
    EXPECT_EQ(order, (std::vector<std::string>{"-9223372036854775808", "0.5", "9007199254740992", "9007199254740993",
                                               "9007199254740994", "9223372036854775807", "9223372036854775808",
                                               "18446744073709551615"}));
}

TEST_F(SqlDatabaseTest, AnUpdatedTableKeepsItsRowsInOneFile) {
    ASSERT_TRUE(database.insert("mail", {{"id", 1}, {"sender", "a"}}));
    database.close();
    // After closing, no journal or similar file may remain beside the database.
    EXPECT_EQ(files::list(directory.path()).size(), 1U);
    EXPECT_FALSE(database.count("mail"));
    ASSERT_TRUE(database.open());

    ASSERT_TRUE(
        database.createOrUpdateTable("mail", {{"id", SqlKind::UInt64, true}, {"sender"}, {"is_read", SqlKind::UInt8}}));
    ASSERT_TRUE(database.insert("mail", {{"id", 2}, {"is_read", true}}));

    // The older row reads null in the added column, the newer one null in the sender it left out,
    // and true comes back as 1.
    const std::vector<SqlDatabase::Row> expected = {{"a", Value()}, {Value(), 1}};
    EXPECT_EQ(database.query("SELECT sender, is_read FROM mail WHERE id > ? ORDER BY id", {0}), expected);
}

TEST_F(SqlDatabaseTest, ATransactionKeepsAllOrNothing) {
    const auto add = [&](int id) { return database.insert("mail", {{"id", id}}); };

    // The throw happens only if the insert worked, so there is a row to undo, and the exception
    // must still reach the caller.
    EXPECT_THROW(database.transaction([&] { return add(1) ? throw ScriptError("broken") : false; }), ScriptError);
    // The inner function inserts 3 and returns false, which undoes its own part only. The outer
    // one sees that as success and keeps 2.
    EXPECT_TRUE(database.transaction([&] { return add(2) && !database.transaction([&] { return !add(3); }); }));

    EXPECT_EQ(database.query("SELECT id FROM mail"), std::vector<SqlDatabase::Row>{{2}});
}

TEST(KeyValueDatabase, KeepsTextsBetweenOpensAndTellsEmptyFromAbsent) {
    const TemporaryDirectory directory;
    const std::string path = directory.path() + "/store";
    {
        KeyValueDatabase store(path);
        ASSERT_TRUE(store.set("empty", "") && store.set("a", "1") && store.set("a", "1.0") && store.set("b", "2"));
        ASSERT_TRUE(store.remove("b"));
    }
    KeyValueDatabase store(path);
    EXPECT_EQ(store.get("empty"), "");
    EXPECT_EQ(store.get("a"), "1.0");
    EXPECT_EQ(store.get("b"), std::nullopt);
}

TEST(KeyValueDatabase, AFileThatIsNoDatabaseFailsEveryOperation) {
    const TemporaryDirectory directory;
    const std::string path = directory.path() + "/store";
    ASSERT_TRUE(files::write(path, std::string(4096, 'x')));

    // The constructor does not throw on a file of 4096 x's; the failure shows in isOpen() and in
    // each later call.
    KeyValueDatabase store(path);

    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.set("a", "1"));
    EXPECT_FALSE(store.get("a"));
}

} // namespace
} // namespace veldrane::platform
