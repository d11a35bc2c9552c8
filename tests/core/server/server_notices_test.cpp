#include "core/server/server_notices.h"

#include <gtest/gtest.h>

#include <string>

namespace tablelink {
namespace {

using namespace std::chrono_literals;

TEST(ServerNotices, JoinTimeoutTextNamesTheSecondsRoundedUp) {
    EXPECT_EQ(joinTimeoutText(30s), "参加の手続きが30秒以内にありませんでした");
    EXPECT_EQ(joinTimeoutText(1500ms), "参加の手続きが2秒以内にありませんでした");
}

// Every line a participant gets relayed begins with a name and " : "; a notice has no " : " and
// nothing that could break the line, so neither can pass for the other.
TEST(ServerNotices, ANoticeLineNeverReadsAsAParticipantsLine) {
    const std::string texts[] = {std::string(refusalText(Refusal::TableFull)),
                                 std::string(refusalText(Refusal::TooManyFromAddress)),
                                 std::string(serverNotice::ChatTooFast),
                                 std::string(serverNotice::RenameTooFast), joinTimeoutText(30s)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string line = serverNoticeLine(text);
        EXPECT_TRUE(line.starts_with("[tablelink] "));
        EXPECT_TRUE(line.ends_with(text));
        EXPECT_EQ(line.find(" : "), std::string::npos);
        for (const char c : line)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
    }
    EXPECT_TRUE(refusalText(Refusal::None).empty());
}

} // namespace
} // namespace tablelink
