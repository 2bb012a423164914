#include "gauge.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

constexpr int frameWidth = 1;
constexpr int blockPitch = 8;  // a block of 6 pixels and a gap of 2
constexpr int blockGap = 2;

}  // namespace

Gauge::Gauge(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), value_(minimum)
{
    // Every pixel is painted here, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int Gauge::progress() const
{
    return value_;
}

// The address scan holds the window while it moves the gauge, so a change
// that shows is painted here and now, not at the next idle repaint.
void Gauge::setProgress(int value)
{
    if (value < minimum_ || value > maximum_ || value == value_)
        return;
    value_ = value;
    if (isVisible() && filledBlocks() != paintedBlocks_)
        repaint();
}

int Gauge::blocks() const
{
    return std::max(0, (inside().width() + blockGap) / blockPitch);
}

int Gauge::filledBlocks() const
{
    const long long range = static_cast<long long>(maximum_) - minimum_;
    if (range <= 0)
        return blocks();
    return static_cast<int>((static_cast<long long>(value_) - minimum_) * blocks() / range);
}

QRect Gauge::inside() const
{
    return rect().adjusted(frameWidth + 1, frameWidth + 1, -frameWidth - 1, -frameWidth - 1);
}

void Gauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    qDrawShadePanel(&painter, rect(), palette(), true, frameWidth);
    const QRect area = inside();
    const int filled = filledBlocks();
    for (int i = 0; i < filled; ++i)
        painter.fillRect(area.x() + i * blockPitch, area.y(), blockPitch - blockGap, area.height(),
                         palette().highlight());
    paintedBlocks_ = filled;
}
