/*
 * Adds up the unsent bytes of a server's connections and, past the limit, cuts off those longest
 * without progress.
 */
#include "qtnet/output_budget.h"

#include "qtnet/qt_connection.h"

#include <algorithm>

namespace tablelink {

void OutputBudget::add(QtConnection* connection) {
    m_connections.push_back(connection);
}

void OutputBudget::remove(QtConnection* connection, std::size_t unsent) {
    // Clamped, since the unsigned total would otherwise wrap below zero.
    m_unsent -= std::min(unsent, m_unsent);
    std::erase(m_connections, connection);
}

void OutputBudget::enforce() {
    if (m_totalBytes == 0 || m_unsent <= m_totalBytes || m_enforcing)
        return;
    // Should cutting off a connection lead back here, the flag turns the inner call away.
    m_enforcing = true;
    // A list of its own, so that remove() may erase from m_connections during the loop.
    std::vector<QtConnection*> backlogged;
    std::copy_if(m_connections.begin(), m_connections.end(), std::back_inserter(backlogged),
                 [](const QtConnection* c) { return c->reportedUnsent() > 0; });
    std::sort(backlogged.begin(), backlogged.end(),
              [](const QtConnection* a, const QtConnection* b) {
                  if (a->lastProgress() != b->lastProgress())
                      return a->lastProgress() < b->lastProgress();
                  return a->reportedUnsent() > b->reportedUnsent();
              });
    // A cut-off connection leaves the budget, and its bytes with it.
    for (QtConnection* connection : backlogged) {
        if (m_unsent <= m_totalBytes)
            break;
        connection->cutOffForBudget();
    }
    m_enforcing = false;
}

} // namespace tablelink
