/*
 * Runs SQL on one SQLite file and converts between rows and values. The table methods build
 * statements from quoted names and question marks and send them through query, or straight to
 * execute where the column names are needed too. A result that exists means success, even with no
 * rows in it; a failure passes through fail, which logs it and yields nothing. Until open has
 * succeeded, every statement fails. bindValue and readColumn must agree on how numbers past the
 * signed range are stored.
 */
#include "platform/storage/SqlDatabase.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace veldrane::platform {
namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

/// Backticks, because a name in double quotes that matches no column is taken for a text.
std::string quoteName(std::string_view name) {
    // A backtick inside the name is doubled, as a single one would end the quoted name early.
    return "`" + strings::replaceAll(name, "`", "``") + "`";
}

/// A database holds the player's own records: its file, made here when it is missing, is the owner's alone, and so
/// is one that an older build left open to others. The log files that go with it take the file's mode.
void keepPrivate(const std::string& path) {
    // O_EXCL makes this succeed only for a missing file, which thus has mode 0600 from its first
    // moment. An existing file is not opened, so the close cannot drop locks that SQLite holds on
    // it elsewhere in this process.
    if (const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); made >= 0)
        ::close(made);
    struct stat status{};
    // Only the owner's bits stay: 0644 becomes 0600.
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & 077) != 0)
        ::chmod(path.c_str(), status.st_mode & 0700);
}

std::string declare(const SqlColumn& column) {
    // INT, as INTEGER PRIMARY KEY would make up a key for a row that has none.
    const bool isText = column.kind == SqlKind::ShortText || column.kind == SqlKind::LongText;
    const char* type = isText ? " TEXT" : column.kind == SqlKind::Real ? " REAL" : " INT";
    // NOT NULL is spelled out because SQLite otherwise accepts NULL in such a key, and counts
    // NULLs as different from each other, so a second row without a key would not replace the
    // first.
    return quoteName(column.name) + type + (column.primaryKey ? " PRIMARY KEY NOT NULL" : "");
}

// IS also matches NULL, where an equals sign would never be true, so an absent value finds the
// rows that lack one. Without conditions the clause is empty and the statement covers the whole
// table: remove then deletes every row.
std::string whereClause(const std::vector<SqlField>& conditions) {
    std::string clause;
    for (const SqlField& condition : conditions)
        clause += (clause.empty() ? " WHERE " : " AND ") + quoteName(condition.column) + " IS ?";
    return clause;
}

// Keeps the order of the fields, which is the order of the question marks that insert and
// whereClause write.
std::vector<Value> valuesOf(const std::vector<SqlField>& fields) {
    std::vector<Value> values;
    for (const SqlField& field : fields)
        values.push_back(field.value);
    return values;
}

/// SQLite's integers are signed, and it would turn the text of a larger one into a double. So a number past their
/// range goes in as its eight bytes, most significant first: blobs sort after every number, and these among themselves
/// as the numbers do. Nothing else here writes a blob.
constexpr int kUnsignedBytes = 8;

// The lowest byte is filled in last place first, so 2^63 becomes 0x80 and seven zero bytes. SQLite
// has to copy them, as the array ends with this call.
int bindUnsigned(sqlite3_stmt* statement, int position, std::uint64_t number) {
    unsigned char bytes[kUnsignedBytes];
    for (int i = kUnsignedBytes - 1; i >= 0; --i, number >>= 8)
        bytes[i] = static_cast<unsigned char>(number & 0xff);
    return sqlite3_bind_blob(statement, position, bytes, kUnsignedBytes, SQLITE_TRANSIENT);
}

std::optional<std::uint64_t> readUnsigned(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_bytes(statement, column) != kUnsignedBytes)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
    std::uint64_t number = 0;
    for (int i = 0; i < kUnsignedBytes; ++i)
        number = number << 8 | bytes[i];
    // bindValue sends whatever fits a signed integer as one, so a smaller number in eight bytes
    // was not written by bindUnsigned and is left to be read as text.
    return number > static_cast<std::uint64_t>(INT64_MAX) ? std::optional(number) : std::nullopt;
}

int bindValue(sqlite3_stmt* statement, int position, const Value& value) {
    if (value.isText()) {
        const std::string_view text = value.view();
        // SQLite keeps only the pointer here. That holds because execute's parameters outlive its
        // statement.
        return sqlite3_bind_text64(statement, position, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    // The order matters: exact whole numbers are tried before the double, which cannot hold each
    // one past 2^53.
    if (const auto whole = value.exactInteger64())
        return sqlite3_bind_int64(statement, position, *whole);
    if (const auto large = value.exactUnsigned64())
        return bindUnsigned(statement, position, *large);
    if (value.isNumber())
        return sqlite3_bind_double(statement, position, value.number());
    if (value.isBool())
        return sqlite3_bind_int(statement, position, value.truthy() ? 1 : 0);
    // A value of another kind, such as a map, is refused instead of being stored as NULL.
    return value.isAbsent() ? sqlite3_bind_null(statement, position) : SQLITE_MISMATCH;
}

Value readColumn(sqlite3_stmt* statement, int column) {
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL)
        return {};
    if (type == SQLITE_INTEGER)
        return sqlite3_column_int64(statement, column);
    if (type == SQLITE_FLOAT)
        return sqlite3_column_double(statement, column);
    if (const auto large = type == SQLITE_BLOB ? readUnsigned(statement, column) : std::nullopt)
        return *large;
    // The text is fetched before its size, because fetching may convert the column and change the
    // byte count. The explicit size also keeps texts that contain a zero byte whole.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace

bool SqlDatabase::open() {
    constexpr int kBusyTimeoutMs = 200;
    if (isOpen())
        return true;
    _damaged = false;
    if (_path != ":memory:" && !_path.empty())
        keepPrivate(_path);
    if (sqlite3_open_v2(_path.c_str(), &_connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. The message is read from
        // it first, and it still has to be closed.
        fail(sqlite3_errmsg(_connection));
        close();
        return false;
    }
    sqlite3_busy_timeout(_connection, kBusyTimeoutMs);
    // The file is first read here, so this is where one that is no database shows. A write-ahead log spares each
    // change a wait for the disk; closing folds the log back into the one file.
    if (!query("PRAGMA journal_mode = WAL") || !query("PRAGMA synchronous = NORMAL")) {
        // The code has to be read before close gives up the connection. Other errors, such as a
        // file locked past the timeout, do not count as damage, so a later attempt may work.
        const int error = sqlite3_errcode(_connection);
        _damaged = error == SQLITE_NOTADB || error == SQLITE_CORRUPT;
        close();
    }
    return isOpen();
}

void SqlDatabase::close() {
    // The pointer is cleared first, so a second close passes null, which SQLite ignores.
    sqlite3_close_v2(std::exchange(_connection, nullptr));
}

bool SqlDatabase::createOrUpdateTable(std::string_view table, const std::vector<SqlColumn>& columns) {
    // SQLite ignores the case of column names, so both sides are compared in lower case. A table
    // that does not exist gives no rows, not an error.
    const auto existing = query("SELECT lower(name) FROM pragma_table_info(?)", {Value(table)});
    if (!existing)
        return false;
    std::vector<std::string> missing;
    for (const SqlColumn& column : columns)
        if (std::find(existing->begin(), existing->end(), Row{Value(strings::lower(column.name))}) == existing->end())
            missing.push_back(declare(column));
    // With no existing columns, all of them are in the missing list, so it makes up the full
    // table.
    if (existing->empty())
        return query("CREATE TABLE " + quoteName(table) + " (" + strings::join(missing, ", ") + ")").has_value();
    // Either all the columns are added or none. SQLite refuses to add a primary key column to an
    // existing table, so a table that lacks its key makes the whole update fail.
    return transaction([&] {
        return std::all_of(missing.begin(), missing.end(), [&](const std::string& column) {
            return query("ALTER TABLE " + quoteName(table) + " ADD COLUMN " + column).has_value();
        });
    });
}

bool SqlDatabase::insert(std::string_view table, const std::vector<SqlField>& row) {
    std::vector<std::string> names;
    for (const SqlField& field : row)
        names.push_back(quoteName(field.column));
    const std::vector<std::string> marks(row.size(), "?");
    // Replacing deletes the old row first, so columns that the new row does not name end up NULL,
    // not with their former values.
    const std::string sql = "INSERT OR REPLACE INTO " + quoteName(table) + " (" + strings::join(names, ", ") +
                            ") VALUES (" + strings::join(marks, ", ") + ")";
    return query(sql, valuesOf(row)).has_value();
}

std::optional<std::vector<Value>> SqlDatabase::select(std::string_view table, const std::vector<SqlField>& conditions) {
    const auto result = execute("SELECT * FROM " + quoteName(table) + whereClause(conditions), valuesOf(conditions));
    if (!result)
        return std::nullopt;
    std::vector<Value> records;
    for (const Row& row : result->rows) {
        Value& record = records.emplace_back(Value::map());
        for (std::size_t column = 0; column < row.size(); ++column)
            record.set(result->columns[column], row[column]);
    }
    return records;
}

bool SqlDatabase::remove(std::string_view table, const std::vector<SqlField>& conditions) {
    return query("DELETE FROM " + quoteName(table) + whereClause(conditions), valuesOf(conditions)).has_value();
}

std::optional<int> SqlDatabase::count(std::string_view table) {
    const auto rows = query("SELECT count(*) FROM " + quoteName(table));
    // count(*) without grouping gives exactly one row, so both fronts exist.
    return rows ? rows->front().front().optionalInteger() : std::nullopt;
}

std::optional<std::vector<SqlDatabase::Row>> SqlDatabase::query(const std::string& sql,
                                                                const std::vector<Value>& parameters) {
    auto result = execute(sql, parameters);
    return result ? std::optional(std::move(result->rows)) : std::nullopt;
}

// Savepoints, unlike BEGIN, can nest. They may share one name, since SQLite picks the latest;
// releasing the outermost one commits.
bool SqlDatabase::transaction(FunctionRef<bool()> body) {
    if (!query("SAVEPOINT change"))
        return false;
    bool kept = false;
    const ScopeExit undo([&] {
        // Rolling back leaves the savepoint itself in place, so it has to be released too. This
        // also runs when the body throws or the release below fails.
        if (!kept && query("ROLLBACK TO change"))
            query("RELEASE change");
    });
    kept = body() && query("RELEASE change");
    return kept;
}

std::optional<SqlDatabase::Result> SqlDatabase::execute(const std::string& sql, const std::vector<Value>& parameters) {
    if (!isOpen())
        return fail("it is not open");
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(_connection, sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK || !prepared)
        return fail(sqlite3_errmsg(_connection));
    const Statement statement(prepared, sqlite3_finalize);
    // SQLite would treat a parameter that was never bound as NULL and run the statement anyway.
    if (static_cast<std::size_t>(sqlite3_bind_parameter_count(prepared)) != parameters.size())
        return fail("wrong number of parameters");
    // SQLite counts parameters from 1, hence the increment before use. The message comes from the
    // status, because a mismatch returned by bindValue is unknown to the connection.
    for (int position = 0; const Value& parameter : parameters)
        if (const int status = bindValue(prepared, ++position, parameter); status != SQLITE_OK)
            return fail(sqlite3_errstr(status));

    Result result;
    int status = SQLITE_OK;
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {
        Row& row = result.rows.emplace_back();
        for (int column = 0; column < sqlite3_column_count(prepared); ++column)
            row.push_back(readColumn(prepared, column));
    }
    // An error midway drops the rows read so far, so a caller never gets part of a result.
    if (status != SQLITE_DONE)
        return fail(sqlite3_errmsg(_connection));
    // Names are read after stepping, since the first step may recompile the statement after a
    // schema change.
    for (int column = 0; column < sqlite3_column_count(prepared); ++column)
        result.columns.emplace_back(sqlite3_column_name(prepared, column));
    return result;
}

// Returns nullopt so that a function with any optional result can log and leave in one statement.
std::nullopt_t SqlDatabase::fail(std::string_view reason) const {
    log::warning("Database %s failed: %s", _path, reason);
    return std::nullopt;
}

} // namespace veldrane::platform
