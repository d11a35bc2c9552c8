#pragma once
// A socket event's handler may run a nested event loop (a modal report) in which the socket
// layer closes connections: nothing the running handlers can still reach is deleted before the
// outermost event is over.

#include <QObject>

#include <vector>

namespace tablelink {

class DeferredDeletion {
public:
    // Runs `event` as one raised event; what is retired meanwhile goes once the last one ends.
    template <typename F> void during(F&& event) {
        ++m_depth;
        struct Leave {
            DeferredDeletion& owner;
            ~Leave() { owner.leave(); }
        } leave{*this};
        event();
    }

    void retire(QObject* object);

private:
    void leave();

    int m_depth = 0;
    std::vector<QObject*> m_retired;
};

} // namespace tablelink
