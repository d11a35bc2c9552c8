/*
 * Builds a menu of exclusive choices, with "None" first and then one entry for each game system,
 * and keeps every action paired with its system. A click emits the paired system, while showSystem
 * and setChoosable only change how the entries look and respond.
 */
#include "ui/game_system_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>

#include "core/dice/game_systems.h"

namespace tablelink {

namespace {

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

GameSystemMenu::GameSystemMenu(QWidget* parent) : QMenu(tr("&Game system"), parent) {
    setObjectName(QStringLiteral("GameSystem1"));
    setFont(QApplication::font("QMenu"));
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    const auto add = [this](const QString& caption, const GameSystem* system) {
        QAction* action = addAction(caption);
        action->setCheckable(true);
        m_group->addAction(action);
        m_entries.emplace_back(action, system);
        // Uses triggered rather than toggled because setChecked does not emit it, so showSystem
        // can move the mark without announcing a choice.
        connect(action, &QAction::triggered, this, [this, system] { emit systemChosen(system); });
    };
    add(tr("None"), nullptr);
    for (const GameSystem* system : gameSystems())
        add(qText(system->displayName()) + " (" + qText(system->id()) + ')', system);
    showSystem(nullptr);
}

void GameSystemMenu::showSystem(const GameSystem* system) {
    // A null system matches the "None" entry, which was added with a null pointer.
    for (const auto& [action, entry] : m_entries)
        action->setChecked(entry == system);
}

void GameSystemMenu::setChoosable(bool choosable) {
    for (const auto& [action, entry] : m_entries)
        action->setEnabled(choosable);
}

} // namespace tablelink
