/*
 * Converts between JSON text and Values. Decoding lets simdjson check and parse the whole text,
 * and then Decoder walks the parsed document recursively to build tables. Only if the parser
 * rejects a number is the text scanned for integers past 64 bits, rewritten and parsed a second
 * time, so ordinary input pays nothing for that case. Encoding walks a Value recursively and
 * appends to one string, with a depth counter that both stops cycles and sets the indentation.
 */
#include "base/Json.h"

#include "base/Errors.h"
#include "base/Utf8.h"

#include <fmt/core.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace veldrane::json {

namespace {

/// Both ways: a value nested this deep is read and written, one level more is refused.
constexpr std::size_t kMaxDepth = 200;

/// Turns a parsed document into Values. Tables of one document share the text of their keys.
class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    ~Decoder() {
        for (detail::SharedText* key : _keys) {
            if (key)
                key->release();
        }
    }

    Value read(simdjson::dom::element element) {
        using Type = simdjson::dom::element_type;
        // The switch has already settled the type, which is what allows the unchecked
        // `value_unsafe()` calls. simdjson reports UINT64 just for integers above 2^63 - 1;
        // smaller ones come as INT64.
        switch (element.type()) {
        case Type::ARRAY: return readList(element.get_array().value_unsafe());
        case Type::OBJECT: return readMap(element.get_object().value_unsafe());
        case Type::STRING: return element.get_string().value_unsafe();
        case Type::BOOL: return element.get_bool().value_unsafe();
        case Type::NULL_VALUE: return {};
        case Type::INT64: return element.get_int64().value_unsafe();
        case Type::UINT64: return element.get_uint64().value_unsafe();
        default: return element.get_double().value_unsafe();
        }
    }

private:
    Value readList(simdjson::dom::array array) {
        const Ref<Table> table = make<Table>(Table::Shape::List);
        table->list().reserve(array.size());
        for (const simdjson::dom::element item : array)
            table->push(read(item));
        return table;
    }

    Value readMap(simdjson::dom::object object) {
        const Ref<Table> table = make<Table>();
        table->reserveFields(object.size());
        for (const simdjson::dom::key_value_pair field : object) {
            // The value has to be read before the key is looked up: a nested map calls sharedKey
            // too, and could push this key out of the cache while its reference is still in use.
            Value value = read(field.value);
            table->setShared(sharedKey(field.key), std::move(value));
        }
        return table;
    }

    /// Valid until the next call.
    detail::SharedText& sharedKey(Key key) {
        // The cache has 256 buckets of two neighbouring slots. A hash of 300 gives 300 % 256 * 2 =
        // 88, so the key can be in slot 88 or 89. A key found in neither is created anew, even if
        // an earlier table already holds the same text.
        const std::size_t bucket = key.hash() % (_keys.size() / 2) * 2;
        for (detail::SharedText* cached : {_keys[bucket], _keys[bucket + 1]}) {
            if (cached && cached->hash == key.hash() && cached->view() == key.text())
                return *cached;
        }
        if (_keys[bucket + 1])
            _keys[bucket + 1]->release();
        // The newest key takes the first slot and moves the former one to the second, so the key
        // released above is the one that was added earlier.
        _keys[bucket + 1] = std::exchange(_keys[bucket], detail::SharedText::Create(key));
        return *_keys[bucket];
    }

    std::array<detail::SharedText*, 512> _keys{};
};

class Encoder {
public:
    explicit Encoder(Style style) : _style(style) {}

    std::string run(const Value& value) {
        write(value);
        return std::move(_out);
    }

private:
    void write(const Value& value) {
        if (value.isTable())
            writeTable(*value.table());
        else if (value.isText())
            writeText(value.view());
        else if (value.isNumber() && std::isfinite(value.number()))
            _out += value.text();
        else
            _out += value.isBool() ? value.toString() : "null";
    }

    void writeText(std::string_view text) {
        _out += '"';
        // Sanitized first, so the loop can copy bytes from 0x80 up unchanged and still write valid
        // UTF-8.
        for (const char c : utf8::sanitize(text)) {
            if (c == '"' || c == '\\')
                _out += {'\\', c};
            else if (c == '\n')
                _out += "\\n";
            else if (static_cast<unsigned char>(c) < 0x20)
                _out += fmt::format("\\u{:04x}", static_cast<int>(c));
            else
                _out += c;
        }
        _out += '"';
    }

    void writeTable(const Table& table) {
        // A table that contains itself would recurse without end; the count ends it at the 201st
        // level. The throw leaves `_depth` raised, which does no harm because `encode` makes a new
        // Encoder for each call.
        if (++_depth > kMaxDepth)
            throw ScriptError("cannot encode a table that contains itself or nests too deeply");
        const bool isList = table.isList();
        bool first = true;
        const auto writeMember = [&](std::string_view key, const Value& value) {
            if (!std::exchange(first, false))
                _out += ',';
            breakLine();
            if (!isList) {
                writeText(key);
                _out += _style == Style::Indented ? ": " : ":";
            }
            write(value);
        };

        _out += isList ? '[' : '{';
        // In a map the items come first, under their position counted from 1; in a list the key is
        // passed but not written.
        for (std::size_t i = 0; i < table.size(); ++i)
            writeMember(std::to_string(i + 1), table.at(i));
        for (const auto& [key, value] : table.fields())
            writeMember(key, value);
        // Lowered before the last line break, so that the closing bracket lines up with the line
        // that opened the table. An empty table gets no break and stays `[]` or `{}`.
        --_depth;
        if (!first)
            breakLine();
        _out += isList ? ']' : '}';
    }

    void breakLine() {
        if (_style == Style::Indented)
            _out.append(1, '\n').append(_depth * 2, ' ');
    }

    Style _style;
    std::size_t _depth = 0;
    std::string _out;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whether an integer without sign or leading zeros lies within 64 bits: down to -2^63, up to 2^64 - 1.
bool fits64Bits(std::string_view digits, bool isNegative) {
    // With equal lengths and no leading zeros, comparing as text gives the same order as comparing
    // as numbers.
    const std::string_view limit = isNegative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

/// The parser refuses a whole text for one integer past 64 bits, which is valid JSON. Such an integer gets a fraction
/// of ".0" and so reads as the nearest double, as it would in a script; every other byte stays as it was, so what was
/// not JSON still is not, and the integers that fit keep all their digits. Gives nothing when no integer is that long.
std::optional<std::string> widenLongIntegers(std::string_view text) {
    std::string widened;
    // End of the part of `text` already in `widened`. It moves only past an integer too long for
    // 64 bits, so 0 at the end means that nothing was changed.
    std::size_t copied = 0;
    bool inText = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            // Skips the character after a backslash, so that an escaped quote does not end the
            // string.
            i += c == '\\';
            inText = c != '"';
            continue;
        }
        inText = c == '"';
        if (c != '-' && !isDigit(c))
            continue;
        const std::size_t end = std::min(text.find_first_not_of("0123456789+-.eE", i), text.size());
        const std::string_view token = text.substr(i, end - i);
        const bool isNegative = token.starts_with('-');
        const std::string_view digits = token.substr(isNegative ? 1 : 0);
        // A token with a fraction or an exponent fails the digit test and is left alone. A lone
        // `-` passes it with no digits, but then counts as fitting.
        const bool wholeNumber = std::all_of(digits.begin(), digits.end(), isDigit) && !digits.starts_with('0');
        if (wholeNumber && !fits64Bits(digits, isNegative)) {
            // `[18446744073709551616]` becomes `[18446744073709551616.0]`, while
            // 18446744073709551615 equals the limit and is left as it is.
            widened.append(text.substr(copied, end - copied)).append(".0");
            copied = end;
        }
        i = end - 1;
    }
    if (copied == 0)
        return std::nullopt;
    return widened.append(text.substr(copied));
}

simdjson::error_code parse(simdjson::dom::parser& parser, std::string_view text, simdjson::dom::element& root) {
    // Allocating before the parse is what puts the depth limit in force; parsing alone would use
    // the parser's own default.
    simdjson::error_code code = text.empty() ? simdjson::EMPTY : parser.allocate(text.size(), kMaxDepth);
    if (!code)
        code = parser.parse(text.data(), text.size()).get(root);
    return code;
}

} // namespace

std::optional<Value> decode(std::string_view text, std::string* error) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::error_code code = parse(parser, text, root);
    std::optional<std::string> widened;
    // If no integer was too long, the first error code stands; otherwise the second parse decides,
    // and its code is the one reported.
    if (code == simdjson::NUMBER_ERROR && (widened = widenLongIntegers(text)))
        code = parse(parser, *widened, root);
    // The text `null` gives an optional that holds an empty Value, which callers can tell from the
    // nullopt of a failure.
    if (!code)
        return std::optional<Value>(std::in_place, Decoder().read(root));
    if (error)
        *error = simdjson::error_message(code);
    return std::nullopt;
}

std::string encode(const Value& value, Style style) {
    return Encoder(style).run(value);
}

} // namespace veldrane::json
