#include "stream_parser.h"

#include <cstring>

namespace tablelink::bench {

void StreamParser::feed(const char* data, std::size_t size, Sink& sink) {
    m_buf.append(data, size);
    if (m_protocol == Protocol::Station)
        feedStation(sink);
    else
        feedLines(sink);
}

void StreamParser::feedLines(Sink& sink) {
    std::size_t pos = 0;
    for (;;) {
        const void* nl = std::memchr(m_buf.data() + pos, '\n', m_buf.size() - pos);
        if (nl == nullptr)
            break;
        const std::size_t end = static_cast<const char*>(nl) - m_buf.data();
        sink.chatLine(std::string_view(m_buf).substr(pos, end - pos));
        pos = end + 1;
    }
    m_buf.erase(0, pos);
}

static bool endsWithCommand(std::string_view text, std::size_t at, std::string_view command) {
    return at >= command.size() && text.substr(at - command.size(), command.size()) == command;
}

void StreamParser::feedStation(Sink& sink) {
    const std::string_view text(m_buf);
    std::size_t pos = 0;  // everything before is consumed
    std::size_t scan = 0; // where the search for the next `,"` resumes
    for (;;) {
        const std::size_t open = text.find(",\"", scan);
        if (open == std::string_view::npos) {
            // Keep a tail that may still become `UserList,"`.
            const std::size_t keep = 9;
            pos = text.size() > pos + keep ? text.size() - keep : pos;
            break;
        }
        // The quoted row ends at a quote that is not doubled. Rows sent by the benchmarks hold no
        // quotes, so a quote at the very end of what has arrived is taken as the closing one.
        std::size_t i = open + 2;
        std::size_t close = std::string_view::npos;
        bool doubled = false;
        for (;;) {
            const std::size_t q = text.find('"', i);
            if (q == std::string_view::npos)
                break;
            if (q + 1 < text.size() && text[q + 1] == '"') {
                doubled = true;
                i = q + 2;
                continue;
            }
            close = q;
            break;
        }
        if (close == std::string_view::npos) {
            pos = open >= 8 ? open - 8 : 0; // keep the command for the next read
            pos = pos < scan ? scan : pos;
            break;
        }
        std::string_view row = text.substr(open + 2, close - open - 2);
        if (doubled) {
            m_unquoted.clear();
            for (std::size_t k = 0; k < row.size(); ++k) {
                m_unquoted.push_back(row[k]);
                if (row[k] == '"')
                    ++k;
            }
            row = m_unquoted;
        }
        if (endsWithCommand(text, open, "Message"))
            sink.chatLine(row);
        else if (endsWithCommand(text, open, "UserList"))
            sink.userList(row);
        pos = scan = close + 1;
    }
    m_buf.erase(0, pos);
}

} // namespace tablelink::bench
