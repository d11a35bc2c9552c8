#pragma once
// The game master screen: an empty window that the game master may keep open. The main window's
// update pass shows and hides it; the user's closing it withdraws the request for it.

#include <QWidget>

class QCloseEvent;

namespace tablelink {

class Station;

class GameMasterScreen : public QWidget {
    Q_OBJECT
public:
    explicit GameMasterScreen(Station& station, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Station& m_station;
};

} // namespace tablelink
