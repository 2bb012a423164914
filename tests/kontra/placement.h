#pragma once
// Where the controls of a window sit: each found by its name below the
// window, at its place in its parent's coordinates.

#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>

struct Placed {
    const char* name;
    QRect place;
};

inline void expectPlaces(const QWidget* window, std::initializer_list<Placed> controls)
{
    for (const Placed& c : controls) {
        SCOPED_TRACE(c.name);
        const auto* control = window->findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), c.place);
    }
}
