#pragma once
// The participant list's context menu for the game master: remove the participant under the
// pointer from the table (kick) or shut out its address for the rest of the table (ban), with a
// reason that the removed one reads. The server checks the request.

#include <QObject>
#include <QPoint>

namespace tablelink {

class ParticipantListView;
class Station;

class ParticipantMenu : public QObject {
    Q_OBJECT
public:
    ParticipantMenu(ParticipantListView& list, Station& station);

private:
    void open(const QPoint& at);

    ParticipantListView& m_list;
    Station& m_station;
};

} // namespace tablelink
