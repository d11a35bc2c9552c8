#include "ui/designed_layout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace tablelink {

namespace {

// The face the form was drawn for.
constexpr int kDesignPixels = 12;

// How much larger than the design's face the form's font is; never smaller than the design.
double fontScale(const QWidget& form) {
    QFont designed = form.font();
    designed.setPixelSize(kDesignPixels);
    const int designHeight = QFontMetrics(designed).height();
    return std::max(1.0, static_cast<double>(form.fontMetrics().height()) / designHeight);
}

int scaled(int length, double scale) {
    return static_cast<int>(std::lround(length * scale));
}

// One axis: the spans [from, to) as placed and the length each needs. Each edge moves by as
// much as the spans ending there must grow beyond the moves of their own starts, and never less
// than the edge before it, so what lies beyond a grown span moves along and nothing overlaps.
struct Span {
    int from;
    int to;
    int need;
};

std::map<int, int> edgeMoves(const std::vector<Span>& spans) {
    std::map<int, int> moves;
    for (const Span& span : spans) {
        moves.emplace(span.from, 0);
        moves.emplace(span.to, 0);
    }
    int previous = 0;
    for (auto& [edge, move] : moves) {
        move = previous;
        for (const Span& span : spans) {
            if (span.to == edge)
                move = std::max(move, moves.at(span.from) + span.need - (span.to - span.from));
        }
        previous = move;
    }
    return moves;
}

// How far `at` moves: as far as the last edge at or before it.
int moveAt(const std::map<int, int>& moves, int at) {
    auto after = moves.upper_bound(at);
    return after == moves.begin() ? 0 : std::prev(after)->second;
}

} // namespace

struct DesignedLayout::Placed {
    QLayoutItem* item;
    QRect designed;
    Fit fit;
};

struct DesignedLayout::Grown {
    QList<QRect> rects;
    QSize size;
};

DesignedLayout::DesignedLayout(QWidget* form, QSize designed)
    : QLayout(form), m_designed(designed) {
    setContentsMargins(0, 0, 0, 0);
}

DesignedLayout::~DesignedLayout() {
    for (Placed* placed : std::as_const(m_items)) {
        delete placed->item;
        delete placed;
    }
}

void DesignedLayout::addWidget(QWidget* widget, QRect designed, Fit fit, Qt::Alignment alignment) {
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    item->setAlignment(alignment);
    m_items.append(new Placed{item, designed, fit});
    invalidate();
}

// Only through addWidget, which knows where the item goes.
void DesignedLayout::addItem(QLayoutItem* item) {
    m_items.append(new Placed{item, QRect(), Fit::Scaled});
    invalidate();
}

QLayoutItem* DesignedLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index]->item : nullptr;
}

QLayoutItem* DesignedLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    Placed* placed = m_items.takeAt(index);
    QLayoutItem* item = placed->item;
    delete placed;
    invalidate();
    return item;
}

int DesignedLayout::count() const {
    return static_cast<int>(m_items.size());
}

QSize DesignedLayout::needOf(const Placed& placed) const {
    QWidget* widget = placed.item->widget();
    if (widget == nullptr || placed.item->isEmpty())
        return {};
    if (const auto* own = dynamic_cast<const DesignedLayout*>(widget->layout()))
        return own->grownSize();
    switch (placed.fit) {
    case Fit::Scaled:
        return {};
    case Fit::TextWidth:
        return {placed.item->minimumSize().width(), widget->fontMetrics().height()};
    case Fit::Text:
        return placed.item->minimumSize();
    }
    return {};
}

const DesignedLayout::Grown& DesignedLayout::grown() const {
    if (m_grown)
        return *m_grown;
    const double scale = parentWidget() != nullptr ? fontScale(*parentWidget()) : 1.0;
    QList<QRect> rects;
    std::vector<Span> across;
    std::vector<Span> down;
    for (const Placed* placed : m_items) {
        const QRect& d = placed->designed;
        const QRect rect(QPoint(scaled(d.left(), scale), scaled(d.top(), scale)),
                         QPoint(scaled(d.left() + d.width(), scale) - 1,
                                scaled(d.top() + d.height(), scale) - 1));
        rects.append(rect);
        const QSize need = needOf(*placed);
        across.push_back({rect.left(), rect.left() + rect.width(), need.width()});
        down.push_back({rect.top(), rect.top() + rect.height(), need.height()});
    }
    const std::map<int, int> moveAcross = edgeMoves(across);
    const std::map<int, int> moveDown = edgeMoves(down);
    for (QRect& rect : rects) {
        const int right = rect.left() + rect.width();
        const int bottom = rect.top() + rect.height();
        rect = QRect(
            QPoint(rect.left() + moveAt(moveAcross, rect.left()),
                   rect.top() + moveAt(moveDown, rect.top())),
            QPoint(right + moveAt(moveAcross, right) - 1, bottom + moveAt(moveDown, bottom) - 1));
    }
    const int width = scaled(m_designed.width(), scale);
    const int height = scaled(m_designed.height(), scale);
    m_grown = std::make_unique<Grown>(
        Grown{rects, QSize(width + moveAt(moveAcross, width), height + moveAt(moveDown, height))});
    return *m_grown;
}

QSize DesignedLayout::grownSize() const {
    return grown().size;
}

QSize DesignedLayout::sizeHint() const {
    return grownSize();
}

QSize DesignedLayout::minimumSize() const {
    return grownSize();
}

void DesignedLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const Grown& placed = grown();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items[i]->item;
        // Unaligned, a widget takes its place whole, as designed, whatever its size policy says.
        QWidget* widget = item->widget();
        if (item->alignment() == Qt::Alignment() && widget != nullptr)
            widget->setGeometry(placed.rects[i]);
        else
            item->setGeometry(placed.rects[i]);
        // Its own rows at once, not when a hidden form is first shown.
        if (auto* own =
                widget != nullptr ? dynamic_cast<DesignedLayout*>(widget->layout()) : nullptr)
            own->setGeometry(QRect(QPoint(), placed.rects[i].size()));
    }
}

void DesignedLayout::invalidate() {
    m_grown.reset();
    QLayout::invalidate();
}

} // namespace tablelink
