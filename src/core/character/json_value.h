#pragma once
// A small strict JSON reader and the quoting its writer needs, for the characters that
// character-sheet sites export. Strict: RFC 8259 only (no comments, no trailing commas, no
// duplicate keys, well-formed UTF-8, no lone surrogates), nested at most MaxJsonDepth deep, so
// that a paste of any size is read in time linear in its length and cannot exhaust the stack.
// Depends on the standard library alone.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tablelink {

inline constexpr int MaxJsonDepth = 64;

struct JsonMember;

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    // A string's UTF-8, or a number as it was written.
    std::string text;
    std::vector<JsonValue> items;
    std::vector<JsonMember> members; // in the order written

    // The member named `key` of an object; null for anything else or a missing member.
    const JsonValue* member(std::string_view key) const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Where the text stops being JSON: line and column from 1, a column counting code points.
struct JsonError {
    std::size_t line = 1;
    std::size_t column = 1;
    std::string what;
};

std::variant<JsonValue, JsonError> parseJson(std::string_view text);

// `utf8` as a JSON string, quotes included; controls and the line separators escaped.
std::string jsonQuoted(std::string_view utf8);

} // namespace tablelink
