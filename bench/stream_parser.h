#pragma once
// Finds the messages a benchmark client cares about in the bytes a relay sends it. The station's
// protocol has no framing: a chat line arrives as `Message,"..."` and the participant list as
// `UserList,"..."`, each a quoted row (doubled quotes inside) somewhere in the stream; plain rows
// such as the number of "GMUser" run into the next command and are skipped. A line relay such as
// ncat sends newline-terminated lines instead.

#include <cstddef>
#include <string>
#include <string_view>

namespace tablelink::bench {

enum class Protocol { Station, Lines };

class StreamParser {
public:
    struct Sink {
        virtual ~Sink() = default;
        virtual void chatLine(std::string_view line) = 0;
        virtual void userList(std::string_view commaText) { (void)commaText; }
    };

    explicit StreamParser(Protocol protocol) : m_protocol(protocol) {}
    void feed(const char* data, std::size_t size, Sink& sink);
    std::size_t heldBytes() const { return m_buf.size(); }

private:
    void feedStation(Sink& sink);
    void feedLines(Sink& sink);

    Protocol m_protocol;
    std::string m_buf;
    std::string m_unquoted;
};

} // namespace tablelink::bench
