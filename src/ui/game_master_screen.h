#pragma once
// The game master screen: the secret results this station has received, newest first, each with a
// button that reveals it to the table. The main window's update pass shows and hides it; the
// user's closing it withdraws the request for it.

#include <QWidget>

#include <map>

#include "core/dice/secret_results.h"
#include "core/state/station_state.h"

class QCloseEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace tablelink {

class Station;

class GameMasterScreen : public QWidget, public StationObserver {
    Q_OBJECT
public:
    explicit GameMasterScreen(Station& station, QWidget* parent = nullptr);
    ~GameMasterScreen() override;

    const SecretResults& results() const { return m_results; }

    void modeChanged(StationMode mode) override;
    void chatLineAppended(const LogLine& line) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showEntry(const SecretResultEntry& entry);
    void forgetOlderThan(int number);
    void reveal(int number);

    Station& m_station;
    SecretResults m_results;
    QTreeWidget* m_list = nullptr;
    std::map<int, QTreeWidgetItem*> m_items; // by number
};

} // namespace tablelink
