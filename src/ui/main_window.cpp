#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPromise>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <limits>
#include <memory>

#include "core/base/speaker_split.h"
#include "core/dice/game_systems.h"
#include "core/state/whisper_address.h"
#include "core/station.h"
#include "qtnet/display_text.h"
#include "qtnet/log_folder.h"
#include "qtnet/reachable_addresses.h"
#include "ui/action_images.h"
#include "ui/beep.h"
#include "ui/character_dock.h"
#include "ui/character_presence.h"
#include "ui/chat_log_view.h"
#include "ui/chat_tab_bar.h"
#include "ui/connect_dialog.h"
#include "ui/connection_passwords.h"
#include "ui/eliding_line_edit.h"
#include "ui/entry_history.h"
#include "ui/game_master_screen.h"
#include "ui/game_system_menu.h"
#include "ui/help_menu.h"
#include "ui/log_menu.h"
#include "ui/log_saving.h"
#include "ui/name_completion.h"
#include "ui/participant_list_view.h"
#include "ui/participant_menu.h"
#include "ui/remembered_passwords.h"
#include "ui/settings_store.h"
#include "ui/status_texts.h"
#include "ui/text_zoom.h"
#include "ui/typed_keys.h"
#include "ui/update_pass.h"
#include "ui/window_look.h"

namespace tablelink {

namespace {

constexpr int kToolBarHeight = 29;
constexpr int kStatusBarHeight = 19;
constexpr int kPanelWidths[] = {80, 112, 50};

// The designed client area: controls 8 pixels from the left edge, 3 below the toolbar, 7 apart,
// and the participant list and the selector 105 wide. The window's extra room goes to the log.
constexpr int kMargin = 8;
constexpr int kTopMargin = 3;
constexpr int kGap = 7;
constexpr int kLabelGap = 15; // between the chat entry and the "GM" caption
constexpr int kListWidth = 105;
constexpr int kRowHeight = 20;
constexpr int kMinimumLogHeight = 105;
// Wide enough for a name of twelve full-width characters.
constexpr int kNameCharacters = 12;

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void setBackground(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button})
        pal.setColor(role, colour);
    widget->setPalette(pal);
}

} // namespace

MainWindow::MainWindow(Station& station) : m_station(station) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("tablelink"));
    applyWindowLook(*this);
    setContextMenuPolicy(Qt::NoContextMenu); // no menu for hiding the toolbar

    createActions();
    createToolBar();
    createMenu();
    createLogMenu();
    createGameSystemMenu();
    createTabMenu();
    createHelpMenu();
    createControls();
    createCharacterDock();
    createStatusBar();
    createTextZoom();

    resize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    move(kLeft, kTop);

    // Start from whatever the station holds, then follow it.
    const StationState& state = m_station.state();
    showUserList(state.userList());
    gmRightsChanged(state.gmRights());
    gmScreenRequestChanged(state.gmScreenRequested());
    m_chatTabs->showTableTabs(state.tabs().names());
    refillLog();
    ownUserNameChanged(state.ownUserName());
    gmSelectorChanged(state.gmSelectorWindowColour(), state.gmSelectorEnabled());
    m_station.state().addObserver(this);

    new UpdatePass(*this, [this] { runUpdatePass(); });
    m_attention = new AttentionTitle(*this);
    m_passwords = new ConnectionPasswords(m_station, this);
    connect(m_passwords, &ConnectionPasswords::notKept, this, [this](const QString& path) {
        QMessageBox::warning(this, QGuiApplication::applicationDisplayName(),
                             tr("The passwords could not be kept in %1; they hold until "
                                "tablelink ends.")
                                 .arg(QDir::toNativeSeparators(path)));
    });
    m_logMenu->showTimeStampStyle(m_chatLog->timeStampStyle());
}

MainWindow::~MainWindow() {
    m_station.state().removeObserver(this);
}

void MainWindow::attachWindows(ConnectDialog& dialog, GameMasterScreen& screen) {
    m_dialog = &dialog;
    m_screen = &screen;
    m_passwords->attachDialog(dialog);
    screen.resize(size());
    screen.move(kLeft, kTop);
    connect(&dialog, &ConnectDialog::nameEntered, this,
            [this](const QString& name) { m_station.setOwnUserName(stationText(name)); });
}

void MainWindow::useSettings(SettingsStore& store) {
    m_settings = &store;
    m_passwords->useFile(RememberedPasswords::pathBeside(store.fileName()));
    const StationSettings settings = store.load();
    if (!settings.windowGeometry.isEmpty())
        restoreGeometry(settings.windowGeometry);
    if (!settings.windowState.isEmpty())
        restoreState(settings.windowState);
    setMentionSound(settings.mentionSound);
    m_logMenu->showMentionSound(settings.mentionSound);
    if (!settings.logSplitter.isEmpty())
        m_logSplitter->restoreState(settings.logSplitter);
    m_zoom->setStep(settings.textZoom);
    fitChatEntry();
    m_station.setOwnUserName(stationText(settings.userName));
    if (m_dialog == nullptr)
        return;
    m_dialog->setMode(settings.mode == ConnectMode::Server ? ConnectDialog::Server
                                                           : ConnectDialog::Client);
    m_dialog->setAddress(settings.address);
    m_dialog->setPort(settings.port);
    m_dialog->setUserName(settings.userName);
    m_dialog->setEncoding(settings.encoding);
    m_dialog->setReconnect(settings.reconnect);
    m_dialog->setTls(settings.tls);
    m_dialog->setGameSystem(settings.gameSystem);
    m_dialog->setWebPage(settings.webPage, settings.webPort);
    m_dialog->setJoinAsGameMaster(settings.joinAsGameMaster);
    m_passwords->fillDialog();
}

void MainWindow::modeChanged(StationMode mode) {
    if (mode != StationMode::None && m_openingPending)
        rememberOpening();
    if (mode != StationMode::Server)
        m_webPort.reset();
}

void MainWindow::showWebPage(std::uint16_t port, bool tls) {
    m_webPort = port;
    m_webTls = tls;
    updatePortPanel();
}

// The choices of the opening whose mode has just begun; the log's settings stay as stored.
void MainWindow::rememberOpening() {
    m_openingPending = false;
    if (m_settings == nullptr || m_dialog == nullptr)
        return;
    m_settings->change([this](StationSettings& settings) {
        settings.mode =
            m_dialog->mode() == ConnectDialog::Server ? ConnectMode::Server : ConnectMode::Client;
        settings.address = m_dialog->address();
        settings.port = m_dialog->port().value_or(settings.port);
        settings.userName = displayText(m_station.state().ownUserName());
        settings.encoding = m_dialog->encoding();
        settings.reconnect = m_dialog->reconnect();
        settings.tls = m_dialog->tls();
        settings.gameSystem = m_dialog->gameSystem();
        if (m_dialog->mode() == ConnectDialog::Server) {
            settings.webPage = m_dialog->webPage();
            settings.webPort = m_dialog->webPort().value_or(settings.webPort);
        } else {
            settings.joinAsGameMaster = m_dialog->joinAsGameMaster();
        }
    });
    m_passwords->keepChosen();
}

void MainWindow::createActions() {
    m_connect = addAction("Connect", tr("&Connect"), ActionImage::Connect,
                          {&MainWindow::updateConnectAction, &MainWindow::openConnection});
    m_disconnect = addAction("Disconnect", tr("&Disconnect"), ActionImage::Disconnect,
                             {&MainWindow::updateDisconnectAction, &MainWindow::leave});
    m_playMode =
        addAction("PlayMode", tr("PlayMode"), ActionImage::PlayMode,
                  {&MainWindow::updatePlayModeAction, &MainWindow::toggleGameMasterScreen});
    m_disconnect->setEnabled(false);
    m_playMode->setCheckable(true);
    m_playMode->setEnabled(false);
}

QAction* MainWindow::addAction(const char* name, const QString& caption, ActionImage image,
                               ActionHandlers handlers) {
    auto* action = new QAction(actionIcon(image), caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setIconVisibleInMenu(true);
    connect(action, &QAction::triggered, this, [this, action, handlers] { run(action, handlers); });
    return action;
}

// Every way of executing an action comes here: its own update first, then the execute handler
// only if the update left the action usable.
void MainWindow::run(QAction* action, ActionHandlers handlers) {
    // Triggering a checkable action flips it; here the station alone decides the check.
    if (action == m_playMode)
        m_playMode->setChecked(m_station.state().gmScreenRequested());
    (this->*handlers.update)();
    if (action->isEnabled())
        (this->*handlers.execute)();
}

void MainWindow::createToolBar() {
    m_toolBar = new QToolBar(tr("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The buttons sit next to each other at the top of the 29-pixel bar.
    m_toolBar->layout()->setContentsMargins(0, 0, 0, kToolBarHeight - 22);
    m_toolBar->layout()->setSpacing(0);
    m_toolBar->setFixedHeight(kToolBarHeight);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    const auto button = [this](QAction* action, const char* name) {
        m_toolBar->addAction(action);
        QWidget* widget = m_toolBar->widgetForAction(action);
        widget->setObjectName(QString::fromLatin1(name));
        widget->setFixedSize(23, 22);
    };
    button(m_connect, "ToolButton1");
    button(m_disconnect, "ToolButton2");
    QWidget* separator = m_toolBar->widgetForAction(m_toolBar->addSeparator());
    separator->setObjectName(QStringLiteral("ToolButton3"));
    separator->setFixedSize(8, 22);
    button(m_playMode, "ToolButton4");
}

void MainWindow::createMenu() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    menuBar()->setFont(QApplication::font("QMenuBar"));
    m_connectionMenu = menuBar()->addMenu(tr("&Connection"));
    m_connectionMenu->setObjectName(QStringLiteral("Connection1"));
    m_connectionMenu->setFont(QApplication::font("QMenu"));
    m_connectionMenu->addAction(m_connect);
    m_connectionMenu->addAction(m_disconnect);
    m_connectionMenu->addSeparator();
    // As the close box: a table with participants asks first.
    auto* quit = new QAction(tr("&Quit"), this);
    quit->setObjectName(QStringLiteral("Quit"));
    m_connectionMenu->addAction(quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(m_connectionMenu, &QMenu::aboutToShow, this, [this] {
        updateConnectAction();
        updateDisconnectAction();
    });
}

void MainWindow::createGameSystemMenu() {
    m_gameSystemMenu = new GameSystemMenu(this);
    menuBar()->addMenu(m_gameSystemMenu);
    connect(m_gameSystemMenu, &QMenu::aboutToShow, this, [this] {
        m_gameSystemMenu->showSystem(m_station.chosenGameSystem());
        m_gameSystemMenu->setChoosable(m_station.state().mode() == StationMode::Server);
    });
    connect(m_gameSystemMenu, &GameSystemMenu::systemChosen, this, &MainWindow::chooseGameSystem);
}

// The table hears of it at once; the connect dialog serves it next time.
void MainWindow::chooseGameSystem(const GameSystem* system) {
    m_station.chooseGameSystem(system);
    if (m_dialog != nullptr)
        m_dialog->setGameSystem(system
                                    ? QString::fromUtf8(system->id().data(),
                                                        static_cast<qsizetype>(system->id().size()))
                                    : QString());
}

void MainWindow::createLogMenu() {
    m_logMenu = new LogMenu(this);
    menuBar()->addMenu(m_logMenu);
    connect(m_logMenu, &LogMenu::saveRequested, this, &MainWindow::saveLog);
    connect(m_logMenu, &LogMenu::timeStampStyleChosen, this, &MainWindow::setTimeStampStyle);
}

// The dialog opens in the folder where the station keeps its log files, with a name that holds
// the day.
void MainWindow::saveLog() {
    const QString folder = QString::fromStdString(defaultLogFolder());
    QDir().mkpath(folder);
    const QString name = QStringLiteral("tablelink-log-%1.html")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save log"), QDir(folder).filePath(name),
                                     tr("HTML (*.html *.htm);;Text (*.txt);;All files (*)"));
    if (!path.isEmpty())
        saveLogTo(path);
}

QFuture<bool> MainWindow::saveLogTo(const QString& path) {
    // The tab in sight, or every line under すべて, as they are now.
    std::deque<LogLine> lines;
    for (const LogLine& line : m_station.state().chatLines()) {
        if (m_chatTabs->shows(line))
            lines.push_back(line);
    }
    // A window closed first takes the watcher with it: nothing is told, the future is cancelled.
    auto told = std::make_shared<QPromise<bool>>();
    told->start();
    auto* writing = new QFutureWatcher<std::optional<QString>>(this);
    connect(writing, &QFutureWatcherBase::finished, this, [this, writing, path, told] {
        writing->deleteLater();
        const std::optional<QString> failure = writing->result();
        logSaved(path, failure);
        told->addResult(!failure);
        told->finish();
    });
    writing->setFuture(saveLogAside(std::move(lines), path, m_chatLog->timeStampStyle()));
    return told->future();
}

void MainWindow::logSaved(const QString& path, const std::optional<QString>& failure) {
    if (failure)
        m_station.state().appendNotice(
            stationText(QStringLiteral("ログを保存できません: %1: %2").arg(path, *failure)));
    else
        m_station.state().appendNotice(stationText(
            QStringLiteral("ログを保存しました: %1").arg(QDir::toNativeSeparators(path))));
}

void MainWindow::setTimeStampStyle(TimeStampStyle style) {
    m_logMenu->showTimeStampStyle(style);
    if (style == m_chatLog->timeStampStyle())
        return; // the lines the constructor filled in already show it
    m_chatLog->setTimeStampStyle(style);
    refillLog();
}

namespace {
// A whisper reads as one in the log, whatever its colours: its mark stands before its words.
LogLine shownLine(const LogLine& line) {
    if (!line.isWhisper())
        return line;
    LogLine marked = line;
    marked.text = markedText(line);
    return marked;
}
} // namespace

void MainWindow::refillLog() {
    m_chatLog->clearLines();
    for (const LogLine& line : m_station.state().chatLines()) {
        if (m_chatTabs->shows(line))
            m_chatLog->appendLine(shownLine(line));
    }
    m_chatLog->flushLines();
}

// The game master's: the server takes these lines from its row instead of relaying them.
void MainWindow::createTabMenu() {
    m_tabMenu = menuBar()->addMenu(tr("&Tabs"));
    m_tabMenu->setObjectName(QStringLiteral("TabMenu"));
    QAction* edit = m_tabMenu->addAction(tr("Edit tabs…"));
    connect(edit, &QAction::triggered, this, &MainWindow::editTabs);
    m_whispersToGm = m_tabMenu->addAction(tr("Whispers reach the game master too"));
    m_whispersToGm->setCheckable(true);
    connect(m_whispersToGm, &QAction::triggered, this, [this](bool on) {
        m_station.sendChatLine(on ? "/whispers-to-gm on" : "/whispers-to-gm off");
    });
    connect(m_tabMenu, &QMenu::aboutToShow, this,
            [this] { m_whispersToGm->setChecked(m_station.state().whispersReachGm()); });
    m_tabMenu->setEnabled(false);
}

void MainWindow::createHelpMenu() {
    menuBar()->addMenu(new HelpMenu(this));
}

void MainWindow::editTabs() {
    QStringList names;
    for (const std::string& name : m_station.state().tabs().names())
        names << displayText(name);
    bool ok = false;
    const QString typed = QInputDialog::getText(
        this, tr("Edit tabs"),
        tr("The tabs' names, separated by commas (at most 8, each up to 16 characters):"),
        QLineEdit::Normal, names.join(QStringLiteral(",")), &ok);
    if (ok && !typed.trimmed().isEmpty())
        m_station.sendChatLine("/tabs " + stationText(typed));
}

void MainWindow::tabsChanged(const TableTabs& tabs) {
    m_chatTabs->showTableTabs(tabs.names());
}

void MainWindow::showLogFileFailure(const std::string& text) {
    m_logFileProblem->setText(tr("Log file stopped"));
    m_logFileProblem->setToolTip(displayText(text));
    m_logFileProblem->show();
}

void MainWindow::createControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Client"));
    setCentralWidget(central);

    m_chatTabs = named(new ChatTabBar(central), "ChatTabs");
    connect(m_chatTabs, &ChatTabBar::viewChanged, this, &MainWindow::refillLog);
    m_chatLog = named(new ChatLogView(central), "Memo1");
    m_chatLog->setMinimumSize(0, kMinimumLogHeight);
    m_userListView = named(new ParticipantListView(central), "M_UsrL");
    m_userListView->setMinimumWidth(kListWidth);
    m_userListView->setMinimumHeight(kMinimumLogHeight);
    new ParticipantMenu(*m_userListView, m_station);
    m_userName = named(new ElidingLineEdit(central), "E_UsrN");
    m_userName->setMaxLength(std::numeric_limits<int>::max());
    const QString wideName(kNameCharacters, QChar(0xFF37)); // "Ｗ", the widest full-width letter
    m_userName->setFixedWidth(m_userName->fontMetrics().horizontalAdvance(wideName) + 8);
    m_chatEntry = named(new QLineEdit(central), "Edit1");
    m_chatEntry->setMaxLength(std::numeric_limits<int>::max());
    m_chatEntry->setMinimumWidth(m_userName->width()); // never narrower than the name
    auto* label = named(new QLabel(tr("GM"), central), "Label1");
    label->setContentsMargins(kLabelGap - kGap, 0, 0, 0);
    m_gmSelector = named(new QComboBox(central), "C_GM");
    m_gmSelector->setEditable(false);
    m_gmSelector->setFixedWidth(kListWidth);
    for (QWidget* field : {static_cast<QWidget*>(m_userName), static_cast<QWidget*>(m_chatEntry),
                           static_cast<QWidget*>(m_gmSelector)})
        field->setFixedHeight(kRowHeight);
    // The designed window labels only the selector; a screen reader names the rest.
    label->setBuddy(m_gmSelector);
    m_gmSelector->setAccessibleName(tr("Game master"));
    m_chatTabs->setAccessibleName(tr("Chat tabs"));
    m_chatLog->setAccessibleName(tr("Chat log"));
    m_userListView->setAccessibleName(tr("Participants"));
    m_userName->setAccessibleName(tr("Your name"));
    m_chatEntry->setAccessibleName(tr("Chat entry"));

    // The user moves the line between the log and the participant list; the log takes the
    // window's extra width.
    auto* logColumn = new QWidget(central);
    auto* column = new QVBoxLayout(logColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(m_chatTabs);
    column->addWidget(m_chatLog, 1);
    m_logSplitter = named(new QSplitter(Qt::Horizontal, central), "LogSplitter");
    m_logSplitter->addWidget(logColumn);
    m_logSplitter->addWidget(m_userListView);
    // At the designed size the handle is the room above the "GM" caption, between the chat
    // entry's column and the selector's: wide to grab, and the log ends where the entry does.
    m_logSplitter->setHandleWidth(2 * kGap + label->sizeHint().width());
    m_logSplitter->setChildrenCollapsible(false);
    m_logSplitter->setStretchFactor(0, 1);
    m_logSplitter->setStretchFactor(1, 0);
    m_logSplitter->setSizes({kClientWidth, kListWidth});

    // The tabs, the log and the list above the fields; the chat entry's column takes the extra
    // width, the log's row the extra height.
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(kMargin, kTopMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kGap);
    grid->setVerticalSpacing(kGap);
    grid->addWidget(m_logSplitter, 0, 0, 1, 4);
    grid->addWidget(m_userName, 1, 0);
    grid->addWidget(m_chatEntry, 1, 1);
    grid->addWidget(label, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_gmSelector, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    setTabOrder(m_chatLog, m_userName);
    setTabOrder(m_userName, m_chatEntry);
    setTabOrder(m_chatEntry, m_userListView);
    setTabOrder(m_userListView, m_gmSelector);

    m_userName->installEventFilter(this);
    m_chatEntry->installEventFilter(this);
    connect(m_userName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_station.setOwnUserName(stationText(text)); });
    m_nameLeaveWatch.emplace(*m_userName, [this] { announceOwnName(); });
    connect(m_gmSelector, &QComboBox::activated, this, &MainWindow::pickGameMaster);
}

void MainWindow::createCharacterDock() {
    m_characterDock = new CharacterDock(this);
    addDockWidget(Qt::RightDockWidgetArea, m_characterDock);
    // The window keeps its designed layout until its user opens the panel; it remembers after.
    m_characterDock->hide();
    QMenu* menu = menuBar()->addMenu(tr("C&haracter"));
    menu->setObjectName(QStringLiteral("CharacterMenu"));
    menu->setFont(QApplication::font("QMenu"));
    QAction* show = m_characterDock->toggleViewAction();
    show->setText(tr("Characters and chat palette"));
    show->setObjectName(QStringLiteral("ShowCharacters"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    menu->addAction(show);
    // The log keeps its width: the window grows by the panel the user opens, and gives it back.
    connect(show, &QAction::triggered, this, [this](bool shown) {
        if (isMaximized() || isFullScreen())
            return;
        const int panel = m_characterDock->width();
        resize(width() + (shown ? panel : -panel), height());
    });
    m_presence = std::make_unique<CharacterPresence>(m_characterDock->book());
    m_history = new EntryHistory(*m_chatEntry);
    new NameCompletion(*m_chatEntry,
                       [this] { return m_presence->completionNames(m_userListView->names()); });
    connect(m_characterDock, &CharacterDock::lineChosen, this, [this](const QString& line) {
        m_offered = line;
        m_chatEntry->setText(line);
        m_chatEntry->setFocus(Qt::OtherFocusReason);
    });
    connect(m_characterDock, &CharacterDock::lineSent, this, &MainWindow::sendPaletteLine);
    connect(m_characterDock, &CharacterDock::speakerChanged, this, &MainWindow::speakerChanged);
    connect(m_characterDock, &CharacterDock::notice, this,
            [this](const QString& text) { m_station.state().appendNotice(stationText(text)); });
}

void MainWindow::useDataFolder(const QString& folder) {
    m_characterDock->useFolder(stationText(folder + QStringLiteral("/characters")));
    m_history->useFile(folder + QStringLiteral("/chat-history.txt"));
}

void MainWindow::sendPaletteLine(const QString& line) {
    const bool offered = m_chatEntry->text() == m_offered;
    if (sendTyped(line) && offered)
        m_chatEntry->clear();
}

void MainWindow::speakerChanged() {
    if (!m_userListDue)
        showParticipants(m_userListView->names());
}

void MainWindow::callAttention() {
    QApplication::alert(this);
    if (m_mentionSound)
        (m_mentionBeep != nullptr ? *m_mentionBeep : systemBeep()).beep();
}

void MainWindow::createStatusBar() {
    // The panels keep the window's font, in which "GameMaster Mode" fits its 112 pixels; the
    // desktop's status-bar font need not.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFixedWidth(kPanelWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
        bar->addWidget(panel);
        m_panels[i] = panel;
    }
    setPanelText(0, kStatusTexts[0]);
    setPanelText(1, kModeTexts[0]);
    m_logFileProblem = new QLabel(bar);
    m_logFileProblem->setObjectName(QStringLiteral("LogFileProblem"));
    m_logFileProblem->hide();
    bar->addPermanentWidget(m_logFileProblem);
}

void MainWindow::createTextZoom() {
    m_zoom = new TextZoom(*this, {m_chatLog, m_chatEntry});
    m_logMenu->addSeparator();
    m_logMenu->addActions(m_zoom->actions());
    connect(m_zoom, &TextZoom::stepChosen, this, [this](int step) {
        fitChatEntry();
        if (m_settings != nullptr)
            m_settings->change([step](StationSettings& settings) { settings.textZoom = step; });
    });
}

void MainWindow::fitChatEntry() {
    const bool larger = m_zoom->step() > 0;
    m_chatEntry->setFixedHeight(larger ? std::max(kRowHeight, m_chatEntry->sizeHint().height())
                                       : kRowHeight);
}

void MainWindow::setPanelText(int panel, std::string_view text) {
    // The panels' texts are literals (status_texts.h), so they end where the view does.
    m_panels[panel]->setText(tr(text.data())); // an equal text changes nothing
}

void MainWindow::runUpdatePass() {
    updateWindowTitle();
    updateConnectAction();
    updateDisconnectAction();
    updatePortPanel();
    updatePlayModeAction();
}

void MainWindow::closeWithoutAsking() {
    m_askBeforeEnding = false;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_askBeforeEnding && !confirmEndingTable()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (m_settings != nullptr) {
        m_settings->change([this](StationSettings& settings) {
            settings.windowGeometry = saveGeometry();
            settings.windowState = saveState();
            settings.logSplitter = m_logSplitter->saveState();
        });
    }
    emit closed();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_chatEntry || watched == m_userName)) {
        // The keys are not consumed: after the handler they go on to the field.
        for (char32_t key : typedCharacters(*static_cast<QKeyEvent*>(event))) {
            if (watched == m_chatEntry)
                sendChatEntryOnEnter(key);
            else
                announceOwnNameOnEnter(key);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::updateConnectAction() {
    m_connect->setEnabled(m_station.state().mode() == StationMode::None);
}

void MainWindow::openConnection() {
    if (m_dialog == nullptr)
        return;
    m_dialog->setUserName(m_userName->text());
    if (!m_dialog->execute())
        return;
    const std::uint16_t port = m_dialog->port().value_or(0); // the dialog accepts only a port
    // The name the dialog shows as it is left is the one that joins.
    m_station.setOwnUserName(stationText(m_dialog->userName()));
    emit wireEncodingChosen(m_dialog->encoding());
    const bool serve = m_dialog->mode() == ConnectDialog::Server;
    if (m_chooseTls && !m_chooseTls(serve, m_dialog->tls()))
        return;
    m_station.setReconnect(m_dialog->reconnect());
    m_passwords->giveStation();
    m_openingPending = true;
    if (m_dialog->mode() == ConnectDialog::Server) {
        m_station.chooseGameSystem(findGameSystem(m_dialog->gameSystem().toStdString()));
        emit webPageChosen(m_dialog->webPort());
        m_station.openServer(port);
    } else
        m_station.openClient(stationText(m_dialog->address()), port);
}

void MainWindow::updateDisconnectAction() {
    const StationMode mode = m_station.state().mode();
    const bool reconnecting = m_station.isReconnecting();
    m_disconnect->setEnabled(mode != StationMode::None || reconnecting);
    const int d = mode != StationMode::None ? 1 : 0;
    const int s = mode == StationMode::Server ? 1 : 0;
    setPanelText(0,
                 reconnecting ? kReconnectingText : kStatusTexts[static_cast<std::size_t>(d + s)]);
}

void MainWindow::leave() {
    if (confirmEndingTable())
        m_station.leave();
}

bool MainWindow::confirmEndingTable() {
    const StationState& state = m_station.state();
    const int others = state.mode() == StationMode::Server ? state.userList().size() - 1 : 0;
    if (others <= 0)
        return true;
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    tr("%n participant(s) at the table. End the server?", nullptr, others),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("EndTableBox"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// What the window is: a server on its port, or a participant at a table's address.
void MainWindow::updateWindowTitle() {
    const StationState& state = m_station.state();
    QString title = QStringLiteral("tablelink");
    if (state.mode() == StationMode::Server)
        title = tr("tablelink — Server (port %1)").arg(m_station.serverPort());
    else if (state.mode() == StationMode::Client || m_station.isReconnecting()) {
        QString host = displayText(m_station.clientAddress());
        if (host.contains(QLatin1Char(':')))
            host = QLatin1Char('[') + host + QLatin1Char(']');
        title = tr("tablelink — %1 @ %2:%3")
                    .arg(displayText(state.ownUserName()), host)
                    .arg(m_station.clientPort());
    }
    if (m_attention != nullptr)
        m_attention->setTitle(title);
}

// While serving: the port, also the one the system chose for 0, and where others find it.
// With the web page, its port too, and the links to give the browser players.
void MainWindow::updatePortPanel() {
    const bool serving = m_station.state().mode() == StationMode::Server;
    QString port = serving ? QString::number(m_station.serverPort()) : QString();
    const bool web = serving && m_webPort.has_value();
    if (web)
        port = tr("%1 / Web %2").arg(port).arg(*m_webPort);
    if (m_panels[2]->text() == port)
        return;
    m_panels[2]->setText(port);
    const QStringList addresses =
        serving ? reachableAddresses(m_station.serverListened()) : QStringList();
    QStringList tip = addresses;
    if (web) {
        // The page listens on every IPv4 address.
        for (const QString& address : addresses) {
            if (!address.contains(QLatin1Char(':')))
                tip << QStringLiteral("%1://%2:%3/")
                           .arg(m_webTls ? QStringLiteral("https") : QStringLiteral("http"))
                           .arg(address)
                           .arg(*m_webPort);
        }
    }
    m_panels[2]->setToolTip(tip.join(QLatin1Char('\n')));
}

void MainWindow::updatePlayModeAction() {
    const bool enabled = m_playMode->isEnabled();
    const bool shown = enabled && m_playMode->isChecked();
    if (m_screen != nullptr && m_screen->isVisible() != shown) {
        m_screen->setVisible(shown);
        // Shown again after the rights came back, it comes up where the user sees it: not
        // minimised as it was left, nor under the main window that it covers, so that the pressed
        // button and the screen agree and the next press hides it visibly.
        if (shown) {
            m_screen->setWindowState(m_screen->windowState() & ~Qt::WindowMinimized);
            m_screen->raise();
            m_screen->activateWindow();
        }
    }
    setPanelText(1, kModeTexts[enabled ? 1 : 0]);
}

void MainWindow::toggleGameMasterScreen() {
    m_station.toggleGameMasterScreen();
}

// The selector takes the station's game master index, which keeps its number while that row
// exists; setting it here is never taken for the user's pick.
void MainWindow::showUserList(const UserList& list) {
    QStringList rows;
    for (const std::string& row : list.rows())
        rows << displayText(row);
    showParticipants(rows);
    const QSignalBlocker blocker(m_gmSelector);
    m_gmSelector->clear();
    m_gmSelector->addItems(rows);
    m_gmSelector->setCurrentIndex(m_station.state().gmIndex());
}

// The server's own row is its first; a client's is the last one that bears its name, the row a
// join appends.
void MainWindow::showParticipants(const QStringList& rows) {
    const StationState& state = m_station.state();
    int own = -1;
    if (state.mode() == StationMode::Server && !rows.isEmpty())
        own = 0;
    else if (state.mode() == StationMode::Client)
        own = static_cast<int>(rows.lastIndexOf(displayText(state.ownUserName())));
    m_userListView->showRows(rows, state.gmIndex(), own, m_presence->charactersOf(rows, own));
    m_chatLog->setOwnNames(own >= 0 ? stationText(rows[own]) : state.ownUserName(),
                           m_presence->ownCharacters());
}

void MainWindow::sendChatEntryOnEnter(char32_t key) {
    if (key == kCarriageReturn && sendTyped(m_chatEntry->text()))
        m_chatEntry->clear();
}

bool MainWindow::sendTyped(const QString& text) {
    const std::string prefix = m_station.state().tabs().prefixOf(m_chatTabs->speakingTab());
    if (!m_station.sendCharacterLine(prefix, stationText(text), m_characterDock->book()))
        return false;
    m_history->sent(text);
    return true;
}

void MainWindow::announceOwnNameOnEnter(char32_t key) {
    if (key == kCarriageReturn)
        announceOwnName();
}

void MainWindow::announceOwnName() {
    m_station.announceOwnName();
}

void MainWindow::pickGameMaster(int row) {
    m_station.pickGameMaster(row);
}

// A burst of joins changes the list once per join: both views are rebuilt once, when the event
// loop next runs, from the list and the index as they stand then.
void MainWindow::userListChanged(const UserList&) {
    if (m_userListDue)
        return;
    m_userListDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_userListDue = false;
            const UserList& list = m_station.state().userList();
            m_chatLog->setParticipants(list.rows());
            m_presence->keepRows(list.rows());
            showUserList(list);
        },
        Qt::QueuedConnection);
}

void MainWindow::gmIndexChanged(int index) {
    if (m_userListDue)
        return; // the rebuild takes the index
    showParticipants(m_userListView->names());
    if (m_gmSelector->currentIndex() == index)
        return;
    const QSignalBlocker blocker(m_gmSelector);
    m_gmSelector->setCurrentIndex(index);
}

void MainWindow::gmRightsChanged(bool rights) {
    m_playMode->setEnabled(rights);
    m_tabMenu->setEnabled(rights);
}

void MainWindow::gmScreenRequestChanged(bool requested) {
    m_playMode->setChecked(requested);
}

void MainWindow::chatLineAppended(const LogLine& line) {
    m_chatTabs->lineArrived(line);
    if (m_chatTabs->shows(line))
        m_chatLog->appendLine(shownLine(line));
    // A line from before this station came, or from while it was away, is nothing new.
    if (line.kind == LogLineKind::Notice || line.origin != LineOrigin::Live)
        return;
    m_attention->lineArrived();
    if (m_presence->lineAppended(line.text, m_station.state().userList().rows()) && !m_userListDue)
        showParticipants(m_userListView->names());
    if (m_chatLog->callsOnUser(line))
        callAttention();
}

void MainWindow::chatLogTrimmed(std::size_t keptLines) {
    m_chatLog->keepNewestLines(keptLines);
}

void MainWindow::ownUserNameChanged(const std::string& name) {
    if (m_station.state().mode() == StationMode::Client && !m_userListDue)
        showParticipants(m_userListView->names());
    const QString text = displayText(name);
    if (m_userName->text() != text)
        m_userName->setText(text);
}

void MainWindow::gmSelectorChanged(bool windowColour, bool enabled) {
    const QPalette& app = QApplication::palette();
    setBackground(m_gmSelector,
                  windowColour ? app.color(QPalette::Base) : app.color(QPalette::Button));
    m_gmSelector->setEnabled(enabled);
}

} // namespace tablelink
