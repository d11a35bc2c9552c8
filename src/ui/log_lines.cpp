/*
 * Stores log lines in a deque under running numbers and caches a wrapped layout for each line
 * asked for. A line's index is its number less m_first, so dropping old lines leaves the other
 * numbers valid. The cache notices only a change of width; after a change of font or background,
 * forgetLayouts must be called before the next request.
 */
#include "ui/log_lines.h"

#include <QTextLayout>

#include <cmath>

namespace tablelink {

namespace {

// Laid-out lines kept beyond those in sight, so that scrolling back and forth lays out nothing.
constexpr qint64 KeptLayouts = 512;

} // namespace

// Defined here, where QTextLayout is a complete type, as the map of unique_ptr needs in order to
// delete the layouts.
LogLines::LogLines() = default;
LogLines::~LogLines() = default;

void LogLines::dropOldest(qsizetype count) {
    const qsizetype dropped = std::min<qsizetype>(count, size());
    if (dropped <= 0)
        return;
    m_lines.erase(m_lines.begin(), m_lines.begin() + dropped);
    m_first += dropped;
    // Needs the new m_first: dropping 3 lines from 10 on makes it 13, and layouts 10 to 12 go.
    m_layouts.erase(m_layouts.begin(), m_layouts.lower_bound(m_first));
}

void LogLines::clear() {
    m_lines.clear();
    m_first = 0;
    forgetLayouts();
}

QTextLayout& LogLines::layoutOf(qint64 number, int width, const QFont& font,
                                Background background) const {
    if (width != m_width) {
        m_layouts.clear();
        m_width = width;
    }
    std::unique_ptr<QTextLayout>& layout = m_layouts[number];
    if (layout)
        return *layout;
    const ShownLine& line = at(number);
    layout = std::make_unique<QTextLayout>(line.text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight); // the time and the name stay on the left
    layout->setTextOption(option);
    layout->setFormats(lineFormats(line, background, font));
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        // The width must be set before the height is read, since it decides what text the row
        // holds.
        row.setLineWidth(width);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    return *layout;
}

int LogLines::heightOf(qint64 number, int width, const QFont& font, Background background) const {
    const QRectF bounds = layoutOf(number, width, font, background).boundingRect();
    return std::max(1, static_cast<int>(std::ceil(bounds.height())));
}

void LogLines::forgetLayouts() const {
    m_layouts.clear();
    m_width = -1;
}

void LogLines::keepLayoutsNear(qint64 top) const {
    if (static_cast<qint64>(m_layouts.size()) <= KeptLayouts)
        return;
    std::erase_if(m_layouts, [&](const auto& entry) {
        return std::abs(entry.first - top) >= KeptLayouts / 4 &&
               end() - entry.first >= KeptLayouts / 4;
    });
}

} // namespace tablelink
