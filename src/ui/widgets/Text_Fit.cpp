/*
 * Fits texts to narrow controls by shrinking a button's font or by widening a menu button. Both
 * measure the caption through StripMnemonic, since a mnemonic mark takes no room on screen.
 */
#include "ui/widgets/Text_Fit.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

// Pixels a button keeps between its caption and its edges.
constexpr int CaptionEdges = 4;

} // namespace

QString StripMnemonic(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // "Save && &Exit" becomes "Save & Exit"; a lone ampersand at the very end is dropped
            // too.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

void ShowTextFromStart(QLineEdit& edit, const QString& text)
{
    edit.setText(text);
    edit.setCursorPosition(0);
}

void FitCaptionFont(QAbstractButton& button)
{
    const QString caption = StripMnemonic(button.text());
    QFont font = button.font();
    if (font.pointSizeF() <= 0) // a font sized in pixels is left as it is
        return;
    while (font.pointSizeF() > 6
        && QFontMetrics(font).horizontalAdvance(caption) + CaptionEdges > button.width()) {
        // Goes down by half points and stops at 6, even if the caption is still too wide.
        font.setPointSizeF(qMax(6.0, font.pointSizeF() - 0.5));
    }
    if (font != button.font())
        button.setFont(font);
}

void FitMenuButton(QToolButton& button, const QStringList& captions)
{
    QStyleOptionToolButton option;
    option.initFrom(&button);
    const int arrow = qMax(2, button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button) - 5);
    int widest = 0;
    for (const QString& caption : captions)
        widest = qMax(widest, button.fontMetrics().horizontalAdvance(StripMnemonic(caption)));
    // The arrow's room counts twice: a 60-pixel caption with arrow 7 needs 60 + 14 + 8 = 82. A
    // larger minimum already set is kept.
    button.setMinimumWidth(qMax(button.minimumWidth(), widest + 2 * arrow + 2 * CaptionEdges));
}
