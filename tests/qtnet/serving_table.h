#pragma once
// The table the server's loopback tests play at: a serving station "GM" on a port of its own,
// raw peers that join it as unmodified stations do, and tablelink clients on threads of their own.

#include "net_test_support.h"

#include "core/dice/fixed_dice_source.h"
#include "core/wire/closed_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tablelink::test {

class ServingTable : public ::testing::Test {
protected:
    // The server rolls `dice`, one after the other.
    explicit ServingTable(std::vector<int> dice) : m_dice(std::move(dice)) {
        gm.station().setDiceSource(m_dice);
        gm.station().setOwnUserName("GM");
    }

    // Opens the table; a fixture that sets more of the server does so before.
    void SetUp() override {
        gm.station().openServer(0);
        ASSERT_EQ(gm.state().mode(), StationMode::Server);
        port = gm.serverSocket().localPort();
    }

    // A raw peer connected to the table, without a row yet.
    RawPeer& addPeer() {
        peers.push_back(std::make_unique<RawPeer>(port));
        return *peers.back();
    }
    // `peer` takes a row named `name`; it is there when this returns.
    RawPeer& enter(RawPeer& peer, const std::string& name) {
        const auto rows = gm.state().userList().size() + 1;
        peer.send(encodeClosedMessage("AddUser", name));
        EXPECT_TRUE(waitUntil([&] { return gm.state().userList().size() == rows; }));
        return peer;
    }
    RawPeer& join(const std::string& name) { return enter(addPeer(), name); }

    void say(RawPeer& peer, const std::string& line) {
        peer.send(encodeClosedMessage("Message", line));
    }

    // Waits until the server's log, every tablelink client and every raw peer hold `line`.
    bool everyoneHas(const std::string& line) {
        return waitUntil([&] {
            if (!holds(gm.state().chatLog(), line))
                return false;
            if (!std::all_of(clients.begin(), clients.end(),
                             [&](StationThread* c) { return holds(c->chatLog(), line); }))
                return false;
            return std::all_of(peers.begin(), peers.end(), [&](const auto& p) {
                return holds(chatLinesIn(p->received()), line);
            });
        });
    }

private:
    FixedDiceSource m_dice; // before gm, which rolls it to the end

protected:
    TestStation gm;
    quint16 port = 0;
    std::vector<std::unique_ptr<RawPeer>> peers;
    // The tablelink clients that everyoneHas() waits for; a fixture adds those it owns.
    std::vector<StationThread*> clients;
};

} // namespace tablelink::test
