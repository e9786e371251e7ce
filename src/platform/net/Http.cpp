/*
 * Converts between parameter lists and the escaped text of queries and forms. Encoding writes a
 * space as "%20", while form decoding also accepts "+". Both directions keep the order of
 * parameters and any repeated names.
 */
#include "platform/net/Http.h"

#include <algorithm>
#include <charconv>

namespace veldrane::platform {
namespace {

bool isUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::optional<char> hexByte(std::string_view digits) {
    unsigned char byte = 0;
    const char* end = digits.data() + digits.size();
    // Both characters must be consumed, so "4", "4g" and an empty tail all fail.
    if (digits.size() != 2 || std::from_chars(digits.data(), end, byte, 16).ptr != end)
        return std::nullopt;
    return static_cast<char>(byte);
}

std::string decodeFormText(std::string_view text) {
    std::string spaced(text);
    // Must precede the unescaping, or an escaped plus would turn into a space: "a%2Bb+c" becomes
    // "a+b c".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return percentDecode(spaced);
}

} // namespace

std::string percentEncode(std::string_view text, std::string_view keep) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (isUnreserved(c) || keep.find(c) != std::string_view::npos) {
            encoded += c;
            continue;
        }
        // A plain `char` may be negative for bytes above 127, which would spoil the index. For
        // "/", byte 47, the digits are 2 and 15, giving "%2F".
        const auto byte = static_cast<unsigned char>(c);
        encoded += {'%', kDigits[byte / 16], kDigits[byte % 16]};
    }
    return encoded;
}

std::string percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone "%" at the end gives an empty `substr`, not an exception, and stays as it is.
        // Decoded characters are not read again, so "%2541" becomes "%41".
        const auto escaped = text[i] == '%' ? hexByte(text.substr(i + 1, 2)) : std::nullopt;
        decoded += escaped.value_or(text[i]);
        if (escaped)
            i += 2;
    }
    return decoded;
}

std::string encodeForm(const HttpParams& params) {
    std::string form;
    for (const auto& [name, value] : params) {
        if (!form.empty())
            form += '&';
        form += percentEncode(name) + '=' + percentEncode(value);
    }
    return form;
}

HttpParams decodeForm(std::string_view form) {
    HttpParams params;
    while (!form.empty()) {
        const std::string_view pair = form.substr(0, form.find('&'));
        // The extra 1 drops the "&"; the last pair has none, so `min` keeps within the text.
        form.remove_prefix(std::min(form.size(), pair.size() + 1));
        if (pair.empty())
            continue;
        const std::string_view name = pair.substr(0, pair.find('='));
        // Splitting comes before decoding, so escaped separators stay data. Only the first "="
        // splits: "a=b=c" gives "b=c", and a bare "a" gives an empty value.
        params.emplace_back(decodeFormText(name), decodeFormText(pair.substr(std::min(pair.size(), name.size() + 1))));
    }
    return params;
}

std::string withQuery(std::string_view url, const HttpParams& params) {
    if (params.empty())
        return std::string(url);
    // A URL that already has a query is extended: "x?a=1" with b=2 becomes "x?a=1&b=2".
    const char separator = url.find('?') == std::string_view::npos ? '?' : '&';
    return std::string(url) + separator + encodeForm(params);
}

} // namespace veldrane::platform
