/*
 * Appends lines to one shared list, trims it, mirrors them to stderr and then signals the
 * listeners.
 */
#include "util/Console.h"

#include <cstdio>

TConsole& TConsole::Instance()
{
    static TConsole console;
    return console;
}

void TConsole::AddLine(const QByteArray& text)
{
    m_lines.append(text);
    // Dropping 10,000 lines at once, past 110,000, makes removals rare instead of one per new
    // line.
    if (m_lines.size() > MaxLines + TrimStep)
        m_lines.remove(0, TrimStep);
    if (m_mirror) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fputc('\n', stderr);
    }
    emit lineAdded(text);
}

void TConsole::Clear()
{
    m_lines.clear();
    emit cleared();
}

QByteArray PeerText(const QByteArray& text, int maxLength)
{
    // The floor of 4 leaves room for one character before the dots.
    const int keep = qMax(maxLength, 4);
    QByteArray out = text.size() > keep ? text.left(keep - 3) + "..." : text;
    for (char& c : out) {
        const quint8 b = quint8(c);
        if (b < 0x20 || (b >= 0x7F && b < 0xA0))
            c = '?';
    }
    return out;
}
