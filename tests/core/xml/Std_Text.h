#pragma once
// Bytes as a std::string, for gtest's comparisons and messages.
#include <QByteArray>

#include <string>

inline std::string S(const QByteArray& b) { return b.toStdString(); }
