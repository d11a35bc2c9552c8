/*
 * Rebuilds the whole list from parallel arrays on each showRows() call. Beside the drawn text,
 * each item keeps the plain name under NameRole, so names() and the context menu read names
 * without the star or the character.
 */
#include "ui/participant_list_view.h"

namespace tablelink {

ParticipantListView::ParticipantListView(QWidget* parent) : QListWidget(parent) {
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
}

void ParticipantListView::showRows(const QStringList& names, int gmRow, int ownRow,
                                   const QStringList& characters) {
    m_gmRow = gmRow;
    m_ownRow = ownRow;
    // clear() deletes the old items, so a QListWidgetItem pointer kept from before this call
    // dangles after it.
    clear();
    for (int row = 0; row < names.size(); ++row) {
        const QString& name = names[row];
        // A character list shorter than the names, such as the default empty one, leaves the
        // remaining rows with the name alone.
        const QString character = row < characters.size() ? characters[row] : QString();
        const QString shown =
            character.isEmpty() ? name : name + QStringLiteral(" \u2014 ") + character;
        auto* item =
            new QListWidgetItem(row == gmRow ? GameMasterMark + QLatin1Char(' ') + shown : shown);
        item->setData(NameRole, name);
        item->setToolTip(shown);
        if (row == ownRow) {
            QFont bold = font();
            bold.setBold(true);
            item->setFont(bold);
        }
        addItem(item);
    }
}

QStringList ParticipantListView::names() const {
    QStringList rows;
    for (int row = 0; row < count(); ++row)
        rows << item(row)->data(NameRole).toString();
    return rows;
}

} // namespace tablelink
