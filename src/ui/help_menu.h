#pragma once
// The main window's Help menu: About, with the program's version and licence.

#include <QMenu>

namespace tablelink {

class HelpMenu : public QMenu {
    Q_OBJECT
public:
    explicit HelpMenu(QWidget* parent);

    // The About box's text.
    static QString aboutText();

private:
    void showAbout();
};

} // namespace tablelink
