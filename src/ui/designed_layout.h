#pragma once
// A form laid out by hand, pixel by pixel, that still makes room for its texts. Each widget
// sits in the rectangle it was designed in as long as its text fits there; where one needs more
// (a larger desktop font, a longer translation) its column widens or its row grows, and
// everything to the right of it or below it moves along, so no caption is clipped and nothing
// overlaps. At the font the form was drawn for, the widgets stand exactly where designed.
//
// The whole form first grows with its font from the one it was drawn for (a 12-pixel face), as
// the fields and buttons need; then a caption that still does not fit (a translation longer than
// the original) widens its own column or row.

#include <QLayout>
#include <QList>
#include <QRect>

#include <memory>

namespace tablelink {

class DesignedLayout : public QLayout {
public:
    // What must fit in a widget's place beyond the form's growth with its font.
    enum class Fit {
        Scaled,    // nothing: a field or a button, whose style's minimum is not its text
        TextWidth, // the width of its caption: a check box, a radio button
        Text,      // its whole size hint: a label
    };

    // `designed`: the form's size as drawn, its right and bottom margins included. Placed in
    // `form` from its top left corner, inside any title a group box keeps there.
    DesignedLayout(QWidget* form, QSize designed);
    ~DesignedLayout() override;

    // `widget` in `designed`; with an alignment it keeps its own size hint inside it there. A
    // widget laid out by a DesignedLayout of its own needs the size that one grew to.
    void addWidget(QWidget* widget, QRect designed, Fit fit, Qt::Alignment alignment = {});

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

    // The size the form takes at its font, with every caption in.
    QSize grownSize() const;

private:
    struct Placed;
    struct Grown;
    const Grown& grown() const;
    QSize needOf(const Placed& placed) const;

    QSize m_designed;
    QList<Placed*> m_items;
    mutable std::unique_ptr<Grown> m_grown;
};

} // namespace tablelink
