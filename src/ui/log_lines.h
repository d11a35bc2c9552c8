#pragma once
// The lines the chat log view holds, oldest first, each by its number since the log began (which
// dropping older lines does not change), and the layouts of those drawn at the view's width.
// Appending and dropping cost the same however many lines there are; a line is laid out only
// when it is first needed.

#include <QFont>

#include <deque>
#include <map>
#include <memory>

#include "core/log/speaker_colour.h"
#include "ui/shown_line.h"

class QTextLayout;

namespace tablelink {

class LogLines {
public:
    LogLines();
    ~LogLines();

    void append(ShownLine line) { m_lines.push_back(std::move(line)); }
    void dropOldest(qsizetype count);
    void clear();

    bool empty() const { return m_lines.empty(); }
    int size() const { return static_cast<int>(m_lines.size()); }
    qint64 first() const { return m_first; }
    // The number after the newest line's.
    qint64 end() const { return m_first + static_cast<qint64>(m_lines.size()); }
    const ShownLine& at(qint64 number) const {
        return m_lines[static_cast<std::size_t>(number - m_first)];
    }
    int lengthOf(qint64 number) const { return static_cast<int>(at(number).text.size()); }
    const std::deque<ShownLine>& all() const { return m_lines; }

    // Line `number` wrapped at `width` in `font`, its colours for `background`; kept until the
    // width changes or forgetLayouts.
    QTextLayout& layoutOf(qint64 number, int width, const QFont& font, Background background) const;
    // Its height in whole pixels, at least 1.
    int heightOf(qint64 number, int width, const QFont& font, Background background) const;
    void forgetLayouts() const;
    // Keeps the layouts near line `top` and the newest ones, once there are many.
    void keepLayoutsNear(qint64 top) const;

private:
    std::deque<ShownLine> m_lines;
    qint64 m_first = 0;
    mutable std::map<qint64, std::unique_ptr<QTextLayout>> m_layouts;
    mutable int m_width = -1;
};

} // namespace tablelink
