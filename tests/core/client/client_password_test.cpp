// The client's side of a table with a password: it answers its server's challenge with HMACs of
// the nonce, asks its user when it has no password or the server refused it, and does not come
// back by itself to a server that would refuse it again.
#include "core/base/password_texts.h"
#include "core/wire/closed_message.h"
#include "core/wire/comma_text.h"
#include "core/wire/password_proof.h"
#include "core/wire/tablelink_message.h"
#include "station_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tablelink {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::string>;

const std::string kNonce = "00112233445566778899aabbccddeeff";

// The Tablelink messages among what the client wrote.
std::vector<TablelinkMessage> tablelinkWritten(const std::vector<std::string>& writes) {
    std::vector<TablelinkMessage> found;
    for (const std::string& write : writes) {
        const Rows rows = decodeCommaText(write);
        if (rows.size() == 2 && rows[0] == "Tablelink")
            found.push_back(*decodeTablelinkMessage(rows[1]));
    }
    return found;
}

std::optional<TablelinkMessage> proofWritten(const std::vector<std::string>& writes) {
    for (const TablelinkMessage& message : tablelinkWritten(writes)) {
        if (message.verb == "answer")
            return message;
    }
    return std::nullopt;
}

class PasswordClient : public testing::Test, protected fakes::StationRig {
protected:
    // Connected to a tablelink server with a password, which has sent its cue and answered the
    // hello it brought.
    void arriveAt(TablePasswords passwords, std::vector<std::string> hello = {"1"}) {
        station.setOwnUserName("Alice");
        station.setReconnect(true);
        station.setClientPasswords(std::move(passwords));
        station.openClient("192.0.2.10", 2000);
        client.raiseConnect();
        client.deliver(encodeClosedMessage("Message", kProtectedTableLine));
        client.deliver(encodeTablelinkMessage("hello", hello));
    }
    void challenge(std::vector<std::string> wanted) {
        wanted.insert(wanted.begin(), kNonce);
        client.deliver(encodeTablelinkMessage("challenge", wanted));
    }
    std::string proof(std::string_view password, PasswordKind kind) const {
        return passwordProof(hmac, password, kind, kNonce);
    }
    bool triesAgainBySelf() {
        const int opens = client.opens();
        timer.advance(60s);
        return client.opens() > opens;
    }
};

TEST_F(PasswordClient, AnswersTheChallengeWithProofsNeverThePasswords) {
    arriveAt({"sesame", "master"}, {"1", "gm-password"});
    challenge({"table", "gm"});
    const auto written = proofWritten(client.writes());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->fields, (Rows{proof("sesame", PasswordKind::Table),
                                     proof("master", PasswordKind::GameMaster)}));
    for (const std::string& write : client.writes()) {
        EXPECT_EQ(write.find("sesame"), std::string::npos) << write;
        EXPECT_EQ(write.find("master"), std::string::npos) << write;
    }
    // The cue is the table's door, not a line of its chat.
    const Rows log = state().chatLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(kProtectedTableLine)), 0)
        << log.back();
    client.deliver(encodeTablelinkMessage("gm-accepted", {}));
    EXPECT_EQ(state().chatLog().back(), GmPasswordAcceptedNotice);
}

struct TroubleCase {
    const char* name;
    std::string serverSays; // after the challenge for the table's password
    TablePasswords passwords;
    PasswordRequest asked;
    std::string notice;
};

void PrintTo(const TroubleCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordTrouble_ : public PasswordClient, public testing::WithParamInterface<TroubleCase> {};

TEST_P(PasswordTrouble_, AsksItsUserAndDoesNotComeBackBySelf) {
    const TroubleCase& c = GetParam();
    arriveAt(c.passwords);
    challenge({"table"});
    if (!c.serverSays.empty())
        client.deliver(c.serverSays);
    ASSERT_EQ(alerts.passwordRequests.size(), 1u);
    EXPECT_EQ(alerts.passwordRequests[0], c.asked);
    EXPECT_EQ(state().chatLog().back(), c.notice);
    // Missing, it leaves on its own; refused, the server closes.
    timer.advance(0ms);
    if (state().mode() == StationMode::Client)
        client.raiseDisconnect();
    EXPECT_EQ(state().mode(), StationMode::None);
    EXPECT_FALSE(triesAgainBySelf());
}

INSTANTIATE_TEST_SUITE_P(
    Troubles, PasswordTrouble_,
    testing::Values(TroubleCase{"Missing",
                                "",
                                {},
                                {PasswordKind::Table, PasswordTrouble::Missing, {}},
                                std::string(PasswordMissingNotice)},
                    TroubleCase{"Wrong",
                                encodeTablelinkMessage("answer-refused", {"table"}),
                                {"guess", ""},
                                {PasswordKind::Table, PasswordTrouble::Wrong, {}},
                                std::string(PasswordWrongNotice)},
                    TroubleCase{"TooManyTries",
                                encodeTablelinkMessage("answer-wait", {"table", "42"}),
                                {"guess", ""},
                                {PasswordKind::Table, PasswordTrouble::TooManyTries, 42s},
                                passwordTriesNotice(42s)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordClient, AWrongGameMastersPasswordIsNotTriedAgainUntilTheUserGivesAnother) {
    arriveAt({"", "guess"}, {"1", "gm-password"});
    challenge({"gm"});
    ASSERT_TRUE(proofWritten(client.writes()));
    client.deliver(encodeTablelinkMessage("answer-refused", {"gm"}));
    EXPECT_EQ(
        alerts.passwordRequests,
        (std::vector<PasswordRequest>{{PasswordKind::GameMaster, PasswordTrouble::Wrong, {}}}));
    const std::size_t before = client.writes().size();
    challenge({"gm"});
    EXPECT_EQ(client.writes().size(), before) << "the refused password is not sent again";
    EXPECT_EQ(state().mode(), StationMode::Client) << "a player still";

    station.proveGameMaster("master");
    ASSERT_EQ(client.writes().size(), before + 1);
    EXPECT_EQ(proofWritten({client.writes().back()})->fields,
              (Rows{"", proof("master", PasswordKind::GameMaster)}));
}

TEST_F(PasswordClient, AServerThatTakesNoGameMastersPasswordIsToldAtOnce) {
    arriveAt({"", "master"}, {"1", "history"});
    EXPECT_EQ(
        alerts.passwordRequests,
        (std::vector<PasswordRequest>{{PasswordKind::GameMaster, PasswordTrouble::NotTaken, {}}}));
}

TEST_F(PasswordClient, APageMayComputeTheProofItself) {
    station.setProofsGivenElsewhere(true);
    arriveAt({});
    challenge({"table"});
    EXPECT_EQ(state().mode(), StationMode::Client) << "it waits for the proof";
    EXPECT_FALSE(station.proofMessage(PasswordKind::GameMaster));
    const auto message = station.proofMessage(PasswordKind::Table);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "tablelink-proof,table," + kNonce);
    station.answerChallenge(hmac.hmacSha256("sesame", *message), "");
    EXPECT_TRUE(proofWritten(client.writes()));
}

// A challenge for the game master's password alone, after a wrong one or at a table without a
// password of its own, is told too: the page proves it when its user asks, not only on joining.
TEST_F(PasswordClient, APageIsToldOfAChallengeForTheGameMastersPasswordAlone) {
    station.setProofsGivenElsewhere(true);
    arriveAt({}, {"1", "gm-password"});
    challenge({"gm"});
    EXPECT_EQ(
        alerts.passwordRequests,
        (std::vector<PasswordRequest>{{PasswordKind::GameMaster, PasswordTrouble::Missing, {}}}));
    EXPECT_TRUE(station.proofMessage(PasswordKind::GameMaster));
    EXPECT_EQ(state().chatLog(), std::vector<std::string>{}) << "nothing is wrong: no notice";
}

} // namespace
} // namespace tablelink
