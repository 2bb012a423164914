#pragma once
#include <QSvgRenderer>
#include <QWidget>

// A picture frame that shows an SVG picture at its own pixel size, placed in
// the frame by the given alignment and never stretched.
class PictureFrame : public QWidget {
    Q_OBJECT
public:
    PictureFrame(const QString& svgPath, Qt::Alignment alignment, QWidget* parent);

    QSize pictureSize() const;
    // Where the picture lies in the frame.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer renderer_;
    Qt::Alignment alignment_;
};
