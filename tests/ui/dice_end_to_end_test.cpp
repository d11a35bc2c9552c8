// Three stations over loopback roll, roll in secret and reveal: a windowed server, a windowed
// client that becomes the game master and reveals from its screen, and a headless client.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "core/dice/fixed_dice_source.h"
#include "station_rig.h"
#include "ui/windowed_station.h"

namespace tablelink {
namespace {

template <typename F> bool eventually(F condition) {
    return QTest::qWaitFor(condition, 30000);
}

// The last lines of the station's chat log, without the times its view puts before them.
QString log(WindowedStation& s) {
    QStringList lines;
    for (const std::string& line : s.station().state().chatLog())
        lines.append(QString::fromStdString(line));
    return lines.join(u'\n');
}

void type(WindowedStation& s, const QString& text) {
    auto* entry = s.mainWindow().centralWidget()->findChild<QLineEdit*>("Edit1");
    entry->setText(text);
    QTest::keyClick(entry, Qt::Key_Return);
}

// `tablelink join --json`, its chat events collected.
class HeadlessJoin {
public:
    HeadlessJoin(quint16 port, const QString& name) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", m_data.path());
        m_process.setProcessEnvironment(environment);
        m_process.start(
            QStringLiteral(TABLELINK_BINARY),
            {"join", "127.0.0.1", "--port", QString::number(port), "--name", name, "--json"});
        m_process.waitForStarted(30000);
    }
    ~HeadlessJoin() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    void write(const QByteArray& line) { m_process.write(line + '\n'); }
    // The chat event of `line`, if it came.
    std::optional<QJsonObject> chat(const QString& line) {
        m_buffer += m_process.readAllStandardOutput();
        for (const QByteArray& raw : m_buffer.split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(raw).object();
            if (event.value("event") == "chat" && event.value("line") == line)
                return event;
        }
        return std::nullopt;
    }
    bool has(const QString& line) { return chat(line).has_value(); }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QByteArray m_buffer;
};

TEST(DiceEndToEnd, ThreeStationsRollRollInSecretAndRevealFromTheGameMasterScreen) {
    uitest::CountingBeep beep;
    FixedDiceSource dice({5, 3, 6, 2, 4, 4});
    auto host = std::make_unique<WindowedStation>(beep);
    auto guest = std::make_unique<WindowedStation>(beep);
    host->station().setDiceSource(dice);
    host->station().setOwnUserName("GM");
    guest->station().setOwnUserName("Bob");
    host->mainWindow().show();
    guest->mainWindow().show();
    host->station().openServer(0);
    ASSERT_EQ(host->station().state().mode(), StationMode::Server);
    const quint16 port = host->serverSocket().localPort();
    guest->station().openClient("127.0.0.1", port);
    ASSERT_TRUE(eventually([&] { return host->station().state().userList().size() == 2; }));
    HeadlessJoin carol(port, "Carol");
    ASSERT_TRUE(eventually([&] { return host->station().state().userList().size() == 3; }));
    ASSERT_TRUE(eventually([&] { return guest->station().state().userList().size() == 3; }));

    // A roll from the windowed client reaches all three.
    type(*guest, "2D6>=7");
    const QString roll = QString::fromUtf8("DiceBot : Bob (2D6>=7) ＞ 8[5,3] ＞ 8 ＞ 成功");
    ASSERT_TRUE(eventually([&] { return carol.has(roll); }));
    EXPECT_EQ(carol.chat(roll)->value("dice"), QJsonValue(true));
    EXPECT_TRUE(log(*host).endsWith("Bob : 2D6>=7\n" + roll));
    EXPECT_TRUE(eventually([&] { return log(*guest).endsWith("Bob : 2D6>=7\n" + roll); }));

    // Bob becomes the game master and opens his screen.
    // Bob's station tells the change at the end of the read that brought the index, after any
    // line of the same read: Carol rolls only once it is told, or a loaded server could send Bob
    // the index and her lines together and the notice would come after them.
    host->station().pickGameMaster(1);
    const QString bobLeads = QString::fromUtf8("Bob がゲームマスターになりました");
    ASSERT_TRUE(eventually([&] { return log(*guest).endsWith(bobLeads); }))
        << log(*guest).toStdString();
    ASSERT_TRUE(guest->station().state().gmRights());
    guest->station().toggleGameMasterScreen();
    guest->mainWindow().runUpdatePass();
    ASSERT_TRUE(guest->masterScreen().isVisible());

    // Carol, headless, rolls in secret: Bob sees the result, the server's user the notice.
    carol.write("S2D6 behind the screen");
    const QString full =
        QString::fromUtf8("DiceBot : Carol (2D6) ＞ 8[6,2] ＞ 8 [シークレット #1]");
    const QString notice = QString::fromUtf8("DiceBot : Carol (シークレットダイス #1)");
    ASSERT_TRUE(eventually([&] { return carol.has(full); }));
    ASSERT_TRUE(eventually([&] { return log(*guest).endsWith(full); }))
        << log(*guest).toStdString();
    EXPECT_TRUE(log(*host).endsWith(notice));
    EXPECT_FALSE(log(*host).contains("8[6,2]"));
    EXPECT_FALSE(log(*host).contains("behind the screen")) << "the typed line is as secret";
    auto* list = guest->masterScreen().findChild<QTreeWidget*>("SecretResults");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Carol");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "2D6");
    EXPECT_EQ(list->topLevelItem(0)->text(3), QString::fromUtf8("8[6,2] ＞ 8"));
    EXPECT_EQ(list->topLevelItem(0)->text(4), "behind the screen");

    // The server's user is no longer the game master: its OPEN#1 only earns it a notice.
    type(*host, "OPEN#1");
    ASSERT_TRUE(eventually([&] { return log(*host).endsWith(QString::fromUtf8("だけです")); }));

    // Bob reveals from his screen: everyone sees the result.
    auto* reveal = guest->masterScreen().findChild<QPushButton*>("Reveal1");
    ASSERT_NE(reveal, nullptr);
    reveal->click();
    const QString revealed = QString::fromUtf8("DiceBot : Carol (2D6) ＞ 8[6,2] ＞ 8 [公開 #1]");
    ASSERT_TRUE(eventually([&] { return carol.has(revealed); }));
    ASSERT_TRUE(eventually([&] {
        return log(*host).endsWith("Bob : OPEN#1\nCarol : S2D6 behind the screen\n" + revealed);
    }));
    ASSERT_TRUE(eventually([&] { return log(*guest).endsWith(revealed); }));
    EXPECT_FALSE(reveal->isEnabled());

    if (qEnvironmentVariableIsSet("TABLELINK_SHOTS")) {
        const QString folder = qEnvironmentVariable("TABLELINK_SHOTS");
        host->mainWindow().grab().save(folder + "/host.png");
        guest->mainWindow().grab().save(folder + "/guest.png");
        guest->masterScreen().grab().save(folder + "/guest-screen.png");
    }
    guest.reset();
    host.reset();
}

} // namespace
} // namespace tablelink
