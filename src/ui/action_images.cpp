#include "ui/action_images.h"

#include <QPainter>
#include <QPixmap>

namespace tablelink {

namespace {

constexpr int kSize = 16;

const QColor kOutline(40, 40, 48);
const QColor kCable(64, 64, 72);
const QColor kPlug(96, 128, 200);
const QColor kSocket(200, 200, 208);
const QColor kProng(232, 200, 64);
const QColor kSpark(224, 48, 32);
const QColor kScreen(176, 120, 64);
const QColor kScreenShade(128, 80, 40);
const QColor kDie(250, 250, 250);

// Pixel art: a rectangle given by its inclusive pixel bounds, filled, with a one-pixel border.
void box(QPainter& p, int left, int top, int right, int bottom, const QColor& fill) {
    p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), kOutline);
    if (right - left >= 2 && bottom - top >= 2)
        p.fillRect(QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1)), fill);
}

void pixels(QPainter& p, int left, int top, int right, int bottom, const QColor& colour) {
    p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), colour);
}

// A plug whose body ends at `bodyRight`, prongs reaching `prongRight`, cable from the left edge.
void plug(QPainter& p, int bodyRight, int prongRight) {
    pixels(p, 0, 7, bodyRight - 5, 8, kCable);
    box(p, bodyRight - 4, 4, bodyRight, 11, kPlug);
    if (prongRight > bodyRight) {
        pixels(p, bodyRight + 1, 5, prongRight, 6, kProng);
        pixels(p, bodyRight + 1, 9, prongRight, 10, kProng);
    }
}

// A socket whose body starts at `bodyLeft`, cable to the right edge.
void socket(QPainter& p, int bodyLeft) {
    box(p, bodyLeft, 3, bodyLeft + 4, 12, kSocket);
    pixels(p, bodyLeft + 1, 5, bodyLeft + 1, 6, kOutline); // the holes the prongs go into
    pixels(p, bodyLeft + 1, 9, bodyLeft + 1, 10, kOutline);
    pixels(p, bodyLeft + 5, 7, kSize - 1, 8, kCable);
}

void drawConnect(QPainter& p) {
    plug(p, 7, 7);
    socket(p, 8);
}

void drawDisconnect(QPainter& p) {
    plug(p, 5, 7);
    socket(p, 11);
    // A small mark in the gap says the two are apart.
    pixels(p, 9, 2, 9, 3, kSpark);
    pixels(p, 9, 12, 9, 13, kSpark);
}

void drawPlayMode(QPainter& p) {
    // A three-panel screen standing open towards the viewer, the side panels turned inwards.
    const QPolygon left({QPoint(0, 3), QPoint(4, 1), QPoint(4, 11), QPoint(0, 12)});
    const QPolygon middle({QPoint(4, 1), QPoint(11, 1), QPoint(11, 11), QPoint(4, 11)});
    const QPolygon right({QPoint(11, 1), QPoint(15, 3), QPoint(15, 12), QPoint(11, 11)});
    p.setPen(kOutline);
    p.setBrush(kScreenShade);
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.setBrush(kScreen);
    p.drawPolygon(middle);
    // The die in front of it, showing three.
    box(p, 5, 7, 13, 15, kDie);
    pixels(p, 7, 9, 7, 9, kOutline);
    pixels(p, 9, 11, 9, 11, kOutline);
    pixels(p, 11, 13, 11, 13, kOutline);
}

} // namespace

QImage actionImage(ActionImage which) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    switch (which) {
    case ActionImage::Connect:
        drawConnect(painter);
        break;
    case ActionImage::Disconnect:
        drawDisconnect(painter);
        break;
    case ActionImage::PlayMode:
        drawPlayMode(painter);
        break;
    }
    return image;
}

QIcon actionIcon(ActionImage which) {
    return QIcon(QPixmap::fromImage(actionImage(which)));
}

} // namespace tablelink
