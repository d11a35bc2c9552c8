/*
 * Keeps the rows and runs the change handler after the rows have their new content, so the handler
 * can read the finished list. Bad indexes throw before anything is altered, and then no change is
 * told.
 */
#include "core/state/user_list.h"

#include "core/base/station_error.h"
#include "core/wire/comma_text.h"

namespace tablelink {

const std::string& UserList::at(int index) const {
    checkIndex(index);
    return m_rows[static_cast<std::size_t>(index)];
}

void UserList::append(std::string text) {
    m_rows.push_back(std::move(text));
    changed();
}

void UserList::remove(int index) {
    checkIndex(index);
    m_rows.erase(m_rows.begin() + index);
    changed();
}

void UserList::replace(int index, std::string text) {
    checkIndex(index);
    m_rows[static_cast<std::size_t>(index)] = std::move(text);
    changed();
}

void UserList::clear() {
    if (m_rows.empty())
        return;
    m_rows.clear();
    changed();
}

void UserList::setCommaText(std::string_view text) {
    m_rows = decodeCommaText(text);
    changed();
}

std::string UserList::commaText() const {
    return encodeCommaText(m_rows);
}

void UserList::changed() {
    if (m_onChange)
        m_onChange();
}

void UserList::checkIndex(int index) const {
    // The callers check before casting to std::size_t, where -1 would turn into a huge index. An
    // index equal to size() is refused too.
    if (index < 0 || index >= size())
        throw IndexError(index);
}

} // namespace tablelink
