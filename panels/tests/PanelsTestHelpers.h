#pragma once
// Lookups and stacks shared by the panel tests.

#include <QWidget>

#include <gtest/gtest.h>

#include "DefaultParams.h"
#include "QVXMParams.h"

namespace PanelsTest {

template <typename T>
T* child(const QWidget* panel, const char* name)
{
    T* found = panel->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A four-layer stack of engine defaults whose layer 0 the caller adjusts.
struct Stack {
    Stack()
        : stack(4)
    {
    }
    Stack(const Stack& other)
        : stack(&other.stack)
    {
    }
    VXMParams& p() { return stack.params[0]; }
    QVXMParams stack;
};

} // namespace PanelsTest
