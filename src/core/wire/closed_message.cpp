#include "core/wire/closed_message.h"

#include "core/wire/comma_text.h"

#include <algorithm>

namespace tablelink {

namespace {

// A row that the comma text writes as it stands.
bool isPlainRow(std::string_view row) {
    return !row.empty() && std::none_of(row.begin(), row.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x01 && byte <= 0x20) || c == '"' || c == ',';
    });
}

} // namespace

void appendClosedMessage(std::string& out, std::string_view command, std::string_view argument) {
    if (isPlainRow(command))
        out.append(command);
    else
        out += encodeCommaText({std::string(command)});
    out += ",\"";
    // The argument goes in runs between its quotes, each quote doubled.
    for (std::size_t quote; (quote = argument.find('"')) != std::string_view::npos;) {
        out.append(argument.substr(0, quote + 1));
        out += '"';
        argument.remove_prefix(quote + 1);
    }
    out.append(argument);
    out += "\"\n";
}

std::string encodeClosedMessage(std::string_view command, std::string_view argument) {
    std::string out;
    out.reserve(command.size() + argument.size() + 8);
    appendClosedMessage(out, command, argument);
    return out;
}

} // namespace tablelink
