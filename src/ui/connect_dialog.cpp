/*
 * Builds the connection form, keeps its controls in step with the chosen mode, and checks the
 * ports before it lets "Connect" close the dialog. The mode buttons drive the rest: their toggles
 * enable or disable the game system, password and web page controls and exchange the two game
 * master passwords. The getters and setters work directly on the controls, so values can be filled
 * in before execute() and read after it. The window itself survives being closed, and keeps its
 * place, focus and last answer for the next showing.
 */
#include "ui/connect_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include "core/dice/game_systems.h"
#include "ui/address_key_filter.h"
#include "ui/designed_layout.h"
#include "ui/typed_keys.h"
#include "ui/window_look.h"

namespace tablelink {

namespace {

// The captions stand right-aligned before their fields, in the room left of them: beside the
// mode group, or the whole width below it.
constexpr int kLabelRight = 204;
// Left edges of the captions: beside the group a caption has 204 - 137 = 67 units, below it 204 -
// 8 = 196.
constexpr int kBesideGroup = 137;
constexpr int kBelowGroup = 8;
// A caption's line in the face the form was drawn for.
constexpr int kLabelHeight = 13;
// Long enough for any host name.
constexpr int kAddressLength = 255;
// Indexed by the position in the encoding combo box, so its items must be added in this order.
constexpr WireCharset kEncodings[] = {WireCharset::Utf8, WireCharset::ShiftJis};

// Accepts ASCII digits alone; digits of other scripts are refused, which lets portIn() subtract
// u'0' for the value.
bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

} // namespace

// The layout must exist before createControls(), which places each control through it, and the
// name watch comes last because it takes the finished name field.
ConnectDialog::ConnectDialog(QWidget* mainWindow, Beep& beep, char32_t decimalSeparator)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      m_beep(beep), m_mainWindow(mainWindow) {
    setWindowTitle(tr("Connection settings"));
    applyWindowLook(*this);
    setAutoFillBackground(true);
    m_layout = new DesignedLayout(this, QSize(305, 365));
    // The window takes its size from the layout and cannot be resized by hand.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    createControls(decimalSeparator);
    m_layout->activate();
    m_nameLeaveWatch.emplace(*m_userName, [this] { tellName(); });
}

void ConnectDialog::createControls(char32_t decimalSeparator) {
    m_selectMode = new QGroupBox(tr("Connect mode"), this);
    m_selectMode->setObjectName(QStringLiteral("SelectMode"));
    m_layout->addWidget(m_selectMode, QRect(8, 8, 121, 97), DesignedLayout::Fit::Scaled);
    auto* modeRows = new DesignedLayout(m_selectMode, QSize(121, 97));
    m_modeButtons = new QButtonGroup(this);
    // Two rows sharing the height below the caption evenly, one column.
    const QStringList items = {tr("CLIENT mode"), tr("SERVER mode")};
    // The position in this list becomes the button's id, which mode() and setMode() read as a
    // Mode: 0 is Client, 1 is Server.
    const int rows = static_cast<int>(items.size());
    // With two rows, 97 - 13 - 5 leaves 79, so a row is 39 high and the top margin is 14 + 1 / 2 =
    // 14. The buttons then stand at 14 and 53; the odd unit stays unused at the bottom.
    const int available = 97 - kLabelHeight - 5;
    const int rowHeight = available / rows;
    const int topMargin = kLabelHeight + 1 + (available % rows) / 2;
    for (int i = 0; i < rows; ++i) {
        auto* button = new QRadioButton(items[i], m_selectMode);
        modeRows->addWidget(button, QRect(8, topMargin + i * rowHeight, 111, rowHeight),
                            DesignedLayout::Fit::TextWidth);
        button->setFocusPolicy(Qt::ClickFocus);
        m_modeButtons->addButton(button, i);
    }
    // Tab enters the group at its selected button only; the arrow keys move within it.
    connect(m_modeButtons, &QButtonGroup::buttonToggled, this,
            [](QAbstractButton* button, bool checked) {
                button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
            });
    // Checked after the connection above, so that its handler makes this button the Tab stop. The
    // mode handlers below are not connected yet, which is why each of them has its starting state
    // set separately.
    m_modeButtons->button(0)->setChecked(true);

    addLabel(tr("IP address"), 20, kBesideGroup)->setObjectName(QStringLiteral("L_IP"));
    m_ip = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    m_ip->setObjectName(QStringLiteral("E_IP"));
    addField(m_ip, 16);
    m_ip->setMaxLength(kAddressLength);
    m_ip->setAttribute(Qt::WA_InputMethodEnabled, false);
    new AddressKeyFilter(m_ip, m_beep);

    addLabel(tr("Port No."), 52, kBesideGroup)->setObjectName(QStringLiteral("L_Port"));
    m_port = new NumberEdit(this, m_beep, decimalSeparator);
    m_port->setObjectName(QStringLiteral("E_Port"));
    addField(m_port, 48);
    m_port->setTextAlignment(NumberEdit::TextAlignment::RightJustify);
    m_port->setIntegerOnly(false);
    m_port->setValue(2000);
    // Filters typed keys only; text set in another way is judged by portIn() when the port is
    // read.
    m_port->setOnKeyPress([this](char32_t& key) { limitToPortKeys(key); });

    addLabel(tr("User Name"), 84, kBesideGroup)->setObjectName(QStringLiteral("L_UsrN"));
    m_userName = new QLineEdit(QStringLiteral("User 1"), this);
    m_userName->setObjectName(QStringLiteral("E_UsrN"));
    addField(m_userName, 80);
    // The filter lets eventFilter() see Enter before the field handles it.
    m_userName->installEventFilter(this);

    addLabel(tr("Code page"), 116, kBelowGroup)->setObjectName(QStringLiteral("L_Enc"));
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("C_Enc"));
    addField(m_encoding, 112);
    m_encoding->addItems({QStringLiteral("UTF-8"), QStringLiteral("Shift-JIS")});
    // The row number doubles as the index into kEncodings, so both lists must have the same
    // length.
    for (int i = 0; i < m_encoding->count(); ++i) {
        if (!isTextEncodingAvailable(kEncodings[i]))
            m_encoding->setItemData(i, 0, Qt::UserRole - 1); // not selectable without a converter
    }

    addLabel(tr("Game system"), 144, kBelowGroup)->setObjectName(QStringLiteral("L_System"));
    m_gameSystem = new QComboBox(this);
    m_gameSystem->setObjectName(QStringLiteral("C_System"));
    addField(m_gameSystem, 140);
    // Each item carries its system's id as data, and the empty id stands for no system. This item
    // has to stay first, as setGameSystem() falls back to index 0.
    m_gameSystem->addItem(tr("None"), QString());
    for (const GameSystem* system : gameSystems())
        m_gameSystem->addItem(
            QString::fromUtf8(system->displayName().data(),
                              static_cast<qsizetype>(system->displayName().size())),
            QString::fromUtf8(system->id().data(), static_cast<qsizetype>(system->id().size())));
    // The serving station chooses the game; a client plays what its server announces.
    m_gameSystem->setEnabled(false);
    // A change of mode toggles both buttons. Looking at the Server button alone is enough, since
    // its checked state says whether this station serves.
    connect(m_modeButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (id == Server)
            m_gameSystem->setEnabled(checked);
    });

    // A password is typed blind and never shown again; empty means none.
    addLabel(tr("Password"), 172, kBelowGroup)->setObjectName(QStringLiteral("L_Pass"));
    m_tablePassword = addPasswordField("E_Pass", 168);
    addLabel(tr("GM password"), 200, kBelowGroup)->setObjectName(QStringLiteral("L_GMPass"));
    m_gameMasterPassword = addPasswordField("E_GMPass", 196);
    m_joinAsGameMaster = new QCheckBox(tr("Join as game master"), this);
    m_joinAsGameMaster->setObjectName(QStringLiteral("X_GM"));
    m_layout->addWidget(m_joinAsGameMaster, QRect(8, 222, 289, 18), DesignedLayout::Fit::TextWidth);
    m_rememberPasswords = new QCheckBox(tr("Remember passwords"), this);
    m_rememberPasswords->setObjectName(QStringLiteral("X_Remember"));
    m_layout->addWidget(m_rememberPasswords, QRect(8, 244, 289, 18),
                        DesignedLayout::Fit::TextWidth);
    connect(m_modeButtons, &QButtonGroup::idToggled, this, &ConnectDialog::followModeForPasswords);
    // A served table's password is not the one this station presents to another's.
    connect(m_modeButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            swapGameMasterPasswords();
    });
    connect(m_joinAsGameMaster, &QCheckBox::toggled, this, &ConnectDialog::followModeForPasswords);
    // Sets the starting state for CLIENT mode, which was chosen before these connections were
    // made.
    followModeForPasswords();

    m_reconnect = new QCheckBox(tr("Reconnect by itself"), this);
    m_reconnect->setObjectName(QStringLiteral("X_Recn"));
    m_layout->addWidget(m_reconnect, QRect(8, 266, 150, 18), DesignedLayout::Fit::TextWidth);
    m_reconnect->setChecked(true);

    // Both ends of a table choose it alike; stations without it cannot join an encrypted table.
    m_tls = new QCheckBox(tr("Encrypt (TLS)"), this);
    m_tls->setObjectName(QStringLiteral("X_Tls"));
    m_layout->addWidget(m_tls, QRect(160, 266, 137, 18), DesignedLayout::Fit::TextWidth);

    // The serving station may also serve the table to browsers, on a port of its own.
    m_webPage = new QCheckBox(tr("Web page for browsers, port"), this);
    m_webPage->setObjectName(QStringLiteral("X_Web"));
    m_layout->addWidget(m_webPage, QRect(8, 288, 196, 18), DesignedLayout::Fit::TextWidth);
    m_webPort = new NumberEdit(this, m_beep, decimalSeparator);
    m_webPort->setObjectName(QStringLiteral("E_WebPort"));
    m_webPort->setAccessibleName(tr("Web page port")); // the check box before it is its caption
    addField(m_webPort, 286);
    m_webPort->setTextAlignment(NumberEdit::TextAlignment::RightJustify);
    m_webPort->setIntegerOnly(false);
    m_webPort->setValue(8080);
    m_webPort->setOnKeyPress([this](char32_t& key) { limitToPortKeys(key); });
    // The port field needs both SERVER mode and a ticked box. Changing to CLIENT mode disables the
    // two controls but leaves the tick and the number, so they are there again on the way back.
    const auto followWebChoice = [this] {
        const bool serving = mode() == Server;
        m_webPage->setEnabled(serving);
        m_webPort->setEnabled(serving && m_webPage->isChecked());
    };
    connect(m_modeButtons, &QButtonGroup::idToggled, this, followWebChoice);
    connect(m_webPage, &QCheckBox::toggled, this, followWebChoice);
    followWebChoice();

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("L_Notice"));
    // A warning longer than the room widens the form while it is shown.
    m_layout->addWidget(m_warning, QRect(8, 310, 289, 16), DesignedLayout::Fit::Text);
    QPalette red = m_warning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_warning->setPalette(red);
    // An edit of either port removes the warning, whichever port it was about. Setting a port from
    // code does the same when the text changes.
    connect(m_port, &QLineEdit::textChanged, m_warning, &QLabel::clear);
    connect(m_webPort, &QLineEdit::textChanged, m_warning, &QLabel::clear);

    m_connect = new QPushButton(tr("Connect"), this);
    m_connect->setObjectName(QStringLiteral("B_Cnct"));
    m_layout->addWidget(m_connect, QRect(72, 332, 75, 25), DesignedLayout::Fit::Scaled);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("B_Cnsl"));
    m_layout->addWidget(m_cancel, QRect(160, 332, 75, 25), DesignedLayout::Fit::Scaled);
    // Enter in a field must not press a button; Enter on a focused button does (keyPressEvent).
    for (QPushButton* button : {m_connect, m_cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_connect, &QPushButton::clicked, this, &ConnectDialog::onConnectClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ConnectDialog::onCancelClicked);

    // The order the Tab key follows. Each setTabOrder() call puts one control right after its
    // predecessor, so the pairs must be linked from front to back. A new control needs its place
    // in this list.
    QWidget* order[] = {m_modeButtons->button(0),
                        m_modeButtons->button(1),
                        m_ip,
                        m_port,
                        m_userName,
                        m_encoding,
                        m_gameSystem,
                        m_tablePassword,
                        m_gameMasterPassword,
                        m_joinAsGameMaster,
                        m_rememberPasswords,
                        m_reconnect,
                        m_tls,
                        m_webPage,
                        m_webPort,
                        m_connect,
                        m_cancel};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    // Each label names its field, to a screen reader too.
    const std::pair<const char*, QWidget*> buddies[] = {{"L_IP", m_ip},
                                                        {"L_Port", m_port},
                                                        {"L_UsrN", m_userName},
                                                        {"L_Enc", m_encoding},
                                                        {"L_System", m_gameSystem},
                                                        {"L_Pass", m_tablePassword},
                                                        {"L_GMPass", m_gameMasterPassword}};
    for (const auto& [label, field] : buddies)
        findChild<QLabel*>(QString::fromLatin1(label))->setBuddy(field);
}

// The caption's right edge stays at kLabelRight whatever its left edge is, which keeps the
// captions flush with the column of fields. The label is returned so that the caller can name it.
QLabel* ConnectDialog::addLabel(const QString& caption, int top, int left) {
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_layout->addWidget(label, QRect(left, top, kLabelRight - left, kLabelHeight),
                        DesignedLayout::Fit::Text, Qt::AlignRight | Qt::AlignTop);
    return label;
}

// Fields start at 208 and end at 297, the same right edge as the full-width rows of 8 + 289. The
// form's width of 305 leaves a margin of 8.
void ConnectDialog::addField(QWidget* field, int top) {
    m_layout->addWidget(field, QRect(kLabelRight + 4, top, 89, 20), DesignedLayout::Fit::Scaled);
}

QLineEdit* ConnectDialog::addPasswordField(const char* name, int top) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    addField(field, top);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

// The table's password is the serving station's to set; a client answers it when asked. The game
// master's password is set by the server, and presented by a client that joins as the GM.
void ConnectDialog::followModeForPasswords() {
    // In CLIENT mode the game master's field opens only with the check box ticked. Disabling a
    // field does not empty it, so its text is still returned by the getters.
    const bool serving = mode() == Server;
    m_tablePassword->setEnabled(serving);
    m_joinAsGameMaster->setEnabled(!serving);
    m_gameMasterPassword->setEnabled(serving || m_joinAsGameMaster->isChecked());
}

// The result of exec() is not used: both buttons end the dialog through close(), and the flag they
// set beforehand tells them apart.
bool ConnectDialog::execute() {
    exec();
    return m_connectRequested;
}

// Anything but the Server id counts as Client, including the -1 of a group with no button checked.
ConnectDialog::Mode ConnectDialog::mode() const {
    return m_modeButtons->checkedId() == Server ? Server : Client;
}

// Checking the other button runs the same toggle handlers as a click, the password exchange among
// them. Setting the mode already chosen changes nothing.
void ConnectDialog::setMode(Mode mode) {
    m_modeButtons->button(mode)->setChecked(true);
}

QString ConnectDialog::address() const {
    return m_ip->text().trimmed();
}

void ConnectDialog::setAddress(const QString& address) {
    m_ip->setText(address);
}

namespace {
// A field's whole number of 0 to 65535; nothing for any other text.
std::optional<std::uint16_t> portIn(const QString& field) {
    const QString text = field.trimmed();
    // Ten digits at most reach 9999999999, far within 64 bits, so the sum below cannot wrap.
    // Leading zeros count towards the ten: "0000002000" is 2000, one more zero is refused.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : text) {
        if (!isDigit(c.unicode()))
            return std::nullopt;
        // "8080" grows as 8, 80, 808, 8080.
        value = value * 10 + (c.unicode() - u'0');
    }
    // 65535 passes, 65536 does not; the cast below would turn the latter into 0.
    if (value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<std::uint16_t> ConnectDialog::port() const {
    return portIn(m_port->text());
}

// Empty both for an unticked box and for a number that is no port, so a caller who must tell them
// apart asks webPage() too. The mode plays no part: a tick left from SERVER mode still yields its
// port in CLIENT mode.
std::optional<std::uint16_t> ConnectDialog::webPort() const {
    return m_webPage->isChecked() ? portIn(m_webPort->text()) : std::nullopt;
}

bool ConnectDialog::webPage() const {
    return m_webPage->isChecked();
}

// The port is written even when the page is off, ready for the user to tick the box.
void ConnectDialog::setWebPage(bool on, std::uint16_t port) {
    m_webPage->setChecked(on);
    m_webPort->setText(QString::number(port));
}

void ConnectDialog::setPort(std::uint16_t port) {
    m_port->setText(QString::number(port));
}

void ConnectDialog::setUserName(const QString& name) {
    m_userName->setText(name);
}

QString ConnectDialog::userName() const {
    return m_userName->text();
}

// With no item chosen the index is -1, and the first encoding is taken.
WireCharset ConnectDialog::encoding() const {
    return kEncodings[std::max(m_encoding->currentIndex(), 0)];
}

// An encoding without a converter leaves the current choice as it was.
void ConnectDialog::setEncoding(WireCharset encoding) {
    for (int i = 0; i < static_cast<int>(std::size(kEncodings)); ++i) {
        if (kEncodings[i] == encoding && isTextEncodingAvailable(encoding))
            m_encoding->setCurrentIndex(i);
    }
}

QString ConnectDialog::gameSystem() const {
    return m_gameSystem->currentData().toString();
}

// findData() gives -1 for an id that is not listed, which becomes 0, the "None" item.
void ConnectDialog::setGameSystem(const QString& id) {
    m_gameSystem->setCurrentIndex(std::max(m_gameSystem->findData(id), 0));
}

bool ConnectDialog::tls() const {
    return m_tls->isChecked();
}

void ConnectDialog::setTls(bool tls) {
    m_tls->setChecked(tls);
}

bool ConnectDialog::reconnect() const {
    return m_reconnect->isChecked();
}

void ConnectDialog::setReconnect(bool reconnect) {
    m_reconnect->setChecked(reconnect);
}

QString ConnectDialog::tablePassword() const {
    return m_tablePassword->text();
}

void ConnectDialog::setTablePassword(const QString& password) {
    m_tablePassword->setText(password);
}

// The field belongs to the mode now chosen and m_otherGameMasterPassword to the other one. Both
// passwords can therefore be read or set without changing the mode, and it does not matter whether
// setMode() comes before or after.
QString ConnectDialog::gameMasterPassword(Mode mode) const {
    return mode == this->mode() ? m_gameMasterPassword->text() : m_otherGameMasterPassword;
}

void ConnectDialog::setGameMasterPassword(Mode mode, const QString& password) {
    if (mode == this->mode())
        m_gameMasterPassword->setText(password);
    else
        m_otherGameMasterPassword = password;
}

// Runs once the new mode is checked. If the field shows "a" for CLIENT and "b" is stored for
// SERVER, choosing SERVER shows "b" and stores "a", so the text and mode() agree again.
void ConnectDialog::swapGameMasterPasswords() {
    const QString shown = m_gameMasterPassword->text();
    m_gameMasterPassword->setText(m_otherGameMasterPassword);
    m_otherGameMasterPassword = shown;
}

bool ConnectDialog::joinAsGameMaster() const {
    return m_joinAsGameMaster->isChecked();
}

void ConnectDialog::setJoinAsGameMaster(bool on) {
    m_joinAsGameMaster->setChecked(on);
}

bool ConnectDialog::rememberPasswords() const {
    return m_rememberPasswords->isChecked();
}

void ConnectDialog::setRememberPasswords(bool on) {
    m_rememberPasswords->setChecked(on);
}

QString ConnectDialog::warning() const {
    return m_warning->text();
}

void ConnectDialog::setVisible(bool visible) {
    // Placed before the base class shows the window, so that it does not appear elsewhere and then
    // jump.
    if (visible && !m_placed) {
        placeOverMainWindow();
    }
    QDialog::setVisible(visible);
}

// Centred over the main window by outer sizes, once; later showings keep where it was left.
void ConnectDialog::placeOverMainWindow() {
    // Without a main window m_placed stays false and the position is left to the platform.
    if (m_mainWindow == nullptr) {
        return;
    }
    m_placed = true;
    create(); // the frame margins are known once the platform window exists
    const QMargins margins =
        windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    // A form of 305 by 365 in a frame of 8 left, right and below and 31 above is 321 by 404
    // outside. Over a main window at 100, 100 of 1000 by 700 it goes to 100 + 679 / 2 = 439 and
    // 100 + 296 / 2 = 248.
    const QSize outer = size().grownBy(margins);
    const QRect main = m_mainWindow->window()->frameGeometry();
    const int left = main.x() + (main.width() - outer.width()) / 2;
    const int top = main.y() + (main.height() - outer.height()) / 2;
    // A main window smaller than the dialog, or one near the origin, can give negative values; 0
    // is then used for that coordinate.
    move(std::max(left, 0), std::max(top, 0));
}

void ConnectDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first showing starts at the chosen mode button, later ones where the focus was when the
    // dialog was hidden. The pointer is null if nothing had the focus or that control is gone, and
    // the focus is then left alone.
    QWidget* target = m_shownBefore ? m_lastFocus.data() : m_modeButtons->checkedButton();
    m_shownBefore = true;
    if (target != nullptr) {
        target->setFocus(Qt::OtherFocusReason);
    }
}

void ConnectDialog::hideEvent(QHideEvent* event) {
    // Remembered before the base class handles the hiding, for showEvent() to restore.
    m_lastFocus = focusWidget();
    QDialog::hideEvent(event);
}

// Only listens: the key goes on to the name field, as the base class's answer is returned in each
// case.
bool ConnectDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (watched == m_userName) {
            for (char32_t key : typedCharacters(*keyEvent)) {
                tellNameOnEnter(key);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ConnectDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Looks for a push button only, so Enter on a check box or mode button falls through to the
    // case below and is swallowed.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (enter && button != nullptr) {
        button->click();
        return;
    }
    // Neither Enter nor Escape has a default or cancel button to press; Escape must not close.
    if (enter || event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The key is passed by reference and set to 0 to refuse it. Backspace has to be let through by
// name, since it arrives here as a character like the digits.
void ConnectDialog::limitToPortKeys(char32_t& key) {
    if (key != kBackspace && !isDigit(key)) {
        m_beep.beep();
        key = 0;
    }
}

// Reached both by leaving the field and by Enter in it, so a listener may be told the same name
// more than once.
void ConnectDialog::tellName() {
    emit nameEntered(m_userName->text());
}

void ConnectDialog::tellNameOnEnter(char32_t key) {
    if (key == kCarriageReturn) {
        tellName();
    }
}

// A refused port leaves the dialog open, with the warning shown and the faulty text selected for
// retyping. The first fault found ends the check, so one warning is shown at a time.
void ConnectDialog::onConnectClicked() {
    if (!port()) {
        m_warning->setText(tr("The port number is a whole number from 0 to 65535."));
        m_beep.beep();
        m_port->setFocus(Qt::OtherFocusReason);
        m_port->selectAll();
        return;
    }
    // The web port matters only to a serving station with the page ticked; a bad number in a
    // disabled field does not hold up a client.
    if (mode() == Server && m_webPage->isChecked()) {
        const auto web = webPort();
        // The table's port was found valid above, so *port() has a value here. 2000 for both is
        // refused, while 0 for both passes, as 0 customarily asks the system for any free port.
        // QT_TR_NOOP only marks the text for translation; tr(problem) looks it up below.
        const char* problem =
            !web ? QT_TR_NOOP("The web page's port is a whole number from 0 to 65535.")
            : (*web != 0 && *web == *port()) ? QT_TR_NOOP("The web page needs a port of its own.")
                                             : nullptr;
        if (problem != nullptr) {
            m_warning->setText(tr(problem));
            m_beep.beep();
            m_webPort->setFocus(Qt::OtherFocusReason);
            m_webPort->selectAll();
            return;
        }
    }
    // This flag is the answer execute() returns once close() has ended the modal loop.
    m_connectRequested = true;
    close();
}

void ConnectDialog::onCancelClicked() {
    // Must be cleared here, because an earlier showing may have left it true.
    m_connectRequested = false;
    close();
}

} // namespace tablelink
