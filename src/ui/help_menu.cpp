/*
 * Fills a menu with one action, which opens a modal box showing the text from aboutText.
 */
#include "ui/help_menu.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>

namespace tablelink {

HelpMenu::HelpMenu(QWidget* parent) : QMenu(tr("&Help"), parent) {
    setObjectName(QStringLiteral("HelpMenu"));
    setFont(QApplication::font("QMenu"));
    QAction* about = addAction(tr("&About tablelink"), this, &HelpMenu::showAbout);
    about->setObjectName(QStringLiteral("About"));
    // On macOS this role lets Qt move the action to the application menu.
    about->setMenuRole(QAction::AboutRole);
}

QString HelpMenu::aboutText() {
    // The version is put in after translation, so the translated text does not depend on it.
    return tr("<p><b>tablelink %1</b></p>"
              "<p>Links the players of a tabletop role-playing game over the network.</p>"
              "<p>Copyright © 2026 The tablelink developers<br>"
              "Free software under the MIT licence: you may use, copy, change and pass it on, "
              "with the copyright and licence notice.</p>")
        .arg(QStringLiteral(TABLELINK_VERSION));
}

void HelpMenu::showAbout() {
    QMessageBox::about(parentWidget(), tr("About tablelink"), aboutText());
}

} // namespace tablelink
