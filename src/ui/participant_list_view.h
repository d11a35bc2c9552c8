#pragma once
// The participant list: one row per participant, however long the name (cut with "…", the whole
// name as the row's tool tip), the game master marked with ★ and this station's own row in bold.

#include <QListWidget>
#include <QStringList>

namespace tablelink {

class ParticipantListView : public QListWidget {
    Q_OBJECT
public:
    // The role under which each row keeps the name as the station holds it.
    static constexpr int NameRole = Qt::UserRole;
    static constexpr QChar GameMasterMark = QChar(0x2605);

    explicit ParticipantListView(QWidget* parent = nullptr);

    // `gmRow` and `ownRow` are -1 for none.
    void showRows(const QStringList& names, int gmRow, int ownRow);
    QStringList names() const;
    int ownRow() const { return m_ownRow; }
    int gmRow() const { return m_gmRow; }

private:
    int m_gmRow = -1;
    int m_ownRow = -1;
};

} // namespace tablelink
