#include "picture_frame.h"

#include <QPainter>
#include <QStyle>

PictureFrame::PictureFrame(const QString& svgPath, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), renderer_(svgPath), alignment_(alignment)
{
}

QSize PictureFrame::pictureSize() const
{
    return renderer_.defaultSize();
}

QRect PictureFrame::pictureRect() const
{
    return QStyle::alignedRect(layoutDirection(), alignment_, pictureSize(), rect());
}

void PictureFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    renderer_.render(&painter, pictureRect());
}
