#pragma once

#include "base/FunctionRef.h"
#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace veldrane::platform {

/// Lengths and ranges are not enforced: a value reads back as it was written.
enum class SqlKind { UInt8, UInt32, UInt64, Real, ShortText, LongText };

struct SqlColumn {
    std::string name;
    SqlKind kind = SqlKind::ShortText;
    bool primaryKey = false;
};

/// A column and a value: one field of a row to write, or one equality condition.
struct SqlField {
    std::string column;
    Value value;
};

/// An embedded SQL database in one file. Values are absent (NULL), numbers or texts; a boolean is stored as 0 or 1.
/// A failed operation logs a warning and returns false or nothing.
class SqlDatabase {
public:
    using Row = std::vector<Value>;

    explicit SqlDatabase(std::string path) : _path(std::move(path)) {}
    ~SqlDatabase() { close(); }
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    bool open();
    void close();
    bool isOpen() const { return _connection != nullptr; }
    /// Whether opening failed for what the file holds, so that trying again is of no use.
    bool isDamaged() const { return _damaged; }

    /// Creates the table, or adds the columns that it lacks.
    bool createOrUpdateTable(std::string_view table, const std::vector<SqlColumn>& columns);
    /// Replaces the row that has the same primary key.
    bool insert(std::string_view table, const std::vector<SqlField>& row);
    /// The rows that meet every condition, each as a table by column name.
    std::optional<std::vector<Value>> select(std::string_view table, const std::vector<SqlField>& conditions = {});
    bool remove(std::string_view table, const std::vector<SqlField>& conditions = {});
    std::optional<int> count(std::string_view table);

    /// Runs one statement, with `parameters` bound to its question marks.
    std::optional<std::vector<Row>> query(const std::string& sql, const std::vector<Value>& parameters = {});
    /// Keeps all the changes that `body` makes, or none when it returns false or throws. May be nested.
    bool transaction(FunctionRef<bool()> body);

private:
    struct Result {
        std::vector<std::string> columns;
        std::vector<Row> rows;
    };

    std::optional<Result> execute(const std::string& sql, const std::vector<Value>& parameters);
    std::nullopt_t fail(std::string_view reason) const;

    std::string _path;
    sqlite3* _connection = nullptr;
    bool _damaged = false;
};

} // namespace veldrane::platform
