#pragma once
// The "ゲームシステム" menu: the game system the table served from here plays, changed by the game
// master during play. It only tells what the user chose; the main window hands it to the station.

#include <QMenu>

#include "core/dice/game_system.h"

#include <vector>

class QAction;
class QActionGroup;

namespace tablelink {

class GameSystemMenu : public QMenu {
    Q_OBJECT
public:
    explicit GameSystemMenu(QWidget* parent = nullptr);

    // Marks the system the table plays (none: the first entry) without telling it again.
    void showSystem(const GameSystem* system);
    // Only the serving station chooses.
    void setChoosable(bool choosable);

signals:
    void systemChosen(const GameSystem* system);

private:
    QActionGroup* m_group = nullptr;
    std::vector<std::pair<QAction*, const GameSystem*>> m_entries;
};

} // namespace tablelink
