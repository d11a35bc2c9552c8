#pragma once
// What all of a server's connections may hold unsent together. Each connection's own limit still
// lets a few hundred stopped readers hold gigabytes between them; past this total the readers
// that stopped longest ago are cut off, the largest backlog first among equals. What the server
// holds for a connection behind a pause counts as its unsent bytes.

#include <cstddef>
#include <vector>

namespace tablelink {

class QtConnection;

class OutputBudget {
public:
    // Zero: no bound.
    explicit OutputBudget(std::size_t totalBytes) : m_totalBytes(totalBytes) {}

    void setTotalBytes(std::size_t totalBytes) { m_totalBytes = totalBytes; }
    std::size_t unsentBytes() const { return m_unsent; }

    void add(QtConnection* connection);
    // `unsent` is what the connection last reported.
    void remove(QtConnection* connection, std::size_t unsent);
    void changed(std::size_t before, std::size_t after) { m_unsent += after - before; }
    // Cuts off connections until the total is within the budget, never one with nothing unsent.
    void enforce();

private:
    std::size_t m_totalBytes;
    std::size_t m_unsent = 0;
    std::vector<QtConnection*> m_connections;
    bool m_enforcing = false;
};

} // namespace tablelink
