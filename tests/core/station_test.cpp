#include "station_rig.h"

#include "core/base/error_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tablelink {
namespace {

using Rows = std::vector<std::string>;

TEST(Station, OpeningTheServerAbandonsAPendingClientAttempt) {
    fakes::StationRig rig;
    rig.station.openClient("127.0.0.1", 2000);
    ASSERT_TRUE(rig.client.pending());

    rig.station.openServer(2001);

    EXPECT_EQ(rig.timeline.calls,
              (Rows{"client.open 127.0.0.1:2000", "client.close", "server.open 2001"}));
    EXPECT_FALSE(rig.client.pending());
    EXPECT_EQ(rig.state().mode(), StationMode::Server);
    EXPECT_TRUE(rig.notices.shown.empty());
}

struct OpenFailureCase {
    const char* name;
    bool server;
    std::string text;
    std::string shown;
};

class StationOpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(StationOpenFailure, IsReportedWithTheFullStopRuleAndLeavesModeNone) {
    const OpenFailureCase& c = GetParam();
    fakes::StationRig rig;
    if (c.server) {
        rig.server.failOpenWith(c.text);
        rig.station.openServer(2000);
    } else {
        rig.client.failOpenWith(c.text);
        rig.station.openClient("", 2000);
    }
    EXPECT_EQ(rig.notices.errors, Rows{c.shown});
    EXPECT_EQ(rig.state().mode(), StationMode::None);
    EXPECT_TRUE(rig.userList().empty());
    EXPECT_TRUE(rig.rowSeats().empty());
    EXPECT_EQ(rig.state().gmIndex(), -1);
    EXPECT_FALSE(rig.state().gmRights());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StationOpenFailure,
    testing::Values(
        OpenFailureCase{"PortTaken", true, socketErrorText("Address already in use", 10048, "bind"),
                        "Windows ソケットエラー： Address already in use (10048) [API 'bind']."},
        OpenFailureCase{"NoSocket", true, std::string(kSocketCreateFailedText),
                        "ソケットが作成できません."},
        OpenFailureCase{"NoAddress", false, std::string(kNoAddressText),
                        "アドレスが指定されていません."},
        OpenFailureCase{"ConnectFailsAtOnce", false,
                        socketErrorText("Network is unreachable", 10051, "connect"),
                        "Windows ソケットエラー： Network is unreachable (10051) [API "
                        "'connect']."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Station, AFailedSendOrReceiveOfTheClientIsReportedAfterItsCleanUp) {
    fakes::StationRig rig;
    rig.station.openClient("127.0.0.1", 2000);
    rig.client.raiseConnect();
    rig.client.deliver(R"(UserList,"GM,User 1")");
    rig.client.raiseDisconnect();

    rig.station.clientFailed({"recv", 10054, "Connection reset by peer"});

    EXPECT_EQ(rig.notices.errors,
              Rows{"Windows ソケットエラー： Connection reset by peer (10054) [API 'recv']."});
    EXPECT_EQ(rig.state().mode(), StationMode::None);
    EXPECT_TRUE(rig.userList().empty());
}

TEST(Station, GameMasterScreenRequestOutlivesTheRights) {
    fakes::StationRig rig;
    rig.station.openServer(2000);
    rig.station.toggleGameMasterScreen();
    rig.station.leave();
    EXPECT_TRUE(rig.state().gmScreenRequested());
    EXPECT_FALSE(rig.state().gmRights());
    rig.station.gmScreenClosed();
    EXPECT_FALSE(rig.state().gmScreenRequested());
}

} // namespace
} // namespace tablelink
