#pragma once
// The bar below the chat log that searches it: Enter steps to the next match, Shift+Enter to the
// one before, Esc closes.

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tablelink {

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QLineEdit& field() { return *m_field; }
    // "3 / 12", or that nothing matches.
    void showCount(int current, int total);

signals:
    void textChanged(const QString& text);
    void step(bool backwards);
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QLabel* m_count;
};

} // namespace tablelink
