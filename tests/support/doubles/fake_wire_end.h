#pragma once
// The code page a fake socket speaks, and the test of what that code page can carry that the Qt
// layer would make; UTF-8 and everything carried until a test says otherwise.

#include "core/wire/sockets.h"

#include <functional>
#include <string_view>
#include <utility>

namespace tablelink::fakes {

template <typename Socket> class FakeWireEnd : public Socket {
public:
    using Carries = std::function<bool(std::string_view text, WireCharset charset)>;

    void setWire(WireCharset charset, Carries carries = {}) {
        m_charset = charset;
        m_carries = std::move(carries);
    }
    WireCharset wireCharset() const override { return m_charset; }
    bool carries(std::string_view text) const override {
        return !m_carries || m_carries(text, m_charset);
    }

private:
    WireCharset m_charset = WireCharset::Utf8;
    Carries m_carries;
};

} // namespace tablelink::fakes
