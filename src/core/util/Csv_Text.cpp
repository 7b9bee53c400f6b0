#include "util/Csv_Text.h"

QByteArray FormulaGuarded(const QByteArray& text)
{
    if (!text.isEmpty() && (text[0] == '=' || text[0] == '+' || text[0] == '@'))
        return '\'' + text;
    return text;
}
