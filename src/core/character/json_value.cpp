/*
 * Reads JSON text into a tree of JsonValue and writes strings as JSON literals. Reader walks the
 * text once by recursive descent: each read function starts at the first character of its piece,
 * moves the shared m_pos and leaves it just past what it read. A mistake at any depth throws
 * Failure, which parseJson catches and has errorAt turn into a line and column, so its callers get
 * either a whole value or an error. jsonQuoted works apart from Reader, and readString can read
 * what it writes.
 */
#include "core/character/json_value.h"

#include "core/base/utf8_text.h"

#include <stdexcept>
#include <unordered_set>

namespace tablelink {

namespace {

// Carries only a byte offset; line and column are counted once a read has failed, so a successful
// read does not pay for them.
struct Failure {
    std::size_t at;
    std::string what;
};

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    JsonValue document() {
        skipBlanks();
        JsonValue value = readValue(0);
        skipBlanks();
        if (m_pos < m_text.size())
            fail("値のあとに余分な文字があります");
        return value;
    }

private:
    // Blames the place where m_pos stands, so a function that has already read past the culprit
    // must step back first.
    [[noreturn]] void fail(std::string what) const { throw Failure{m_pos, std::move(what)}; }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end matches no token, so code that looks for a particular character needs no
    // end check of its own.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_pos;
    }

    void expect(char c, const char* what) {
        if (peek() != c)
            fail(what);
        ++m_pos;
    }

    JsonValue readValue(int depth) {
        // The outermost value has depth 0 and each member or item is one deeper, scalars included.
        // The limit bounds the recursion, and with it the stack a pasted text can use.
        if (depth >= MaxJsonDepth)
            fail("入れ子が深すぎます");
        if (atEnd())
            fail("値がありません (テキストが途中で終わっています)");
        switch (peek()) {
        case '{':
            return readObject(depth);
        case '[':
            return readArray(depth);
        case '"': {
            JsonValue value;
            value.type = JsonValue::Type::String;
            value.text = readString();
            return value;
        }
        case 't':
            return readWord("true", JsonValue::Type::Bool, true);
        case 'f':
            return readWord("false", JsonValue::Type::Bool, false);
        case 'n':
            return readWord("null", JsonValue::Type::Null, false);
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return readNumber();
            fail("値として読めない文字があります");
        }
    }

    JsonValue readWord(std::string_view word, JsonValue::Type type, bool boolean) {
        // substr stops at the end of the text, so a cut-off "tru" merely differs. What follows the
        // word is left to the caller: "truex" fails at the x.
        if (m_text.substr(m_pos, word.size()) != word)
            fail("値として読めない文字があります");
        m_pos += word.size();
        JsonValue value;
        value.type = type;
        value.boolean = boolean;
        return value;
    }

    JsonValue readObject(int depth) {
        JsonValue value;
        value.type = JsonValue::Type::Object;
        ++m_pos;
        skipBlanks();
        if (peek() == '}') {
            ++m_pos;
            return value;
        }
        // A set, not a search of the members: a pasted text of a hundred thousand keys is read
        // in moments.
        std::unordered_set<std::string> keys;
        for (;;) {
            skipBlanks();
            if (peek() != '"')
                fail("キーは \" で始まる文字列です");
            const std::size_t keyAt = m_pos;
            std::string key = readString();
            if (!keys.insert(key).second) {
                // Back to the opening quote of the second key, so the error points at the key and
                // not behind it.
                m_pos = keyAt;
                fail("キー \"" + key + "\" が二度あります");
            }
            skipBlanks();
            expect(':', "キーのあとに : がありません");
            skipBlanks();
            JsonValue member = readValue(depth + 1);
            value.members.push_back({std::move(key), std::move(member)});
            skipBlanks();
            if (peek() == '}') {
                ++m_pos;
                return value;
            }
            // After a comma the loop insists on another key, so {"a":1,} is refused.
            expect(',', "オブジェクトの , か } がありません");
        }
    }

    JsonValue readArray(int depth) {
        JsonValue value;
        value.type = JsonValue::Type::Array;
        ++m_pos;
        skipBlanks();
        if (peek() == ']') {
            ++m_pos;
            return value;
        }
        for (;;) {
            skipBlanks();
            // Only an array that is empty from the start may close without a value: in [1,] the ]
            // reaches readValue, which refuses it.
            value.items.push_back(readValue(depth + 1));
            skipBlanks();
            if (peek() == ']') {
                ++m_pos;
                return value;
            }
            expect(',', "配列の , か ] がありません");
        }
    }

    JsonValue readNumber() {
        const std::size_t start = m_pos;
        const auto digits = [&] {
            const std::size_t from = m_pos;
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (peek() == '-')
            ++m_pos;
        // Nothing more is read after a leading zero, so "01" ends at the 0 and the caller fails on
        // the 1 left over.
        if (peek() == '0')
            ++m_pos;
        else if (!digits())
            fail("数の形が正しくありません");
        if (peek() == '.') {
            ++m_pos;
            if (!digits())
                fail("数の形が正しくありません");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!digits())
                fail("数の形が正しくありません");
        }
        JsonValue value;
        value.type = JsonValue::Type::Number;
        // Kept as written rather than converted: "1.50" stays "1.50", and no size of number
        // overflows or is rounded.
        value.text = std::string(m_text.substr(start, m_pos - start));
        return value;
    }

    // Leaves m_pos behind the fourth digit, or on the first character that is not a hex digit when
    // it fails.
    unsigned readHex4() {
        unsigned code = 0;
        for (int i = 0; i < 4; ++i, ++m_pos) {
            const char c = peek();
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("\\u のあとに 16 進数 4 桁がありません");
        }
        return code;
    }

    char32_t readEscapedCodePoint() {
        const unsigned first = readHex4();
        // A low surrogate may only come second, where the code below reads it; values outside both
        // surrogate ranges stand for themselves.
        if (first >= 0xDC00 && first <= 0xDFFF)
            fail("対になっていないサロゲートがあります");
        if (first < 0xD800 || first > 0xDBFF)
            return first;
        if (m_text.substr(m_pos, 2) != "\\u")
            fail("対になっていないサロゲートがあります");
        m_pos += 2;
        const unsigned second = readHex4();
        if (second < 0xDC00 || second > 0xDFFF)
            fail("対になっていないサロゲートがあります");
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    std::string readString() {
        ++m_pos; // the opening quote
        std::string out;
        for (;;) {
            if (atEnd())
                fail("文字列が閉じていません");
            const char c = peek();
            if (c == '"') {
                ++m_pos;
                return out;
            }
            // Without the cast, the bytes of non-ASCII characters would be negative where char is
            // signed, and would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("文字列の中に制御文字があります (\\n などで書きます)");
            if (c == '\\') {
                ++m_pos;
                const char e = peek();
                ++m_pos;
                switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    appendUtf8(out, readEscapedCodePoint());
                    break;
                default:
                    // Back onto the character after the backslash. This also covers a text that
                    // ends there, where peek gave '\0' and m_pos had moved one past the end.
                    --m_pos;
                    fail("文字列の中に読めない \\ があります");
                }
                continue;
            }
            const Utf8Step step = utf8Step(m_text, m_pos);
            if (!step.valid)
                fail("UTF-8 として読めないバイトがあります");
            out.append(m_text.substr(m_pos, step.length));
            m_pos += step.length;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Columns advance by whole UTF-8 characters: a three-byte kana before the error moves the column
// by one.
JsonError errorAt(std::string_view text, std::size_t at, std::string what) {
    JsonError error;
    error.what = std::move(what);
    for (std::size_t pos = 0; pos < at && pos < text.size();) {
        if (text[pos] == '\n') {
            ++error.line;
            error.column = 1;
            ++pos;
            continue;
        }
        ++error.column;
        pos += utf8Step(text, pos).length;
    }
    return error;
}

// Writes exactly four hex digits, so code must not exceed 0xFFFF; the largest passed here is
// 0x2029, whose shifts by 12, 8, 4 and 0 give 2, 0, 2, 9.
void appendEscape(std::string& out, unsigned code) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(code >> shift) & 0xF];
}

} // namespace

// Null stands both for a missing key and for a value that is no object. The pointer leads into
// this value's own members and is good only as long as they are.
const JsonValue* JsonValue::member(std::string_view key) const {
    if (type != Type::Object)
        return nullptr;
    for (const JsonMember& m : members) {
        if (m.key == key)
            return &m.value;
    }
    return nullptr;
}

std::variant<JsonValue, JsonError> parseJson(std::string_view text) {
    try {
        return Reader(text).document();
    } catch (const Failure& failure) {
        return errorAt(text, failure.at, failure.what);
    }
}

// Each branch writes something readString accepts, so bytes that are not UTF-8 still yield a
// readable literal, though not the same bytes.
std::string jsonQuoted(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Step step = utf8Step(utf8, pos);
        const char32_t c = step.codePoint;
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == U'\n') {
            out += "\\n";
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 ||
                   c == 0x2029) {
            appendEscape(out, static_cast<unsigned>(c));
        } else {
            appendUtf8(out, c); // U+FFFD for bytes that are not UTF-8
        }
        pos += step.length;
    }
    return out + "\"";
}

} // namespace tablelink
