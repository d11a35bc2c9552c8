#pragma once
// A line field that, while it does not have the focus, shows a text too long for it cut at the end
// with "…", so that a long name reads from its start ("Player花…" rather than "layer花子").
// Editing shows and edits the whole text.

#include <QLineEdit>

namespace tablelink {

class ElidingLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ElidingLineEdit(QWidget* parent = nullptr);

    // True while the field draws a shortened text.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};

} // namespace tablelink
