#pragma once
// A rectangle in a test's failure message as its place and size, not its
// bytes.
#include <QRect>

#include <ostream>

inline void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << "(" << rect.left() << ", " << rect.top() << ") " << rect.width() << " x " << rect.height();
}
