#include "ui/chat_log_view.h"

#include "core/state/station_state.h"

#include <QAction>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include "core/base/bidi_isolate.h"
#include "core/base/speaker_split.h"
#include "core/character/character_speaker.h"
#include "core/character/mention.h"
#include "core/log/log_colours.h"
#include "qtnet/display_text.h"
#include "ui/find_bar.h"

namespace tablelink {

namespace {

// More would make every keystroke in the find bar a long wait on a long evening.
constexpr int MaxMatches = 1000;

QColor qColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// Controls and line breaks as one blank each, as the log file writes them: a line feed or a
// line separator would start a line that looks like another's.
QString shownText(std::string_view bytes) {
    QString text = displayText(bytes);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

// Text that could move the name or the time goes inside an isolate of its own; other text is
// left as it is, so that a copy holds no invisible characters it does not need.
QString isolated(std::string_view bytes) {
    if (!canMoveNeighbours(bytes))
        return shownText(bytes);
    return shownText(isolatedText(bytes));
}

// What a line's colours need, kept in its block's user state until it is first drawn: the
// lengths of its time and its speaker's name, the name's palette index and the line's kind.
struct LineDress {
    int timeLength = 0;                   // 5 bits
    int speakerLength = 0;                // 12 bits; 0: no speaker
    int colour = 0;                       // 4 bits
    LogLineKind kind = LogLineKind::Chat; // 3 bits

    static constexpr int DressedBit = 1 << 24;
    static bool isDressed(int state) { return (state & DressedBit) != 0; }
    static int dressed(int state) { return state | DressedBit; }
    int state() const {
        return std::min(timeLength, 31) | std::min(speakerLength, 4095) << 5 | (colour & 15) << 17 |
               static_cast<int>(kind) << 21;
    }
    static LineDress of(int state) {
        return {state & 31, state >> 5 & 4095, state >> 17 & 15,
                static_cast<LogLineKind>(state >> 21 & 7)};
    }
};

// What a character's line needs beyond its colours: the length of the player's name after the
// character's, drawn smaller.
struct LineExtras : QTextBlockUserData {
    explicit LineExtras(int player) : playerLength(player) {}
    int playerLength;
};

QTextLayout::FormatRange colourRange(int start, int length, QColor colour) {
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setForeground(colour);
    return range;
}

} // namespace

ChatLogView::ChatLogView(QWidget* parent)
    : QPlainTextEdit(parent), m_findBar(new FindBar(this)), m_newLines(new QToolButton(this)) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setUndoRedoEnabled(false); // the log only grows: an undo stack would double it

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

    // A child of the frame, not of the viewport, which scrolls its children with the text.
    m_newLines->setObjectName(QStringLiteral("NewLines"));
    m_newLines->setFocusPolicy(Qt::NoFocus);
    m_newLines->setCursor(Qt::PointingHandCursor);
    m_newLines->hide();
    connect(m_newLines, &QToolButton::clicked, this, &ChatLogView::scrollToNewest);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ChatLogView::scrolled);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ChatLogView::rangeChanged);
    verticalScrollBar()->installEventFilter(this); // the find bar keeps clear of it
}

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

// The lines go in as one plain insertion and get their colours as formats of their layouts, as
// a highlighter gives them: a formatted insertion per part cost the document three times as much
// per line, and more the longer the log.
void ChatLogView::keepNewestLines(std::size_t count) {
    const qsizetype held = m_lineCount + m_pending.size() - m_dropDue;
    if (held <= static_cast<qsizetype>(count))
        return;
    if (m_pending.isEmpty() && m_dropDue == 0)
        QMetaObject::invokeMethod(this, &ChatLogView::flushLines, Qt::QueuedConnection);
    m_dropDue += held - static_cast<qsizetype>(count);
}

void ChatLogView::flushLines() {
    // The shown lines are older than the waiting ones; a waiting line already dropped is never
    // shown.
    const int fromShown = static_cast<int>(std::min<qsizetype>(m_dropDue, m_lineCount));
    m_pending.remove(0, std::min(m_dropDue - fromShown, m_pending.size()));
    m_dropDue = 0;
    dropOldestLines(fromShown);
    if (m_pending.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int scrolled = bar->value();
    const QTextCursor user = textCursor();
    const int anchor = user.anchor();
    const int position = user.position();
    const int appendedFrom = document()->characterCount() - 1;

    QString text;
    text.reserve(static_cast<qsizetype>(m_pending.size()) * 80);
    QVector<int> dress(m_pending.size());
    QVector<int> players(m_pending.size());
    QVector<bool> calls(m_pending.size());
    // The few lines that call on this station's user are marked as they go in.
    const QColor callColour =
        background() == Background::Dark ? QColor(0x4a, 0x40, 0x10) : QColor(0xff, 0xf3, 0xb0);
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (i > 0 || m_lineCount > 0)
            text += QChar::ParagraphSeparator;
        dress[i] = appendShown(text, m_pending[i], players[i]);
        calls[i] = callsOnUser(m_pending[i]);
    }
    {
        const QScopedValueRollback placing(m_placing, true);
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        // The new lines take the block format of the last one, which may be marked.
        const bool inheritedMark = cursor.blockFormat().hasProperty(QTextFormat::BackgroundBrush);
        if (m_lineCount == 0) {
            QTextBlockFormat block;
            block.setLayoutDirection(Qt::LeftToRight); // the time and the name stay on the left
            cursor.setBlockFormat(block);              // the lines after take it over
        }
        cursor.insertText(text, QTextCharFormat());
        m_lineCount += static_cast<int>(m_pending.size());
        QTextBlock block = document()->lastBlock();
        for (qsizetype i = dress.size() - 1; i >= 0 && block.isValid(); --i) {
            block.setUserState(dress[i]);
            if (players[i] > 0)
                block.setUserData(new LineExtras(players[i]));
            if (calls[i] || inheritedMark) {
                QTextBlockFormat marked = block.blockFormat();
                if (calls[i])
                    marked.setBackground(callColour);
                else
                    marked.clearBackground();
                QTextCursor(block).setBlockFormat(marked);
            }
            block = block.previous();
        }
        m_pending.clear();

        // A cursor at the end moves with the insertion: put the user's selection back.
        const QTextCursor moved = textCursor();
        if (moved.anchor() != anchor || moved.position() != position) {
            QTextCursor restored(document());
            restored.setPosition(anchor);
            restored.setPosition(position, QTextCursor::KeepAnchor);
            setTextCursor(restored);
        }
        if (!m_following)
            bar->setValue(scrolled);
    }
    if (m_following)
        keepAtBottom();
    viewport()->update();
    showNewLinesButton();
    // New matches are marked where they are; the view stays where the user has it.
    if (m_findBar->isVisible() && !m_findBar->field().text().isEmpty()) {
        collectMatches(m_findBar->field().text(), appendedFrom);
        markMatches();
    }
}

int ChatLogView::appendShown(QString& text, const LogLine& line, int& playerLength) const {
    playerLength = 0;
    const qsizetype lineStart = text.size();
    int timeLength = 0;
    if (m_times != TimeStampStyle::None) {
        text += QString::fromLatin1(timeStamp(line.time, m_times));
        timeLength = static_cast<int>(text.size() - lineStart);
        text += QLatin1Char(' ');
    }
    const SpeakerSplit parts = line.kind == LogLineKind::Notice
                                   ? SpeakerSplit{std::nullopt, line.text}
                                   : splitSpeaker(line.text);
    int speakerLength = 0;
    std::size_t colour = 0;
    if (parts.speaker) {
        const qsizetype start = text.size();
        text += isolated(*parts.speaker);
        speakerLength = static_cast<int>(text.size() - start);
        // A name inside an isolate keeps one colour and size: its parts could be anywhere.
        if (const auto character = splitCharacterSpeaker(*parts.speaker, m_rows);
            character && !canMoveNeighbours(*parts.speaker))
            playerLength = static_cast<int>(shownText(character->row).size()) + 3;
        colour = line.speakerColour ? *line.speakerColour : speakerColourIndex(*parts.speaker);
        text += QLatin1StringView(SpeakerSeparator.data(), SpeakerSeparator.size());
    }
    text += isolated(parts.text);
    return LineDress{timeLength, speakerLength, static_cast<int>(colour), line.kind}.state();
}

void ChatLogView::setOwnNames(std::string row, std::vector<std::string> characters) {
    m_ownRow = std::move(row);
    m_ownCharacters = std::move(characters);
}

bool ChatLogView::callsOnUser(const LogLine& line) const {
    return line.kind != LogLineKind::Notice && callsOn(line.text, m_ownRow, m_ownCharacters);
}

void ChatLogView::dressBlock(QTextBlock block, Background bg) const {
    const int state = block.userState();
    if (state < 0 || LineDress::isDressed(state))
        return;
    const LineDress dress = LineDress::of(state);
    const auto* extras = dynamic_cast<const LineExtras*>(block.userData());
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    if (dress.timeLength > 0) {
        formats.append(colourRange(0, dress.timeLength, qColour(timeStampColour(bg))));
        at = dress.timeLength + 1;
    }
    if (dress.speakerLength > 0) {
        const QColor speaker = qColour(
            speakerPalette(bg)[static_cast<std::size_t>(dress.colour) % SpeakerPaletteSize]);
        formats.append(colourRange(at, dress.speakerLength, speaker));
        if (extras != nullptr && extras->playerLength > 0 &&
            extras->playerLength < dress.speakerLength) {
            QTextLayout::FormatRange player = colourRange(
                at + dress.speakerLength - extras->playerLength, extras->playerLength, speaker);
            QFont smaller = font();
            if (smaller.pointSizeF() > 0)
                smaller.setPointSizeF(smaller.pointSizeF() * 0.8);
            else
                smaller.setPixelSize(std::max(1, smaller.pixelSize() * 4 / 5));
            player.format.setFont(smaller);
            formats.append(player);
        }
        at += dress.speakerLength + 3;
    }
    if (const std::optional<Rgb> kind = lineKindColour(dress.kind, bg))
        formats.append(colourRange(at, block.length() - 1 - at, qColour(*kind)));
    block.layout()->setFormats(formats);
    block.setUserState(LineDress::dressed(state));
}

// Only the lines about to be drawn get their colours: a layout per line made every line cost as
// much as a shown one.
void ChatLogView::dressVisibleBlocks() {
    const Background bg = background();
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        dressBlock(block, bg);
        if (blockBoundingGeometry(block).translated(offset).top() > bottom)
            break;
    }
}

void ChatLogView::paintEvent(QPaintEvent* event) {
    dressVisibleBlocks();
    QPlainTextEdit::paintEvent(event);
}

// One block per line, so the view drops the lines the station's log drops, in one removal.
// The document's own maximum block count walks the cursor over the dropped lines, which lays
// each of them out: most of what a line cost.
// One block per line.
void ChatLogView::dropOldestLines(int count) {
    if (count <= 0)
        return;
    if (count >= m_lineCount) {
        const QVector<LogLine> pending = std::exchange(m_pending, {});
        clearLines();
        m_pending = pending;
        return;
    }
    {
        const QScopedValueRollback placing(m_placing, true);
        QTextCursor oldest(document());
        oldest.setPosition(document()->findBlockByNumber(count).position(),
                           QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
    m_lineCount -= count;
    // The matches in the dropped lines have collapsed to empty cursors.
    int droppedBeforeCurrent = 0;
    for (int i = 0; i < m_currentMatch && i < m_matches.size(); ++i)
        droppedBeforeCurrent += m_matches[i].hasSelection() ? 0 : 1;
    if (m_matches.removeIf([](const QTextCursor& match) { return !match.hasSelection(); }) > 0) {
        m_currentMatch =
            m_matches.isEmpty() ? -1 : std::max(m_currentMatch - droppedBeforeCurrent, 0);
        markMatches();
    }
}

void ChatLogView::clearLines() {
    m_pending.clear();
    m_dropDue = 0;
    m_lineCount = 0;
    {
        const QScopedValueRollback placing(m_placing, true);
        clear();
    }
    m_following = true;
    m_matches.clear();
    m_currentMatch = -1;
    showNewLinesButton();
}

int ChatLogView::linesBelow() const {
    if (m_lineCount == 0)
        return 0;
    const QTextBlock last = cursorForPosition(QPoint(0, viewport()->height() - 1)).block();
    return document()->blockCount() - 1 - last.blockNumber();
}

void ChatLogView::scrollToNewest() {
    m_following = true;
    keepAtBottom();
    showNewLinesButton();
}

void ChatLogView::scrolled(int value) {
    if (!m_placing)
        m_following = value >= verticalScrollBar()->maximum();
    showNewLinesButton();
}

// Painting lays out the lines it shows: a line that wraps adds rows to the range below the
// bottom the view stood at. The view goes on to the new bottom once the paint is over.
void ChatLogView::rangeChanged() {
    if (!m_following || m_keepDue)
        return;
    m_keepDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_keepDue = false;
            if (m_following)
                keepAtBottom();
        },
        Qt::QueuedConnection);
}

void ChatLogView::keepAtBottom() {
    const QScopedValueRollback placing(m_placing, true);
    int height = 0;
    for (QTextBlock block = document()->lastBlock();
         block.isValid() && height <= viewport()->height(); block = block.previous())
        height += static_cast<int>(document()->documentLayout()->blockBoundingRect(block).height());
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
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
    m_currentMatch = -1;
    setExtraSelections({});
    setFocus(Qt::OtherFocusReason);
}

// A resize or a new font lays the lines out again and moves the scroll bar by itself: the view
// then stands where the user had it, at the bottom when it followed.
void ChatLogView::resizeEvent(QResizeEvent* event) {
    {
        const QScopedValueRollback placing(m_placing, true);
        QPlainTextEdit::resizeEvent(event);
        placeFindBar();
    }
    if (m_following)
        keepAtBottom();
    showNewLinesButton();
}

void ChatLogView::changeEvent(QEvent* event) {
    {
        const QScopedValueRollback placing(m_placing, true);
        QPlainTextEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            placeFindBar();
    }
    if (event->type() == QEvent::FontChange && m_following)
        keepAtBottom();
}

bool ChatLogView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeFindBar();
    return QPlainTextEdit::eventFilter(watched, event);
}

void ChatLogView::showEvent(QShowEvent* event) {
    {
        const QScopedValueRollback placing(m_placing, true);
        QPlainTextEdit::showEvent(event);
    }
    if (m_following)
        keepAtBottom();
    showNewLinesButton();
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

void ChatLogView::findMatches(const QString& text) {
    m_matches.clear();
    m_currentMatch = -1;
    if (!text.isEmpty()) {
        collectMatches(text, 0);
        const int top = cursorForPosition(QPoint(0, 0)).position();
        for (int i = 0; i < m_matches.size() && m_currentMatch < 0; ++i) {
            if (m_matches[i].selectionStart() >= top)
                m_currentMatch = i;
        }
        if (m_currentMatch < 0 && !m_matches.isEmpty())
            m_currentMatch = static_cast<int>(m_matches.size()) - 1;
    }
    markMatches();
    showCurrentMatch();
}

void ChatLogView::collectMatches(const QString& text, int from) {
    for (QTextCursor found = document()->find(text, from);
         !found.isNull() && m_matches.size() < MaxMatches; found = document()->find(text, found))
        m_matches.append(found);
}

void ChatLogView::stepMatch(bool backwards) {
    if (m_matches.isEmpty())
        return;
    const int count = static_cast<int>(m_matches.size());
    m_currentMatch = (m_currentMatch + (backwards ? count - 1 : 1)) % count;
    markMatches();
    showCurrentMatch();
}

void ChatLogView::markMatches() {
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(m_matches.size());
    for (int i = 0; i < m_matches.size(); ++i) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = m_matches[i];
        mark.format.setBackground(i == m_currentMatch ? QColor(0xff, 0x96, 0x32)
                                                      : QColor(0xff, 0xeb, 0x3b));
        mark.format.setForeground(QColor(Qt::black));
        marks.append(mark);
    }
    setExtraSelections(marks);
    m_findBar->showCount(m_currentMatch, static_cast<int>(m_matches.size()));
}

// The cursor goes to the current match without selecting it: a selection would hide its mark.
void ChatLogView::showCurrentMatch() {
    if (m_currentMatch < 0)
        return;
    QTextCursor at = m_matches[m_currentMatch];
    at.setPosition(at.selectionStart());
    setTextCursor(at);
    ensureCursorVisible();
}

} // namespace tablelink
