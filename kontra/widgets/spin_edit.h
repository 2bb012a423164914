#pragma once
#include <QAbstractSpinBox>

// A whole-number box with arrows.  The arrows (buttons or keys) step by the
// increment and stop at the bounds; the mouse wheel steps nothing.  A typed text that is not a whole number
// reads as the minimum; a typed value out of range reads as the nearer bound
// and is pulled there when the box loses the focus.  changed() is raised when
// the value really changes.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, int step, int value, QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);
    // Arrows only: the text cannot be typed into.
    void setTypingAllowed(bool allowed);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

signals:
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void noteValue();
    int minimum_, maximum_, step_;
    int last_;
};
