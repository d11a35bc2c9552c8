#pragma once
// The participant list: ordered byte strings with one change notification per change.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tablelink {

class UserList {
public:
    using ChangeHandler = std::function<void()>;

    // Runs after every completed change: append, delete, replace, clear of a non-empty list and
    // whole replacement from comma text (also when both old and new lists are empty).
    void setOnChange(ChangeHandler handler) { m_onChange = std::move(handler); }

    const std::vector<std::string>& rows() const { return m_rows; }
    int size() const { return static_cast<int>(m_rows.size()); }
    bool empty() const { return m_rows.empty(); }
    const std::string& at(int index) const; // throws IndexError

    void append(std::string text);
    void remove(int index);                    // throws IndexError
    void replace(int index, std::string text); // throws IndexError
    void clear();
    void setCommaText(std::string_view text);
    std::string commaText() const;

private:
    void changed();
    void checkIndex(int index) const;

    std::vector<std::string> m_rows;
    ChangeHandler m_onChange;
};

} // namespace tablelink
