/*
 * Decides by the first character whether a text needs an apostrophe, and lets plain negative
 * numbers through unchanged.
 */
#include "util/Csv_Text.h"

// "-" followed by a plain decimal number: a negative figure, read as one.
static bool IsNegativeNumber(const QByteArray& text)
{
    if (text.size() < 2 || text[0] != '-')
        return false;
    // At least one digit and at most one point are needed: "-.5" and "-5." pass, "-." and "-1e5"
    // do not.
    bool digits = false, point = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

QByteArray FormulaGuarded(const QByteArray& text)
{
    if (text.isEmpty())
        return text;
    const char first = text[0];
    const bool formula = first == '=' || first == '+' || first == '@' || first == '\t' || first == '\r'
        || (first == '-' && !IsNegativeNumber(text));
    return formula ? '\'' + text : text;
}
