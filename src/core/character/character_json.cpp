/*
 * Turns a text into a character and a character into JSON. importCharacter takes either a JSON
 * object, which fromJson reads, or a plain text, which becomes the palette of a character named by
 * the caller. The reading helpers stop at the first problem by calling fail, and importCharacter
 * catches that and returns it as the result's error text. exportCharacter writes the same keys
 * that fromJson reads.
 */
#include "core/character/character_json.h"

#include "core/base/utf8_text.h"
#include "core/character/character_name.h"
#include "core/character/json_value.h"

#include <variant>

namespace tablelink {

namespace {

using Type = JsonValue::Type;

// Not derived from std::exception, so importCharacter's handler takes only what fail threw and
// lets others, such as std::bad_alloc, pass.
struct ImportFailure {
    std::string what;
};

[[noreturn]] void fail(std::string what) {
    throw ImportFailure{std::move(what)};
}

// Only a missing key fails here. A null counts as present and is turned down by the type check
// that each caller makes next. `where` is the path shown in the message.
const JsonValue& required(const JsonValue& object, std::string_view key, const std::string& where) {
    const JsonValue* value = object.member(key);
    if (value == nullptr)
        fail(where + "." + std::string(key) + " がありません");
    return *value;
}

// With numberToo a number is accepted as well and comes back as the text held for it, with no
// conversion to a numeric type.
std::string textOf(const JsonValue& value, const std::string& where, bool numberToo) {
    if (value.type == Type::String || (numberToo && value.type == Type::Number))
        return value.text;
    fail(where +
         (numberToo ? " は文字列か数でなければなりません" : " は文字列でなければなりません"));
}

std::optional<std::string> optionalText(const JsonValue& object, std::string_view key,
                                        const std::string& where) {
    const JsonValue* value = object.member(key);
    // An explicit null means the same as a missing key; any other type than a string still fails
    // in textOf.
    if (value == nullptr || value->type == Type::Null)
        return std::nullopt;
    return textOf(*value, where + "." + std::string(key), false);
}

// A missing or null list gives no values, while one bad entry fails the whole import. The message
// names the entry by its index from 0, as in data.params[2].label.
std::vector<CharacterValue> valuesOf(const JsonValue& data, std::string_view key, bool withMax) {
    const std::string where = "data." + std::string(key);
    const JsonValue* list = data.member(key);
    std::vector<CharacterValue> values;
    if (list == nullptr || list->type == Type::Null)
        return values;
    if (list->type != Type::Array)
        fail(where + " は配列でなければなりません");
    for (std::size_t i = 0; i < list->items.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const JsonValue& item = list->items[i];
        if (item.type != Type::Object)
            fail(at + " はオブジェクトでなければなりません");
        CharacterValue value;
        value.label = textOf(required(item, "label", at), at + ".label", false);
        if (value.label.empty())
            fail(at + ".label が空です");
        // Unlike the label, the value may be missing or null and is then empty.
        const JsonValue* v = item.member("value");
        value.value =
            v == nullptr || v->type == Type::Null ? std::string() : textOf(*v, at + ".value", true);
        // Without withMax a max is ignored whatever its type, as the test stops before textOf.
        // With it, a null leaves the max unset.
        if (const JsonValue* max = item.member("max");
            withMax && max != nullptr && max->type != Type::Null)
            value.max = textOf(*max, at + ".max", true);
        values.push_back(std::move(value));
    }
    return values;
}

// Keeps the name that characterNameFrom returns, not the declared text; a problem it reports ends
// the import.
std::string checkedName(std::string_view declared, const std::string& where) {
    CharacterName checked = characterNameFrom(declared);
    if (checked.problem)
        fail(where + ": " + *checked.problem);
    return std::move(checked.name);
}

Character fromJson(std::string_view text) {
    // Holds the tree that root refers into, so it must live until the character is filled.
    auto parsed = parseJson(text);
    // This must come before std::get below, which would throw std::bad_variant_access on an error;
    // fail does not return.
    if (const auto* error = std::get_if<JsonError>(&parsed))
        fail("JSON として読めません (" + std::to_string(error->line) + " 行 " +
             std::to_string(error->column) + " 文字目): " + error->what);
    const JsonValue& root = std::get<JsonValue>(parsed);
    if (root.type != Type::Object)
        fail("JSON がオブジェクトではありません");
    const JsonValue& kind = required(root, "kind", "JSON");
    if (kind.type != Type::String || kind.text != "character")
        fail("kind が \"character\" ではありません");
    const JsonValue& data = required(root, "data", "JSON");
    if (data.type != Type::Object)
        fail("data はオブジェクトでなければなりません");

    Character character;
    character.name =
        checkedName(textOf(required(data, "name", "data"), "data.name", false), "data.name");
    // Colour and palette may be missing and are then empty, while a missing name has already
    // failed above.
    character.colour = optionalText(data, "color", "data").value_or(std::string());
    character.palette = optionalText(data, "commands", "data").value_or(std::string());
    character.params = valuesOf(data, "params", false);
    character.status = valuesOf(data, "status", true);
    return character;
}

// A number as JSON when it is written as one, a string otherwise.
std::string numberOrString(const std::string& text) {
    // The JSON parser decides: "12" goes out bare, "2d6" is quoted because it is not JSON, and
    // "true" is quoted because it is JSON but no number. The text itself is returned, so "1.50"
    // keeps its last digit.
    const auto parsed = parseJson(text);
    const auto* value = std::get_if<JsonValue>(&parsed);
    return value != nullptr && value->type == Type::Number ? text : jsonQuoted(text);
}

// `numbers` governs only the value; a max goes through numberOrString either way. exportCharacter
// passes false for the parameters, so their "12" stays a string, and true for the status values.
std::string valuesJson(const std::vector<CharacterValue>& values, bool numbers) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CharacterValue& value = values[i];
        out += i == 0 ? "\n      " : ",\n      ";
        out += "{\"label\": " + jsonQuoted(value.label) +
               ", \"value\": " + (numbers ? numberOrString(value.value) : jsonQuoted(value.value));
        if (value.max)
            out += ", \"max\": " + numberOrString(*value.max);
        out += "}";
    }
    // An empty list closes on the same line, as "[]".
    return out + (values.empty() ? "]" : "\n    ]");
}

} // namespace

bool opensJsonObject(std::string_view text) {
    // Skips a UTF-8 byte order mark, which would otherwise hide the brace. Only this function's
    // own view is shortened, not the caller's.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text[first] != '{')
        return false;
    // "{STR}" at the start of a palette is a variable, not an object.
    const std::size_t next = text.find_first_not_of(" \t\r\n", first + 1);
    // A brace with nothing after it also counts as JSON, so a text cut off there is reported as
    // broken JSON and does not become a palette.
    return next == std::string_view::npos || text[next] == '"' || text[next] == '}';
}

CharacterImport importCharacter(std::string_view text, std::string_view plainName) {
    CharacterImport result;
    try {
        // Comes first, so that an oversized text is neither parsed nor copied.
        if (text.size() > MaxCharacterTextBytes)
            fail("テキストが大きすぎます (" + std::to_string(MaxCharacterTextBytes / 1024 / 1024) +
                 " MiB まで)");
        if (opensJsonObject(text)) {
            result.character = fromJson(text);
        } else {
            Character character;
            // plainName is used only on this path; a JSON object brings its own name in data.name.
            character.name = checkedName(plainName, "名前");
            // The decoded text is thrown away: the call only tests that the bytes are well-formed,
            // and the palette keeps them as they came.
            if (!decodeUtf8(text))
                fail("チャットパレットに UTF-8 として読めないバイトがあります");
            character.palette = std::string(text);
            result.character = std::move(character);
        }
    } catch (const ImportFailure& failure) {
        // result.character is assigned only after its checks have passed, so a failure leaves it
        // as it was first made.
        result.error = failure.what;
    }
    return result;
}

std::string exportCharacter(const Character& character) {
    std::string out = "{\n  \"kind\": \"character\",\n  \"data\": {\n";
    out += "    \"name\": " + jsonQuoted(character.name) + ",\n";
    // Left out when empty, which fromJson reads back as an empty colour.
    if (!character.colour.empty())
        out += "    \"color\": " + jsonQuoted(character.colour) + ",\n";
    out += "    \"commands\": " + jsonQuoted(character.palette) + ",\n";
    out += "    \"params\": " + valuesJson(character.params, false) + ",\n";
    out += "    \"status\": " + valuesJson(character.status, true) + "\n";
    return out + "  }\n}\n";
}

} // namespace tablelink
