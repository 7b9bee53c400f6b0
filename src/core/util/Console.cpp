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
    if (m_lines.size() > MaxLines + TrimStep)
        m_lines.remove(0, TrimStep);
    if (m_mirror) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fputc('\n', stderr);
    }
    emit lineAdded(text);
}
