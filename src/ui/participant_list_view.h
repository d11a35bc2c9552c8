#pragma once
// The participant list: one row per participant, however long the name (cut with "…", the whole
// name as the row's tool tip), the game master marked with ★, this station's own row in bold, and
// the character a participant speaks as after its name: "Alice — 執事".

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

    // `gmRow` and `ownRow` are -1 for none. `characters` holds, row by row, the character each
    // participant speaks as (empty for none), drawn after the name.
    void showRows(const QStringList& names, int gmRow, int ownRow,
                  const QStringList& characters = {});
    QStringList names() const;
    int ownRow() const { return m_ownRow; }
    int gmRow() const { return m_gmRow; }

private:
    int m_gmRow = -1;
    int m_ownRow = -1;
};

} // namespace tablelink
