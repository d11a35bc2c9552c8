#include "ui/chat_log_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/character/mention.h"
#include "ui/find_bar.h"

namespace tablelink {

namespace {

// Between the text and the frame, as a text document keeps it.
constexpr int Margin = 4;
// Laid-out lines kept beyond those in sight, so that scrolling back and forth lays out nothing.
constexpr std::size_t KeptLayouts = 512;

QColor callColour(Background bg) {
    return bg == Background::Dark ? QColor(0x4a, 0x40, 0x10) : QColor(0xff, 0xf3, 0xb0);
}

QTextLayout::FormatRange markRange(int start, int length, const QBrush& back, const QBrush& text) {
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setBackground(back);
    range.format.setForeground(text);
    return range;
}

} // namespace

ChatLogView::ChatLogView(QWidget* parent)
    : QAbstractScrollArea(parent), m_findBar(new FindBar(this)), m_newLines(new QToolButton(this)) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);

    m_findBar->hide();
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("FindInLog"));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this, &ChatLogView::openFindBar);
    connect(m_findBar, &FindBar::textChanged, this, &ChatLogView::findMatches);
    connect(m_findBar, &FindBar::step, this, &ChatLogView::stepMatch);
    connect(m_findBar, &FindBar::closeRequested, this, &ChatLogView::closeFindBar);

    // A child of the frame, not of the viewport, which is drawn over.
    m_newLines->setObjectName(QStringLiteral("NewLines"));
    m_newLines->setFocusPolicy(Qt::NoFocus);
    m_newLines->setCursor(Qt::PointingHandCursor);
    m_newLines->hide();
    connect(m_newLines, &QToolButton::clicked, this, &ChatLogView::scrollToNewest);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatLogView::scrollBarMoved);
    verticalScrollBar()->installEventFilter(this); // the find bar keeps clear of it
}

ChatLogView::~ChatLogView() = default;

Background ChatLogView::background() const {
    const QColor base = palette().color(QPalette::Base);
    return backgroundOf(Rgb{static_cast<std::uint8_t>(base.red()),
                            static_cast<std::uint8_t>(base.green()),
                            static_cast<std::uint8_t>(base.blue())});
}

void ChatLogView::appendLine(const LogLine& line) {
    if (m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &ChatLogView::flushLines, Qt::QueuedConnection);
    m_pending.append(line);
}

void ChatLogView::keepNewestLines(std::size_t count) {
    const qsizetype held = lineCount() + m_pending.size() - m_dropDue;
    if (held <= static_cast<qsizetype>(count))
        return;
    if (m_pending.isEmpty() && m_dropDue == 0)
        QMetaObject::invokeMethod(this, &ChatLogView::flushLines, Qt::QueuedConnection);
    m_dropDue += held - static_cast<qsizetype>(count);
}

void ChatLogView::flushLines() {
    // The shown lines are older than the waiting ones; a waiting line already dropped is never
    // shown.
    const qsizetype fromShown = std::min<qsizetype>(m_dropDue, lineCount());
    m_pending.remove(0, std::min(m_dropDue - fromShown, m_pending.size()));
    m_dropDue = 0;
    dropOldestLines(fromShown);
    if (m_pending.isEmpty())
        return;
    const qint64 appendedFrom = endNumber();
    for (const LogLine& line : std::as_const(m_pending)) {
        m_lines.push_back(shownLine(line, m_times, m_rows));
        m_lines.back().callsOnUser = callsOnUser(line);
    }
    m_pending.clear();
    // New matches are marked where they are; the view stays where the user has it.
    if (m_findBar->isVisible() && !m_matches.text().isEmpty()) {
        m_matches.collect(m_lines, m_first, appendedFrom);
        matchesChanged();
    }
    placeTop(m_top, false);
}

void ChatLogView::dropOldestLines(qsizetype count) {
    if (count <= 0)
        return;
    const qsizetype dropped = std::min<qsizetype>(count, lineCount());
    m_lines.erase(m_lines.begin(), m_lines.begin() + dropped);
    m_first += dropped;
    m_layouts.erase(m_layouts.begin(), m_layouts.lower_bound(m_first));
    const LogPosition start{m_first, 0};
    m_anchor = std::max(m_anchor, start);
    m_cursor = std::max(m_cursor, start);
    if (m_top.line < m_first)
        m_top = {m_first, 0};
    if (m_matches.dropBefore(m_first))
        matchesChanged();
    if (m_lines.empty())
        m_following = true;
    placeTop(m_top, false);
}

void ChatLogView::clearLines() {
    m_pending.clear();
    m_dropDue = 0;
    m_lines.clear();
    m_first = 0;
    m_layouts.clear();
    m_top = {};
    m_anchor = m_cursor = {};
    m_following = true;
    m_matches.find(m_matches.text(), m_lines, m_first, m_first);
    m_findBar->showCount(m_matches.currentIndex(), markedMatches());
    placeTop(m_top, false);
}

QString ChatLogView::lineText(int index) const {
    return m_lines.at(static_cast<std::size_t>(index)).text;
}

QString ChatLogView::toPlainText() const {
    QStringList texts;
    texts.reserve(lineCount());
    for (const ShownLine& line : m_lines)
        texts.append(line.text);
    return texts.join(QLatin1Char('\n'));
}

QList<QTextLayout::FormatRange> ChatLogView::lineFormats(int index) const {
    return layoutOf(m_first + index).formats();
}

bool ChatLogView::isMarked(int index) const {
    return m_lines.at(static_cast<std::size_t>(index)).callsOnUser;
}

int ChatLogView::lineAt(QPoint point) const {
    return static_cast<int>(positionAt(point).line - m_first);
}

void ChatLogView::setOwnNames(std::string row, std::vector<std::string> characters) {
    m_ownRow = std::move(row);
    m_ownCharacters = std::move(characters);
}

bool ChatLogView::callsOnUser(const LogLine& line) const {
    return line.kind != LogLineKind::Notice && callsOn(line.text, m_ownRow, m_ownCharacters);
}

const ShownLine& ChatLogView::lineNumbered(qint64 number) const {
    return m_lines[static_cast<std::size_t>(number - m_first)];
}

int ChatLogView::textWidth() const {
    return std::max(1, viewport()->width() - 2 * Margin);
}

QTextLayout& ChatLogView::layoutOf(qint64 number) const {
    if (m_layoutWidth != textWidth()) {
        m_layouts.clear();
        m_layoutWidth = textWidth();
    }
    std::unique_ptr<QTextLayout>& layout = m_layouts[number];
    if (layout)
        return *layout;
    const ShownLine& line = lineNumbered(number);
    layout = std::make_unique<QTextLayout>(line.text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight); // the time and the name stay on the left
    layout->setTextOption(option);
    layout->setFormats(tablelink::lineFormats(line, background(), font()));
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(m_layoutWidth);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    return *layout;
}

int ChatLogView::heightOf(qint64 number) const {
    return std::max(1, static_cast<int>(std::ceil(layoutOf(number).boundingRect().height())));
}

void ChatLogView::forgetLayouts() {
    m_layouts.clear();
    m_layoutWidth = -1;
}

// Nothing is laid out while the view is hidden: the scroll bar then counts lines.
LogTop ChatLogView::bottomTop() const {
    if (m_lines.empty())
        return {m_first, 0};
    if (!isVisible())
        return {endNumber() - 1, 0};
    const int height = viewport()->height() - 2 * Margin;
    int filled = 0;
    for (qint64 n = endNumber() - 1; n >= m_first; --n) {
        filled += heightOf(n);
        if (filled >= height)
            return {n, filled - height};
    }
    return {m_first, 0};
}

void ChatLogView::placeTop(LogTop top, bool byUser) {
    const LogTop bottom = bottomTop();
    top.line = std::max(top.line, m_first);
    if (top >= bottom)
        top = bottom;
    if (byUser)
        m_following = top == bottom;
    m_top = m_following ? bottom : top;
    if (m_layouts.size() > KeptLayouts) {
        // Those in sight and those at the bottom stay.
        const auto near = [&](qint64 n) {
            return std::abs(n - m_top.line) < static_cast<qint64>(KeptLayouts / 4) ||
                   endNumber() - n < static_cast<qint64>(KeptLayouts / 4);
        };
        std::erase_if(m_layouts, [&](const auto& entry) { return !near(entry.first); });
    }
    updateScrollBar();
    viewport()->update();
    showNewLinesButton();
}

void ChatLogView::updateScrollBar() {
    const QScopedValueRollback placing(m_placing, true);
    QScrollBar* bar = verticalScrollBar();
    int maximum = 0;
    if (!m_lines.empty()) {
        const LogTop bottom = bottomTop();
        maximum = static_cast<int>(bottom.line - m_first) + (bottom.pixels > 0 ? 1 : 0);
    }
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().height())));
    bar->setValue(m_following ? maximum : static_cast<int>(m_top.line - m_first));
}

void ChatLogView::scrollBarMoved(int value) {
    if (m_placing)
        return;
    if (value >= verticalScrollBar()->maximum())
        placeTop(bottomTop(), true);
    else
        placeTop({m_first + value, 0}, true);
}

void ChatLogView::scrollByPixels(int pixels) {
    if (m_lines.empty())
        return;
    LogTop top = shownTop();
    top.pixels += pixels;
    while (top.pixels < 0 && top.line > m_first)
        top.pixels += heightOf(--top.line);
    top.pixels = std::max(top.pixels, 0);
    while (top.line < endNumber() - 1 && top.pixels >= heightOf(top.line))
        top.pixels -= heightOf(top.line++);
    placeTop(top, true);
}

int ChatLogView::linesBelow() const {
    if (m_lines.empty())
        return 0;
    const LogTop top = shownTop();
    int y = Margin - top.pixels;
    qint64 last = top.line;
    for (; last < endNumber() - 1; ++last) {
        y += heightOf(last);
        if (y >= viewport()->height())
            break;
    }
    return static_cast<int>(endNumber() - 1 - last);
}

void ChatLogView::scrollToNewest() {
    placeTop(bottomTop(), true);
}

void ChatLogView::showNewLinesButton() {
    const int below = m_following ? 0 : linesBelow();
    if (below <= 0) {
        m_newLines->hide();
        return;
    }
    m_newLines->setText(tr("New lines ↓ (%1)").arg(below));
    const QSize size = m_newLines->sizeHint();
    const QRect area = viewport()->geometry();
    m_newLines->setGeometry(area.left() + (area.width() - size.width()) / 2,
                            area.bottom() - size.height() - 4, size.width(), size.height());
    m_newLines->show();
    m_newLines->raise();
}

void ChatLogView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    if (m_lines.empty())
        return;
    if (m_following)
        m_top = bottomTop();
    const QColor marked = callColour(background());
    const QPalette& colours = palette();
    const QBrush match(QColor(0xff, 0xeb, 0x3b));
    const QBrush currentMatch(QColor(0xff, 0x96, 0x32));
    const QBrush matchText(QColor(Qt::black));
    const LogMatch* current = m_matches.current();
    painter.setPen(colours.color(QPalette::Text));
    const int width = viewport()->width();
    const int height = viewport()->height();
    int y = Margin - m_top.pixels;
    for (qint64 n = m_top.line; n < endNumber() && y < height; ++n) {
        QTextLayout& layout = layoutOf(n);
        const int lineHeight = heightOf(n);
        if (lineNumbered(n).callsOnUser)
            painter.fillRect(QRect(0, y, width, lineHeight), marked);
        QList<QTextLayout::FormatRange> marks;
        for (const LogMatch& found : m_matches.inLine(n)) {
            const bool isCurrent = current && current->line == n && current->start == found.start;
            marks.append(
                markRange(found.start, found.length, isCurrent ? currentMatch : match, matchText));
        }
        if (const auto [start, length] = selectedIn(n); length > 0)
            marks.append(markRange(start, length, colours.highlight(), colours.highlightedText()));
        layout.draw(&painter, QPointF(Margin, y), marks);
        y += lineHeight;
    }
}

// A resize or a new font lays the lines out again: the view then stands where the user had
// it, at the bottom when it followed.
void ChatLogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    placeFindBar();
    placeTop(m_top, false);
}

void ChatLogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange) {
        forgetLayouts();
        placeFindBar();
        placeTop(m_top, false);
    }
}

void ChatLogView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    placeTop(m_top, false);
}

bool ChatLogView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeFindBar();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void ChatLogView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const int rows = fontMetrics().height() * QApplication::wheelScrollLines();
    const int step = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() * rows / 120;
    if (step == 0) {
        event->ignore();
        return;
    }
    scrollByPixels(step);
    event->accept();
}

void ChatLogView::keyPressEvent(QKeyEvent* event) {
    const int row = fontMetrics().height();
    if (event->modifiers().testFlag(Qt::ShiftModifier) && extendSelection(*event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->key() == Qt::Key_Up) {
        scrollByPixels(-row);
    } else if (event->key() == Qt::Key_Down) {
        scrollByPixels(row);
    } else if (event->key() == Qt::Key_PageUp) {
        scrollByPixels(-std::max(row, viewport()->height() - row));
    } else if (event->key() == Qt::Key_PageDown) {
        scrollByPixels(std::max(row, viewport()->height() - row));
    } else if (event->key() == Qt::Key_Home) {
        placeTop({m_first, 0}, true);
    } else if (event->key() == Qt::Key_End) {
        scrollToNewest();
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Shift with an arrow, Home or End moves the selection's end as in a text field.
bool ChatLogView::extendSelection(const QKeyEvent& event) {
    if (m_lines.empty())
        return false;
    const auto length = [this](qint64 n) { return static_cast<int>(lineNumbered(n).text.size()); };
    const bool whole = event.modifiers().testFlag(Qt::ControlModifier);
    const qint64 last = endNumber() - 1;
    LogPosition to = m_cursor;
    switch (event.key()) {
    case Qt::Key_Left:
        if (to.column > 0)
            to.column = layoutOf(to.line).previousCursorPosition(to.column);
        else if (to.line > m_first)
            to = {to.line - 1, length(to.line - 1)};
        break;
    case Qt::Key_Right:
        if (to.column < length(to.line))
            to.column = layoutOf(to.line).nextCursorPosition(to.column);
        else if (to.line < last)
            to = {to.line + 1, 0};
        break;
    case Qt::Key_Up:
        if (to.line > m_first)
            to = {to.line - 1, std::min(to.column, length(to.line - 1))};
        break;
    case Qt::Key_Down:
        if (to.line < last)
            to = {to.line + 1, std::min(to.column, length(to.line + 1))};
        break;
    case Qt::Key_Home:
        to = whole ? LogPosition{m_first, 0} : LogPosition{to.line, 0};
        break;
    case Qt::Key_End:
        to = whole ? LogPosition{last, length(last)} : LogPosition{to.line, length(to.line)};
        break;
    default:
        return false;
    }
    m_cursor = to;
    selectionChanged();
    showLine(to.line);
    return true;
}

// The bar takes the bottom of the frame beside the scroll bar; the text keeps the rest.
void ChatLogView::placeFindBar() {
    const int height = m_findBar->isVisible() ? m_findBar->sizeHint().height() : 0;
    setViewportMargins(0, 0, 0, height);
    if (height > 0) {
        const QRect inside = contentsRect();
        const QScrollBar* bar = verticalScrollBar();
        const int barWidth = bar->isVisibleTo(this) ? bar->width() : 0;
        m_findBar->setGeometry(inside.left(), inside.bottom() + 1 - height,
                               inside.width() - barWidth, height);
    }
}

void ChatLogView::openFindBar() {
    m_findBar->show();
    placeFindBar();
    m_findBar->field().setFocus(Qt::ShortcutFocusReason);
    m_findBar->field().selectAll();
    if (!m_findBar->field().text().isEmpty())
        findMatches(m_findBar->field().text());
}

void ChatLogView::closeFindBar() {
    m_findBar->hide();
    placeFindBar();
    m_matches.clear();
    matchesChanged();
    setFocus(Qt::OtherFocusReason);
}

void ChatLogView::findMatches(const QString& text) {
    m_matches.find(text, m_lines, m_first, shownTop().line);
    matchesChanged();
    if (const LogMatch* current = m_matches.current())
        showLine(current->line);
}

void ChatLogView::stepMatch(bool backwards) {
    m_matches.step(backwards);
    matchesChanged();
    if (const LogMatch* current = m_matches.current())
        showLine(current->line);
}

void ChatLogView::matchesChanged() {
    m_findBar->showCount(m_matches.currentIndex(), markedMatches());
    viewport()->update();
}

int ChatLogView::currentMatchLine() const {
    const LogMatch* current = m_matches.current();
    return current ? static_cast<int>(current->line - m_first) : -1;
}

// The least scrolling that brings the whole line into sight, its top first.
void ChatLogView::showLine(qint64 number) {
    const LogTop top = shownTop();
    const int room = viewport()->height() - 2 * Margin;
    if (number < top.line || (number == top.line && top.pixels > 0)) {
        placeTop({number, 0}, true);
        return;
    }
    int below = -top.pixels; // from the top of the room to the line's top
    for (qint64 n = top.line; n < number && below <= room; ++n)
        below += heightOf(n);
    if (below + heightOf(number) <= room)
        return;
    LogTop shown{number, 0};
    int filled = heightOf(number);
    while (shown.line > m_first && filled < room)
        filled += heightOf(--shown.line);
    shown.pixels = std::max(0, std::min(filled - room, filled - heightOf(number)));
    placeTop(shown, true);
}

LogPosition ChatLogView::positionAt(QPoint point) const {
    if (m_lines.empty())
        return {m_first, 0};
    const LogTop top = shownTop();
    int y = Margin - top.pixels;
    if (point.y() < y)
        return {top.line, 0};
    for (qint64 n = top.line; n < endNumber(); ++n) {
        const int lineHeight = heightOf(n);
        if (point.y() < y + lineHeight) {
            const QTextLayout& layout = layoutOf(n);
            const qreal within = point.y() - y;
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine row = layout.lineAt(i);
                if (within < row.y() + row.height() || i == layout.lineCount() - 1)
                    return {n, row.xToCursor(point.x() - Margin)};
            }
            return {n, 0};
        }
        y += lineHeight;
    }
    return {endNumber() - 1, static_cast<int>(m_lines.back().text.size())};
}

std::pair<int, int> ChatLogView::selectedIn(qint64 number) const {
    if (!hasSelection())
        return {0, 0};
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (number < from.line || number > to.line)
        return {0, 0};
    const int start = number == from.line ? from.column : 0;
    const int end =
        number == to.line ? to.column : static_cast<int>(lineNumbered(number).text.size());
    return {start, std::max(0, end - start)};
}

void ChatLogView::select(int anchorLine, int anchorColumn, int line, int column) {
    m_anchor = {m_first + anchorLine, anchorColumn};
    m_cursor = {m_first + line, column};
    selectionChanged();
}

void ChatLogView::selectAll() {
    if (m_lines.empty())
        return;
    m_anchor = {m_first, 0};
    m_cursor = {endNumber() - 1, static_cast<int>(m_lines.back().text.size())};
    selectionChanged();
}

QString ChatLogView::selectedText() const {
    if (!hasSelection())
        return {};
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    QStringList parts;
    for (qint64 n = from.line; n <= to.line && n < endNumber(); ++n) {
        const auto [start, length] = selectedIn(n);
        parts.append(lineNumbered(n).text.mid(start, length));
    }
    return parts.join(QLatin1Char('\n'));
}

void ChatLogView::copy() const {
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void ChatLogView::selectionChanged() {
    viewport()->update();
}

void ChatLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const LogPosition at = positionAt(event->position().toPoint());
    if (at.line == m_doubleClickedLine && m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval()) {
        m_anchor = {at.line, 0};
        m_cursor = {at.line, static_cast<int>(lineNumbered(at.line).text.size())};
    } else if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        m_cursor = at;
    } else {
        m_anchor = m_cursor = at;
    }
    m_doubleClickedLine = -1;
    m_selecting = true;
    selectionChanged();
}

void ChatLogView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // Past an edge the log scrolls under the pointer.
    if (at.y() < 0)
        scrollByPixels(at.y());
    else if (at.y() > viewport()->height())
        scrollByPixels(at.y() - viewport()->height());
    m_cursor = positionAt(at);
    selectionChanged();
}

void ChatLogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    QClipboard* clipboard = QApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void ChatLogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const LogPosition at = positionAt(event->position().toPoint());
    const QString& text = lineNumbered(at.line).text;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(at.column);
    const qsizetype start = words.isAtBoundary() ? at.column : words.toPreviousBoundary();
    words.setPosition(at.column);
    const qsizetype end = words.toNextBoundary();
    m_anchor = {at.line, static_cast<int>(std::max<qsizetype>(start, 0))};
    m_cursor = {at.line, static_cast<int>(end < 0 ? text.size() : end)};
    m_doubleClickedLine = at.line;
    m_sinceDoubleClick.start();
    m_selecting = true;
    selectionChanged();
}

// Qt's own words for these, as its text fields' menu gives them in the user's language.
void ChatLogView::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copying = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                       this, &ChatLogView::copy);
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(hasSelection());
    menu->addSeparator();
    QAction* all = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                                   this, &ChatLogView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!m_lines.empty());
    menu->popup(event->globalPos());
}

} // namespace tablelink
