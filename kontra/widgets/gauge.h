#pragma once
#include <QWidget>

// A horizontal progress gauge drawn as a row of blocks.  It ignores values
// outside its range, and paints at once, even while a handler holds the
// window, whenever a new value changes the blocks it shows; a value that
// shows the same blocks paints nothing.
class Gauge : public QWidget {
    Q_OBJECT
public:
    Gauge(int minimum, int maximum, QWidget* parent = nullptr);

    int progress() const;
    void setProgress(int value);
    // How many blocks the present value fills, of blocks().
    int filledBlocks() const;
    int blocks() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect inside() const;
    int minimum_, maximum_, value_;
    int paintedBlocks_ = -1;
};
