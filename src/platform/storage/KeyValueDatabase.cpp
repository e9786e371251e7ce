/*
 * Stores each text as a row of one two-column SQL table, so that get, set and remove are one
 * statement each.
 */
#include "platform/storage/KeyValueDatabase.h"

namespace veldrane::platform {
namespace {

constexpr std::string_view kTable = "entries";

} // namespace

KeyValueDatabase::KeyValueDatabase(std::string path) : _database(std::move(path)) {
    const std::vector<SqlColumn> columns = {{"key", SqlKind::ShortText, true}, {"value", SqlKind::LongText}};
    // A database without its table is closed again, so isOpen tells whether both steps worked.
    if (_database.open() && !_database.createOrUpdateTable(kTable, columns))
        _database.close();
}

std::optional<std::string> KeyValueDatabase::get(std::string_view key) {
    const auto rows = _database.select(kTable, {{"key", key}});
    // A failed read and an unknown key look the same to the caller.
    if (!rows || rows->empty())
        return std::nullopt;
    return rows->front()["value"_k].optionalText();
}

bool KeyValueDatabase::set(std::string_view key, std::string_view value) {
    return _database.insert(kTable, {{"key", key}, {"value", value}});
}

bool KeyValueDatabase::remove(std::string_view key) {
    return _database.remove(kTable, {{"key", key}});
}

} // namespace veldrane::platform
