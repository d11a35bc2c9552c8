#pragma once
// The game master screen: an empty window that the game master may keep open. The main window's
// update pass shows and hides it; the user's closing it withdraws the request for it.

#include <QWidget>

class QCloseEvent;

namespace tablelink {

class Station;

class TMasterScreen : public QWidget {
    Q_OBJECT
public:
    explicit TMasterScreen(Station& station, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();

    Station& m_station;
};

} // namespace tablelink
