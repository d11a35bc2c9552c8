#include "ui/chat_log_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>

#include "ui/chat_log_view.h"

namespace tablelink {

namespace {

// Where line `index` starts in the log's text, each line followed by a line feed but the last.
int offsetOfLine(const ChatLogView& view, int index) {
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += static_cast<int>(view.lineText(i).size()) + 1;
    return offset;
}

int characterCountOf(const ChatLogView& view) {
    const int lines = view.lineCount();
    return lines == 0 ? 0 : offsetOfLine(view, lines - 1) + view.lineText(lines - 1).size();
}

// The line index and column of `offset`, within the text.
std::pair<int, int> lineAndColumnAt(const ChatLogView& view, int offset) {
    const int lines = view.lineCount();
    int start = 0;
    for (int i = 0; i < lines; ++i) {
        const int length = static_cast<int>(view.lineText(i).size());
        if (offset <= start + length || i == lines - 1)
            return {i, std::clamp(offset - start, 0, length)};
        start += length + 1;
    }
    return {0, 0};
}

int offsetOf(const ChatLogView& view, LogPosition at) {
    const int index = static_cast<int>(at.line - view.firstLineNumber());
    if (index < 0)
        return 0;
    return offsetOfLine(view, index) + at.column;
}

QRect onScreen(const ChatLogView& view, QRect inViewport) {
    if (inViewport.isEmpty())
        return {};
    return QRect(view.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

// One line of the log, by its number since the log began, which stays its own while older
// lines go; gone with it.
class LogLineAccessible : public QAccessibleInterface {
public:
    LogLineAccessible(ChatLogView* view, qint64 number) : m_view(view), m_number(number) {}

    bool isValid() const override {
        return m_view != nullptr && m_number >= m_view->firstLineNumber() &&
               m_number < m_view->firstLineNumber() + m_view->lineCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_view != nullptr ? m_view->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? m_view->lineText(index()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        return isValid() ? onScreen(*m_view, m_view->lineRect(index())) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !isValid();
        state.offscreen = rect().isEmpty();
        return state;
    }

    qint64 number() const { return m_number; }

private:
    int index() const { return static_cast<int>(m_number - m_view->firstLineNumber()); }

    QPointer<ChatLogView> m_view;
    qint64 m_number;
};

class ChatLogAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ChatLogAccessible(ChatLogView* view) : QAccessibleWidget(view, QAccessible::List) {}

    ~ChatLogAccessible() override {
        for (const auto& [number, id] : m_lines)
            QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // The lines are its first children, then its widgets: the scroll bar, the find bar.
    int childCount() const override { return view().lineCount() + QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0)
            return nullptr;
        if (index >= view().lineCount())
            return QAccessibleWidget::child(index - view().lineCount());
        forgetDroppedLines();
        const qint64 number = view().firstLineNumber() + index;
        const auto known = m_lines.find(number);
        if (known != m_lines.end())
            return QAccessible::accessibleInterface(known->second);
        auto* line = new LogLineAccessible(&view(), number);
        m_lines.emplace(number, QAccessible::registerAccessibleInterface(line));
        return line;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* line = dynamic_cast<const LogLineAccessible*>(child);
        if (line == nullptr) {
            const int widget = QAccessibleWidget::indexOfChild(child);
            return widget < 0 ? -1 : view().lineCount() + widget;
        }
        if (!line->isValid())
            return -1;
        return static_cast<int>(line->number() - view().firstLineNumber());
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = view().viewport()->mapFromGlobal(QPoint(x, y));
        if (!view().viewport()->rect().contains(at) || view().lineCount() == 0)
            return QAccessibleWidget::childAt(x, y);
        return child(view().lineAt(at));
    }

    // Lines gone from the view are no longer anyone's children.
    void forgetDroppedLines() const {
        const qint64 first = view().firstLineNumber();
        while (!m_lines.empty() && m_lines.begin()->first < first) {
            QAccessible::deleteAccessibleInterface(m_lines.begin()->second);
            m_lines.erase(m_lines.begin());
        }
        const qint64 end = first + view().lineCount();
        while (!m_lines.empty() && std::prev(m_lines.end())->first >= end) {
            QAccessible::deleteAccessibleInterface(std::prev(m_lines.end())->second);
            m_lines.erase(std::prev(m_lines.end()));
        }
    }

    // The text.
    QString text(int startOffset, int endOffset) const override {
        QStringList texts;
        for (int i = 0; i < view().lineCount(); ++i)
            texts.append(view().lineText(i));
        return texts.join(QLatin1Char('\n')).mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return characterCountOf(view()); }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

    // The user's selection, and its moving end as the cursor.
    int selectionCount() const override {
        const auto [anchor, cursor] = view().selectionEnds();
        return anchor == cursor ? 0 : 1;
    }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || selectionCount() == 0)
            return;
        const auto [anchor, cursor] = view().selectionEnds();
        const auto [from, to] = std::minmax({offsetOf(view(), anchor), offsetOf(view(), cursor)});
        *startOffset = from;
        *endOffset = to;
    }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            setCursorPosition(cursorPosition());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex != 0 || view().lineCount() == 0)
            return;
        const auto [fromLine, fromColumn] = lineAndColumnAt(view(), startOffset);
        const auto [toLine, toColumn] = lineAndColumnAt(view(), endOffset);
        view().select(fromLine, fromColumn, toLine, toColumn);
    }
    int cursorPosition() const override {
        return view().lineCount() == 0 ? 0 : offsetOf(view(), view().selectionEnds().second);
    }
    void setCursorPosition(int position) override { setSelection(0, position, position); }

    QRect characterRect(int offset) const override {
        if (view().lineCount() == 0)
            return {};
        const auto [line, column] = lineAndColumnAt(view(), offset);
        return onScreen(view(), view().characterRect(line, column));
    }
    int offsetAtPoint(const QPoint& point) const override {
        if (view().lineCount() == 0)
            return -1;
        const QPoint at = view().viewport()->mapFromGlobal(point);
        const auto [line, column] = view().lineAndColumnAt(at);
        return offsetOfLine(view(), line) + column;
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override {
        if (view().lineCount() > 0)
            view().showLineAt(lineAndColumnAt(view(), startIndex).first);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    ChatLogView& view() const { return *static_cast<ChatLogView*>(object()); }

    mutable std::map<qint64, QAccessible::Id> m_lines;
};

QAccessibleInterface* chatLogFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ChatLogView::staticMetaObject.className()) &&
        object != nullptr && object->isWidgetType())
        return new ChatLogAccessible(static_cast<ChatLogView*>(object));
    return nullptr;
}

ChatLogAccessibilityRecipient recipient = nullptr;

// Someone receives what is told: a screen reader through the platform, or the recipient set.
// Qt asks for the interfaces of every event it is given, so nothing is sent to no one.
bool anyoneListens() {
    return recipient != nullptr || QAccessible::isActive();
}

void send(QAccessibleEvent&& event) {
    if (recipient != nullptr)
        recipient(&event);
    else
        QAccessible::updateAccessibility(&event);
}

} // namespace

void setChatLogAccessibilityRecipient(ChatLogAccessibilityRecipient told) {
    recipient = told;
}

void installChatLogAccessibility() {
    static const bool installed = (QAccessible::installFactory(chatLogFactory), true);
    (void)installed;
}

void tellLinesAppended(ChatLogView& view, int fromIndex) {
    if (!anyoneListens() || fromIndex >= view.lineCount())
        return;
    QStringList texts;
    for (int i = fromIndex; i < view.lineCount(); ++i) {
        QAccessibleEvent created(&view, QAccessible::ObjectCreated);
        created.setChild(i);
        send(std::move(created));
        texts.append(view.lineText(i));
    }
    const QString joined = texts.join(QLatin1Char('\n'));
    if (fromIndex == 0) {
        send(QAccessibleTextInsertEvent(&view, 0, joined));
    } else {
        const int offset = offsetOfLine(view, fromIndex) - 1; // at the line feed before it
        send(QAccessibleTextInsertEvent(&view, offset, QLatin1Char('\n') + joined));
    }
}

QString textOfOldestLines(const ChatLogView& view, int count) {
    if (!anyoneListens() || count <= 0)
        return {};
    count = std::min(count, view.lineCount());
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(view.lineText(i));
    QString text = texts.join(QLatin1Char('\n'));
    if (count < view.lineCount())
        text.append(QLatin1Char('\n'));
    return text;
}

void tellLinesDropped(ChatLogView& view, const QString& text) {
    if (!anyoneListens() || text.isEmpty())
        return;
    send(QAccessibleEvent(&view, QAccessible::ObjectReorder));
    send(QAccessibleTextRemoveEvent(&view, 0, text));
}

void tellSelectionMoved(ChatLogView& view) {
    if (!anyoneListens() || view.lineCount() == 0)
        return;
    const auto [anchor, cursor] = view.selectionEnds();
    const auto [from, to] = std::minmax({offsetOf(view, anchor), offsetOf(view, cursor)});
    QAccessibleTextSelectionEvent moved(&view, from, to);
    moved.setCursorPosition(offsetOf(view, cursor));
    send(std::move(moved));
}

} // namespace tablelink
