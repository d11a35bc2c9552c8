#include "ui/participant_menu.h"

#include "core/station.h"
#include "qtnet/display_text.h"
#include "ui/participant_list_view.h"

#include <QInputDialog>
#include <QMenu>

namespace tablelink {

ParticipantMenu::ParticipantMenu(ParticipantListView& list, Station& station)
    : QObject(&list), m_list(list), m_station(station) {
    m_list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_list, &QWidget::customContextMenuRequested, this, &ParticipantMenu::open);
}

// Only the game master has it, and never for the server's own row or the game master's own.
void ParticipantMenu::open(const QPoint& at) {
    const QListWidgetItem* item = m_list.itemAt(at);
    const int row = item != nullptr ? m_list.row(item) : -1;
    if (!m_station.state().gmRights() || row < 1 || row == m_list.ownRow())
        return;
    // The name is held at once: the rows may change while the menu and the reason are asked.
    const QString shown = item->data(ParticipantListView::NameRole).toString();
    const std::string name = stationText(shown);
    QMenu menu(&m_list);
    QAction* kick = menu.addAction(tr("Remove from the table…"));
    kick->setObjectName(QStringLiteral("A_Kick"));
    QAction* ban = menu.addAction(tr("Ban from the table…"));
    ban->setObjectName(QStringLiteral("A_Ban"));
    QAction* chosen = menu.exec(m_list.viewport()->mapToGlobal(at));
    if (chosen == nullptr)
        return;
    bool ok = false;
    const QString reason = QInputDialog::getText(
        &m_list, chosen->text(), tr("Reason, shown to %1 (may be empty):").arg(shown),
        QLineEdit::Normal, QString(), &ok);
    if (ok)
        m_station.removeParticipant(name, chosen == ban ? Removal::Ban : Removal::Kick,
                                    stationText(reason));
}

} // namespace tablelink
