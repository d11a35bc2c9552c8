// Comma text, byte by byte. A blank is any byte 0x01..0x20; a text ends at its first zero byte.
//
//   text   = blank* { row blank* [ "," blank* ] }
//   row    = quoted | plain
//   quoted = '"' { any byte but '"' | '""' } '"'     '""' inside stands for one '"'
//   plain  = { any byte but ',' and blank }          starts with no '"'; empty only before a ','
//
// Whatever follows a row and is not a comma starts the next row, so a blank between two words or
// text right after a closing quote separates rows. A comma that is the very last byte of the text
// adds one empty row; a comma followed by blanks only adds none. A quoted row still open at the end
// (the first part of a message split over two reads) keeps the rest of the text with '""' read as
// one, minus its last byte, so a doubled quote at the very end goes as a whole.
//
// Encoding writes the rows separated by commas, quoting a row that holds a blank, a '"' or a ',';
// no rows give the empty text and one empty row gives '""'.

#include "core/wire/comma_text.h"

#include <algorithm>
#include <utility>

namespace tablelink {

namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';

bool isBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
}

bool needsQuotes(std::string_view row) {
    return std::any_of(row.begin(), row.end(),
                       [](char c) { return isBlank(c) || c == kQuote || c == kComma; });
}

void appendQuoted(std::string& out, std::string_view row) {
    out += kQuote;
    for (char c : row) {
        if (c == kQuote) {
            out += kQuote;
        }
        out += c;
    }
    out += kQuote;
}

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

// Reads the quoted row whose opening quote is at `pos` into `row`. Returns the position after the
// closing quote, or npos when the row is still open at the end of the text.
std::size_t readQuoted(std::string_view text, std::size_t pos, std::string& row) {
    ++pos;
    for (;;) {
        const std::size_t quote = text.find(kQuote, pos);
        if (quote == std::string_view::npos) {
            row.append(text.substr(pos));
            return std::string_view::npos;
        }
        row.append(text.substr(pos, quote - pos));
        if (quote + 1 < text.size() && text[quote + 1] == kQuote) {
            row += kQuote;
            pos = quote + 2;
            continue;
        }
        return quote + 1;
    }
}

// The one scan behind decoding and the open-quote test. Rows go to `rows` when it is not null.
// Returns true when the text ends inside a quoted row.
bool scan(std::string_view text, std::vector<std::string>* rows) {
    text = text.substr(0, text.find('\0'));
    auto append = [rows](std::string row) {
        if (rows != nullptr) {
            rows->push_back(std::move(row));
        }
    };

    std::size_t pos = skipBlanks(text, 0);
    while (pos < text.size()) {
        std::string row;
        if (text[pos] == kQuote) {
            pos = readQuoted(text, pos, row);
            if (pos == std::string_view::npos) {
                if (!row.empty()) {
                    row.pop_back();
                }
                append(std::move(row));
                return true;
            }
        } else {
            const std::size_t start = pos;
            while (pos < text.size() && text[pos] != kComma && !isBlank(text[pos])) {
                ++pos;
            }
            row.assign(text.substr(start, pos - start));
        }
        append(std::move(row));

        pos = skipBlanks(text, pos);
        if (pos < text.size() && text[pos] == kComma) {
            if (pos + 1 == text.size()) {
                append({});
            }
            pos = skipBlanks(text, pos + 1);
        }
    }
    return false;
}

} // namespace

std::string encodeCommaText(const std::vector<std::string>& rows) {
    if (rows.size() == 1 && rows.front().empty()) {
        return std::string(2, kQuote);
    }
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            out += kComma;
        }
        if (needsQuotes(rows[i])) {
            appendQuoted(out, rows[i]);
        } else {
            out += rows[i];
        }
    }
    return out;
}

std::vector<std::string> decodeCommaText(std::string_view text) {
    std::vector<std::string> rows;
    scan(text, &rows);
    return rows;
}

bool endsInOpenQuote(std::string_view text) {
    return scan(text, nullptr);
}

} // namespace tablelink
