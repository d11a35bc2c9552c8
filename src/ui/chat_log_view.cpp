/*
 * Keeps, draws and scrolls the lines of a chat log, with a text selection, a search and word to
 * screen readers. Incoming lines wait in a queue, and drops are only counted, until flushLines
 * takes both in on the next turn of the event loop. Lines go by a number that stays theirs when
 * older ones are dropped; the public calls take an index from the oldest shown line and add that
 * line's number. Scrolling by wheel, key, bar, search or selection ends in placeTop, which sets
 * the top, the following state, the scroll bar and the new lines button together. Painting and hit
 * testing start from that same top, so what is drawn and what is clicked agree.
 */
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
#include <QTextLayout>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/character/mention.h"
#include "ui/chat_log_accessible.h"
#include "ui/find_bar.h"

namespace tablelink {

namespace {

constexpr int Margin = LogGeometry::Margin;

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
    installChatLogAccessibility();

    m_findBar->hide();
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("FindInLog"));
    find->setShortcut(QKeySequence::Find);
    // Window scope lets the shortcut work while another widget of the same window has the focus;
    // Qt needs the action added to a widget for that.
    find->setShortcutContext(Qt::WindowShortcut);
    addAction(find);
    connect(find, &QAction::triggered, this, &ChatLogView::openFindBar);
    connect(m_findBar, &FindBar::textChanged, this, &ChatLogView::findMatches);
    connect(m_findBar, &FindBar::step, this, &ChatLogView::stepMatch);
    connect(m_findBar, &FindBar::closeRequested, this, &ChatLogView::closeFindBar);

    // A child of the frame, not of the viewport, which is drawn over.
    m_newLines->setObjectName(QStringLiteral("NewLines"));
    // A click on the button leaves the keyboard focus where it was.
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
    // Only the first waiting line queues a flush, so a burst of lines is laid out, placed and
    // announced once.
    if (m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &ChatLogView::flushLines, Qt::QueuedConnection);
    m_pending.append(line);
}

void ChatLogView::keepNewestLines(std::size_t count) {
    // Drops already due are taken off, so repeated calls don't count them twice. With 100 lines
    // shown, 5 waiting and a count of 100, held is 105 and 5 become due; after one more line held
    // is 100 + 6 - 5 = 101, and the due count rises to 6.
    const qsizetype held = lineCount() + m_pending.size() - m_dropDue;
    if (held <= static_cast<qsizetype>(count))
        return;
    // Waiting lines or an earlier due drop have already queued a flush.
    if (m_pending.isEmpty() && m_dropDue == 0)
        QMetaObject::invokeMethod(this, &ChatLogView::flushLines, Qt::QueuedConnection);
    m_dropDue += held - static_cast<qsizetype>(count);
}

void ChatLogView::flushLines() {
    // The shown lines are older than the waiting ones; a waiting line already dropped is never
    // shown.
    const qsizetype fromShown = std::min<qsizetype>(m_dropDue, lineCount());
    // What the shown lines can't cover comes off the front of the queue. With 3 shown, 5 waiting
    // and 4 due, all 3 shown lines go and 1 waiting line, leaving 4 to show.
    m_pending.remove(0, std::min(m_dropDue - fromShown, m_pending.size()));
    m_dropDue = 0;
    dropOldestLines(fromShown);
    if (m_pending.isEmpty())
        return;
    // Both are taken after the drop and before the first append: the number is where the search
    // resumes, the index is what the screen reader is told.
    const qint64 appendedFrom = m_lines.end();
    const int appendedIndex = lineCount();
    for (const LogLine& line : std::as_const(m_pending)) {
        ShownLine shown = shownLine(line, m_times, m_rows);
        // The mark is settled here, once, with the names set at this moment; later names don't
        // change lines already shown.
        shown.callsOnUser = callsOnUser(line);
        m_lines.append(std::move(shown));
    }
    m_pending.clear();
    // New matches are marked where they are; the view stays where the user has it.
    if (m_findBar->isVisible() && !m_matches.text().isEmpty()) {
        m_matches.collect(m_lines, appendedFrom);
        matchesChanged();
    }
    // Not a move of the user's, so a following view goes to the new bottom and any other keeps its
    // top.
    placeTop(m_top, false);
    tellLinesAppended(*this, appendedIndex);
}

// Removes the oldest shown lines and brings all that refers to them into step: selection, top and
// matches must not point below the new first number when placeTop and the next paint use them.
void ChatLogView::dropOldestLines(qsizetype count) {
    if (count <= 0)
        return;
    // The text has to be read while the lines still exist; it is passed on only once the view is
    // consistent again.
    const QString dropped = textOfOldestLines(*this, static_cast<int>(count));
    m_lines.dropOldest(count);
    m_selection.startAt(m_lines.first());
    // The line at the top has gone, so the view moves to the start of the oldest one left.
    if (m_top.line < m_lines.first())
        m_top = {m_lines.first(), 0};
    if (m_matches.dropBefore(m_lines.first()))
        matchesChanged();
    // In an empty log there is no place to keep, so the next lines are followed.
    if (m_lines.empty())
        m_following = true;
    placeTop(m_top, false);
    tellLinesDropped(*this, dropped);
}

void ChatLogView::clearLines() {
    m_pending.clear();
    // The due count covers shown and waiting lines alike; left standing, it would eat lines
    // appended after the clearing.
    m_dropDue = 0;
    const QString dropped = textOfOldestLines(*this, lineCount());
    m_lines.clear();
    m_top = {};
    m_selection.clear();
    m_doubleClickedLine = -1;
    m_following = true;
    // Searching the emptied log for the same text drops the old matches but keeps the search going
    // for lines that come later.
    m_matches.find(m_matches.text(), m_lines, m_lines.first());
    m_findBar->showCount(m_matches.currentIndex(), markedMatches());
    placeTop(m_top, false);
    tellLinesDropped(*this, dropped);
}

QString ChatLogView::lineText(int index) const {
    return m_lines.at(m_lines.first() + index).text;
}

QString ChatLogView::toPlainText() const {
    QStringList texts;
    texts.reserve(lineCount());
    for (const ShownLine& line : m_lines.all())
        texts.append(line.text);
    return texts.join(QLatin1Char('\n'));
}

QList<QTextLayout::FormatRange> ChatLogView::lineFormats(int index) const {
    return layoutOf(m_lines.first() + index).formats();
}

bool ChatLogView::isMarked(int index) const {
    return m_lines.at(m_lines.first() + index).callsOnUser;
}

int ChatLogView::lineAt(QPoint point) const {
    return static_cast<int>(positionAt(point).line - m_lines.first());
}

std::pair<int, int> ChatLogView::lineAndColumnAt(QPoint point) const {
    const LogPosition at = positionAt(point);
    return {static_cast<int>(at.line - m_lines.first()), at.column};
}

// Finds a line's place by adding up the heights from the top line down, stopping at the viewport's
// lower edge, so lines far below aren't measured.
QRect ChatLogView::lineRect(int index) const {
    const qint64 number = m_lines.first() + index;
    const LogTop top = shownTop();
    if (!isVisible() || number < top.line || number >= m_lines.end())
        return {};
    const LogGeometry lines = geometryOfLines();
    int y = Margin - top.pixels;
    for (qint64 n = top.line; n < number && y < viewport()->height(); ++n)
        y += lines.heightOf(n);
    if (y >= viewport()->height())
        return {};
    return QRect(0, y, viewport()->width(), lines.heightOf(number));
}

QRect ChatLogView::characterRect(int index, int column) const {
    const QRect line = lineRect(index);
    if (line.isEmpty())
        return {};
    const QTextLayout& layout = layoutOf(m_lines.first() + index);
    const QTextLine row = layout.lineForTextPosition(column);
    if (!row.isValid())
        return {};
    const qreal left = row.cursorToX(column);
    const qreal right = row.cursorToX(column + 1);
    // At least one pixel wide, so that a place without width, such as the end of a row, still has
    // a rectangle; the row's own y is added because a wrapped line has several rows.
    return QRectF(Margin + left, line.top() + row.y(), std::max<qreal>(1, right - left),
                  row.height())
        .toAlignedRect();
}

// Lines still waiting are judged by the new names too, as flushLines asks callsOnUser only when it
// shows them.
void ChatLogView::setOwnNames(std::string row, std::vector<std::string> characters) {
    m_ownRow = std::move(row);
    m_ownCharacters = std::move(characters);
}

bool ChatLogView::callsOnUser(const LogLine& line) const {
    return line.kind != LogLineKind::Notice && callsOn(line.text, m_ownRow, m_ownCharacters);
}

// Made afresh for each use, so that it goes by the viewport's size, the font and the background of
// the moment.
LogGeometry ChatLogView::geometryOfLines() const {
    return {m_lines, viewport()->size(), font(), background(), isVisible()};
}

QTextLayout& ChatLogView::layoutOf(qint64 number) const {
    return geometryOfLines().layoutOf(number);
}

// The one place where the view's position is settled. The wish is held between the oldest line and
// the bottom; while following, it gives way to the bottom altogether. m_top and m_following must
// be set before the scroll bar and the button are updated, since both read them.
void ChatLogView::placeTop(LogTop top, bool byUser) {
    const LogTop bottom = geometryOfLines().bottomTop();
    top.line = std::max(top.line, m_lines.first());
    if (top >= bottom)
        top = bottom;
    if (byUser)
        m_following = top == bottom;
    m_top = m_following ? bottom : top;
    m_lines.keepLayoutsNear(m_top.line);
    updateScrollBar();
    viewport()->update();
    showNewLinesButton();
}

void ChatLogView::updateScrollBar() {
    // setRange and setValue can emit valueChanged at once, which calls scrollBarMoved; without the
    // flag that would pass for the user's scrolling and change whether the view follows.
    const QScopedValueRollback placing(m_placing, true);
    QScrollBar* bar = verticalScrollBar();
    int maximum = 0;
    if (!m_lines.empty()) {
        const LogTop bottom = geometryOfLines().bottomTop();
        maximum = static_cast<int>(bottom.line - m_lines.first()) + (bottom.pixels > 0 ? 1 : 0);
    }
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().height())));
    bar->setValue(m_following ? maximum : static_cast<int>(m_top.line - m_lines.first()));
}

void ChatLogView::scrollBarMoved(int value) {
    if (m_placing)
        return;
    // The last value stands for the bottom, which may lie inside a line, so it can't be turned
    // into a line's start as the other values are.
    if (value >= verticalScrollBar()->maximum())
        scrollToNewest();
    else
        placeTop({m_lines.first() + value, 0}, true);
}

void ChatLogView::scrollByPixels(int pixels) {
    // Starts from shownTop rather than m_top, so a following view scrolls from the bottom as it is
    // now.
    placeTop(geometryOfLines().scrolled(shownTop(), pixels), true);
}

int ChatLogView::linesBelow() const {
    if (m_lines.empty())
        return 0;
    return static_cast<int>(m_lines.end() - 1 - geometryOfLines().lastInSight(shownTop()));
}

void ChatLogView::scrollToNewest() {
    // Counted as the user's move, as only that turns following on again.
    placeTop(geometryOfLines().bottomTop(), true);
}

void ChatLogView::showNewLinesButton() {
    const int below = m_following ? 0 : linesBelow();
    if (below <= 0) {
        m_newLines->hide();
        return;
    }
    // The text comes first, because the size hint depends on the number in it.
    m_newLines->setText(tr("New lines ↓ (%1)").arg(below));
    const QSize size = m_newLines->sizeHint();
    // The button is the viewport's sibling, so it is placed by the viewport's geometry within the
    // frame, centred and just above the lower edge.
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
    const LogGeometry lines = geometryOfLines();
    // The bottom is worked out again for each paint while following, so the newest line ends up in
    // sight whatever changed since the last placeTop.
    if (m_following)
        m_top = lines.bottomTop();
    const QColor marked = callColour(background());
    const QPalette& colours = palette();
    const QBrush match(QColor(0xff, 0xeb, 0x3b));
    const QBrush currentMatch(QColor(0xff, 0x96, 0x32));
    const QBrush matchText(QColor(Qt::black));
    const LogMatch* current = m_matches.current();
    painter.setPen(colours.color(QPalette::Text));
    const int width = viewport()->width();
    const int height = viewport()->height();
    // Starts above the viewport when the top line is partly scrolled away; the loop ends at the
    // first line that would begin below the lower edge.
    int y = Margin - m_top.pixels;
    for (qint64 n = m_top.line; n < m_lines.end() && y < height; ++n) {
        QTextLayout& layout = lines.layoutOf(n);
        const int lineHeight = lines.heightOf(n);
        if (m_lines.at(n).callsOnUser)
            painter.fillRect(QRect(0, y, width, lineHeight), marked);
        QList<QTextLayout::FormatRange> marks;
        for (const LogMatch& found : m_matches.inLine(n)) {
            // Several matches can share a line, so the current one is told by its line and its
            // start.
            const bool isCurrent = current && current->line == n && current->start == found.start;
            marks.append(
                markRange(found.start, found.length, isCurrent ? currentMatch : match, matchText));
        }
        // Added after the matches, so that the selection is drawn over a match it covers.
        if (const auto [start, length] = m_selection.in(n, m_lines); length > 0)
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
        // Kept layouts hold the old font and colours, so they must go before placeTop measures the
        // lines again.
        m_lines.forgetLayouts();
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
    // Pixel deltas, as touchpads give them, are used as they are; otherwise 120 units make one
    // notch. With 3 lines a notch and a font 20 high, an angle of 120 gives -120 * 60 / 120 = -60,
    // up by 60 pixels. Multiplying first keeps the small angles of fine wheels from rounding to 0
    // too early.
    const int step = !pixels.isNull() ? -pixels.y() : -event->angleDelta().y() * rows / 120;
    if (step == 0) {
        // Without vertical movement the event is left to the parent.
        event->ignore();
        return;
    }
    scrollByPixels(step);
    event->accept();
}

void ChatLogView::keyPressEvent(QKeyEvent* event) {
    const int row = fontMetrics().height();
    // Asked before the plain keys, or Shift with an arrow would scroll; a Shift key that moves no
    // selection goes on to the cases below.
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
        // A page keeps one row of the old view for the eye to hold on to: a viewport 400 high with
        // rows of 20 moves 380. A very low viewport still moves one row.
        scrollByPixels(-std::max(row, viewport()->height() - row));
    } else if (event->key() == Qt::Key_PageDown) {
        scrollByPixels(std::max(row, viewport()->height() - row));
    } else if (event->key() == Qt::Key_Home) {
        placeTop({m_lines.first(), 0}, true);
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
    const std::optional<LogPosition> to = geometryOfLines().moved(
        m_selection.cursor(), event.key(), event.modifiers().testFlag(Qt::ControlModifier));
    if (!to)
        return false;
    // The anchor stays and only the cursor moves; showing its line afterwards is a user's move and
    // may end or start the following.
    m_selection.moveCursor(*to);
    selectionChanged();
    showLine(to->line);
    return true;
}

// The bar takes the bottom of the frame beside the scroll bar; the text keeps the rest.
void ChatLogView::placeFindBar() {
    const int height = m_findBar->isVisible() ? m_findBar->sizeHint().height() : 0;
    // The margin takes the bar's height from the viewport; a hidden bar gives 0 and the text gets
    // the room back.
    setViewportMargins(0, 0, 0, height);
    if (height > 0) {
        const QRect inside = contentsRect();
        const QScrollBar* bar = verticalScrollBar();
        const int barWidth = bar->isVisibleTo(this) ? bar->width() : 0;
        // QRect::bottom() is the last row inside, hence the 1: an area of rows 0 to 299 with a bar
        // 30 high puts the bar at 270.
        m_findBar->setGeometry(inside.left(), inside.bottom() + 1 - height,
                               inside.width() - barWidth, height);
    }
}

void ChatLogView::openFindBar() {
    m_findBar->show();
    // After show(), because placeFindBar gives a hidden bar no room.
    placeFindBar();
    m_findBar->field().setFocus(Qt::ShortcutFocusReason);
    m_findBar->field().selectAll();
    // Closing the bar cleared the matches but not the field, so a text left there is searched
    // again.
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
    // The search is given the line at the top of the view, so it starts from where the user is
    // reading rather than from the oldest line.
    m_matches.find(text, m_lines, shownTop().line);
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
    return current ? static_cast<int>(current->line - m_lines.first()) : -1;
}

void ChatLogView::showLine(qint64 number) {
    // With no top given the view stays as it is, following included; otherwise the jump counts as
    // the user's, so a match further up stops the following.
    if (const std::optional<LogTop> top = geometryOfLines().topShowing(shownTop(), number))
        placeTop(*top, true);
}

LogPosition ChatLogView::positionAt(QPoint point) const {
    return geometryOfLines().positionAt(shownTop(), point);
}

void ChatLogView::select(int anchorLine, int anchorColumn, int line, int column) {
    m_selection.select({m_lines.first() + anchorLine, anchorColumn},
                       {m_lines.first() + line, column});
    selectionChanged();
}

void ChatLogView::selectAll() {
    if (m_lines.empty())
        return;
    const qint64 last = m_lines.end() - 1;
    m_selection.select({m_lines.first(), 0}, {last, m_lines.lengthOf(last)});
    selectionChanged();
}

QString ChatLogView::selectedText() const {
    return m_selection.text(m_lines);
}

void ChatLogView::copy() const {
    // An empty selection leaves the clipboard's contents alone.
    if (!m_selection.isEmpty())
        QApplication::clipboard()->setText(selectedText());
}

void ChatLogView::selectionChanged() {
    viewport()->update();
    tellSelectionMoved(*this);
}

void ChatLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_lines.empty()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const LogPosition at = positionAt(event->position().toPoint());
    // Qt sends the second press of a double click as a double click event, so a press here soon
    // after one, on the same line, is the third click and takes the whole line.
    if (at.line == m_doubleClickedLine && m_sinceDoubleClick.isValid() &&
        m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval()) {
        m_selection.select({at.line, 0}, {at.line, m_lines.lengthOf(at.line)});
    } else if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        m_selection.moveCursor(at);
    } else {
        // Anchor and cursor together make an empty selection, which a drag then extends.
        m_selection.select(at, at);
    }
    // Spent after one press, so a fourth click starts an ordinary selection; -1 matches no line.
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
    // Taken after the scrolling, as the same point then lies over other text.
    m_selection.moveCursor(positionAt(at));
    selectionChanged();
}

void ChatLogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    QClipboard* clipboard = QApplication::clipboard();
    // Only where the platform has a separate selection clipboard, as X11 does for pasting with the
    // middle button; the ordinary clipboard is left to copy().
    if (!m_selection.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void ChatLogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_lines.empty())
        return;
    const LogPosition at = positionAt(event->position().toPoint());
    const auto [start, end] = geometryOfLines().wordAt(at);
    m_selection.select({at.line, start}, {at.line, end});
    // Remembered with the time for mousePressEvent to recognise a third click.
    m_doubleClickedLine = at.line;
    m_sinceDoubleClick.start();
    // The button is still down: a drag extends from the word's start, and the release offers the
    // word to the selection clipboard.
    m_selecting = true;
    selectionChanged();
}

// Qt's own words for these, as its text fields' menu gives them in the user's language.
void ChatLogView::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this method and deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copying = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                       this, &ChatLogView::copy);
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(!m_selection.isEmpty());
    menu->addSeparator();
    QAction* all = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                                   this, &ChatLogView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!m_lines.empty());
    menu->popup(event->globalPos());
}

} // namespace tablelink
