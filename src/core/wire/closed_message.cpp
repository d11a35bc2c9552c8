#include "core/wire/closed_message.h"

#include "core/wire/comma_text.h"

namespace tablelink {

std::string encodeClosedMessage(std::string_view command, std::string_view argument) {
    std::string out = encodeCommaText({std::string(command)});
    out.reserve(out.size() + argument.size() + 4);
    out += ",\"";
    for (const char c : argument) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += "\"\n";
    return out;
}

} // namespace tablelink
