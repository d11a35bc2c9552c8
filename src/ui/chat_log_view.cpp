#include "ui/chat_log_view.h"

#include "core/state/station_state.h"

#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "core/log/log_colours.h"
#include "core/server/chat_text_guard.h"
#include "qtnet/display_text.h"
#include "ui/find_bar.h"

namespace tablelink {

namespace {

// More would make every keystroke in the find bar a long wait on a long evening.
constexpr int MaxMatches = 1000;

QColor qColour(Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

QTextCharFormat colourFormat(std::optional<Rgb> colour) {
    QTextCharFormat format;
    if (colour)
        format.setForeground(qColour(*colour));
    return format;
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

// True when the text holds a right-to-left letter or a bidi control; only such text can move
// what is drawn around it.
bool canMoveOthers(const QString& text) {
    bool beyondLatin = false;
    for (const QChar c : text)
        beyondLatin = beyondLatin || c.unicode() >= 0x0590;
    if (!beyondLatin)
        return false;
    for (const char32_t codePoint : QStringView(text).toUcs4()) {
        switch (QChar::direction(codePoint)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Text that could move the name or the time goes inside an isolate of its own; other text is
// left as it is, so that a copy holds no invisible characters it does not need.
QString isolated(const QString& text) {
    if (!canMoveOthers(text))
        return text;
    return QString::fromStdString(isolatedText(text.toStdString()));
}

} // namespace

ChatLogView::ChatLogView(QWidget* parent) : QPlainTextEdit(parent), m_findBar(new FindBar(this)) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setUndoRedoEnabled(false); // the log only grows: an undo stack would double it
    // One block per line, so the view drops the lines the station's log drops.
    document()->setMaximumBlockCount(static_cast<int>(StationState::MaxChatLines));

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

void ChatLogView::flushLines() {
    if (m_pending.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    const int scrolled = bar->value();
    const QTextCursor user = textCursor();
    const int anchor = user.anchor();
    const int position = user.position();
    const int appendedFrom = document()->characterCount() - 1;

    QTextBlockFormat block;
    block.setLayoutDirection(Qt::LeftToRight); // the time and the name stay on the left
    const Background shownOn = background();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const LogLine& line : m_pending) {
        if (m_lineCount++ == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, QTextCharFormat());
        showLine(cursor, line, shownOn);
    }
    cursor.endEditBlock();
    m_pending.clear();

    // A cursor at the end moves with the insertion: put the user's selection back.
    const QTextCursor moved = textCursor();
    if (moved.anchor() != anchor || moved.position() != position) {
        QTextCursor restored(document());
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(restored);
    }
    bar->setValue(following ? bar->maximum() : scrolled);
    // New matches are marked where they are; the view stays where the user has it.
    if (m_findBar->isVisible() && !m_findBar->field().text().isEmpty()) {
        collectMatches(m_findBar->field().text(), appendedFrom);
        markMatches();
    }
}

void ChatLogView::showLine(QTextCursor& cursor, const LogLine& line, Background bg) {
    if (m_times != TimeStampStyle::None) {
        QString stamp = QString::fromLatin1(timeStamp(line.time, m_times));
        stamp += QLatin1Char(' ');
        cursor.insertText(stamp, colourFormat(timeStampColour(bg)));
    }
    const QTextCharFormat textFormat = colourFormat(lineKindColour(line.kind, bg));
    const auto parts = line.kind == LogLineKind::Notice ? std::nullopt : splitChatLine(line.text);
    if (!parts) {
        cursor.insertText(isolated(shownText(line.text)), textFormat);
        return;
    }
    cursor.insertText(isolated(shownText(parts->speaker)),
                      colourFormat(speakerColour(parts->speaker, bg)));
    cursor.insertText(QStringLiteral(" : "), QTextCharFormat());
    cursor.insertText(isolated(shownText(parts->text)), textFormat);
}

void ChatLogView::clearLines() {
    m_pending.clear();
    m_lineCount = 0;
    clear();
    m_matches.clear();
    m_currentMatch = -1;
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

void ChatLogView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeFindBar();
}

void ChatLogView::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        placeFindBar();
}

// The bar takes the bottom of the frame; the text keeps the rest.
void ChatLogView::placeFindBar() {
    const int height = m_findBar->isVisible() ? m_findBar->sizeHint().height() : 0;
    setViewportMargins(0, 0, 0, height);
    if (height > 0) {
        const QRect inside = contentsRect();
        m_findBar->setGeometry(inside.left(), inside.bottom() + 1 - height, inside.width(), height);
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
