/*
 * Lists secret dice results in a tree and sends the request that reveals one. Each chat line
 * reported by the station goes to the results store, and when the store hands back an entry, its
 * row is added or refreshed. Pressing a row's button only sends a chat line; the row changes when
 * a later line brings the entry back as revealed. The store and the map of rows use the same
 * numbers, so they are emptied together and old rows go once the store no longer starts with them.
 */
#include "ui/game_master_screen.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/dice/dice_verdict.h"
#include "core/log/log_colours.h"
#include "core/state/chat_line_kind.h"
#include "core/station.h"
#include "qtnet/display_text.h"
#include "ui/window_look.h"

namespace tablelink {

namespace {

// The order must match the header labels set in the constructor; the last column, which holds the
// buttons, has an empty heading.
enum Column {
    TimeColumn,
    RollerColumn,
    CommandColumn,
    ResultColumn,
    CommentColumn,
    NumberColumn,
    RevealColumn
};

QString clockText(const LocalTime& time) {
    return QString::asprintf("%02d:%02d:%02d", time.hour, time.minute, time.second);
}

// The colour of a result as the chat log gives it: by the verdict of its first roll.
std::optional<QColor> verdictColour(const SecretResultEntry& entry, const QPalette& palette) {
    // Without this check front() below would read from an empty container.
    if (entry.results.empty())
        return std::nullopt;
    // Puts the entry back into the form of a chat line for verdictOf: command "2D6>=7" with first
    // result "9" becomes "(2D6>=7) ＞ 9". Further results do not affect the colour.
    const LogLineKind kind =
        kindOfVerdict(verdictOf("(" + entry.command + ") ＞ " + entry.results.front()));
    const QColor base = palette.color(QPalette::Base);
    const Background background = backgroundOf(Rgb{static_cast<std::uint8_t>(base.red()),
                                                   static_cast<std::uint8_t>(base.green()),
                                                   static_cast<std::uint8_t>(base.blue())});
    const std::optional<Rgb> colour = lineKindColour(kind, background);
    if (!colour)
        return std::nullopt;
    return QColor(colour->red, colour->green, colour->blue);
}

QString resultText(const SecretResultEntry& entry) {
    QStringList lines;
    for (const std::string& result : entry.results)
        lines.append(displayText(result));
    return lines.join(u'\n');
}

} // namespace

GameMasterScreen::GameMasterScreen(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window), m_station(station) {
    setObjectName(QStringLiteral("MasterScreen"));
    setWindowTitle(tr("Game master screen"));
    applyWindowLook(*this);
    setAutoFillBackground(true);
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("SecretResults"));
    m_list->setAccessibleName(tr("Secret results"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHeaderLabels({tr("Time"), tr("Name"), tr("Command"), tr("Result"), tr("Comment"),
                             tr("Number"), QString()});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(ResultColumn, QHeaderView::Stretch);
    // Qt stretches the last section of a tree's header by default, which would widen the button
    // column instead of leaving the spare width to the results.
    m_list->header()->setStretchLastSection(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);

    // Comes last, so that the list exists before a notification can reach it. The destructor takes
    // the observer off again, or the station would keep a pointer to a destroyed screen.
    m_station.state().addObserver(this);
}

GameMasterScreen::~GameMasterScreen() {
    m_station.state().removeObserver(this);
}

// Numbers start again at every table.
void GameMasterScreen::modeChanged(StationMode mode) {
    // Leaving a table keeps its results readable; they go when the next mode begins.
    if (mode == StationMode::None)
        return;
    m_results.clear();
    // The map holds plain pointers to items that the list owns and deletes in clear(), so both
    // must be emptied together.
    m_items.clear();
    m_list->clear();
}

void GameMasterScreen::chatLineAppended(const LogLine& line) {
    const SecretResultEntry* entry = m_results.take(line.text, line.time);
    if (!entry)
        return;
    showEntry(*entry);
    // The store's first entry sets the lower limit, so the rows do not outgrow what the store
    // still holds.
    forgetOlderThan(m_results.entries().front().number);
}

void GameMasterScreen::showEntry(const SecretResultEntry& entry) {
    // A reference into the map: a new number gets a null slot, and the assignment below fills that
    // slot directly.
    QTreeWidgetItem*& item = m_items[entry.number];
    QPushButton* button = nullptr;
    if (!item) {
        item = new QTreeWidgetItem;
        m_list->insertTopLevelItem(0, item); // newest first
        item->setText(TimeColumn, clockText(entry.time));
        item->setText(RollerColumn, displayText(entry.roller));
        item->setText(CommandColumn, displayText(entry.command));
        item->setText(CommentColumn, displayText(entry.comment));
        item->setText(NumberColumn, QStringLiteral("#%1").arg(entry.number));
        button = new QPushButton;
        button->setObjectName(QStringLiteral("Reveal%1").arg(entry.number));
        // Copied because the button's handler runs long after the reference to the entry may have
        // ended.
        const int number = entry.number;
        connect(button, &QPushButton::clicked, this, [this, number] { reveal(number); });
        // The item must already be in the list for the widget to attach; the list then owns the
        // button.
        m_list->setItemWidget(item, RevealColumn, button);
    } else {
        button = static_cast<QPushButton*>(m_list->itemWidget(item, RevealColumn));
    }
    item->setText(ResultColumn, resultText(entry));
    if (const std::optional<QColor> colour = verdictColour(entry, m_list->palette()))
        item->setForeground(ResultColumn, *colour);
    button->setText(entry.revealed ? tr("Revealed") : tr("Reveal"));
    button->setEnabled(!entry.revealed);
}

void GameMasterScreen::forgetOlderThan(int number) {
    // The map is sorted by number, so the oldest row is at its beginning: with rows 5, 6 and 7 and
    // a limit of 7, rows 5 and 6 go. Deleting an item also takes it out of the tree.
    while (!m_items.empty() && m_items.begin()->first < number) {
        delete m_items.begin()->second;
        m_items.erase(m_items.begin());
    }
}

void GameMasterScreen::reveal(int number) {
    m_station.sendChatLine("OPEN#" + std::to_string(number));
}

void GameMasterScreen::closeEvent(QCloseEvent* event) {
    m_station.gmScreenClosed();
    event->accept(); // closing hides; the window lives until the program ends
}

} // namespace tablelink
