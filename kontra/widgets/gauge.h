#pragma once
#include <QProgressBar>

// A progress bar that ignores values outside its range and paints a new
// value at once, even while a handler holds the window.
class Gauge : public QProgressBar {
    Q_OBJECT
public:
    Gauge(int minimum, int maximum, QWidget* parent = nullptr);

    int progress() const;
    void setProgress(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint shows: the filled length in pixels and the text.
    struct Drawing {
        int filled = -1;
        QString text;
        bool operator==(const Drawing&) const = default;
    };
    Drawing drawing() const;
    Drawing painted_;
};
