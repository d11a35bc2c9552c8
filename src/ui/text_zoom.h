#pragma once
// Ctrl +, Ctrl − and Ctrl 0: the chat log and the chat entry in a larger or smaller text than the
// window's, a point a step. The step is the caller's to keep between runs.

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace tablelink {

class TextZoom : public QObject {
    Q_OBJECT
public:
    static constexpr int kSmallest = -4;
    static constexpr int kLargest = 12;

    // The actions are children of `window`; `zoomed` follow the step, from the window's font.
    TextZoom(QWidget& window, QList<QWidget*> zoomed);

    // Larger, smaller, the window's size: for a menu.
    QList<QAction*> actions() const { return m_actions; }
    int step() const { return m_step; }
    // Held within kSmallest to kLargest.
    void setStep(int step);

signals:
    // The user changed the step.
    void stepChosen(int step);

private:
    void choose(int step);
    void apply();

    QWidget& m_window;
    QList<QPointer<QWidget>> m_zoomed;
    QList<QAction*> m_actions;
    int m_step = 0;
};

} // namespace tablelink
