#pragma once
// Texts that controls show whole, or from their start.
#include <QStringList>

class QAbstractButton;
class QLineEdit;
class QToolButton;

// A caption as drawn and read aloud: "&&" is one ampersand, a single "&"
// marks the mnemonic and is not drawn.
QString StripMnemonic(const QString& text);

// Sets Edit's text with the cursor at its start: a text wider than the box
// shows its first characters (a plain setText leaves the cursor at the end
// and the box scrolled to it, the first letters out of sight).
void ShowTextFromStart(QLineEdit& edit, const QString& text);

// A button of a fixed size whose caption is wider than the button in its
// font gets a smaller font, down to 6 points, so the caption shows whole.
void FitCaptionFont(QAbstractButton& button);

// A tool button that drops its menu down on a click draws the menu's arrow
// in its right corner, over the caption's room: the button is made at
// least as wide as the widest of Captions beside that arrow.
void FitMenuButton(QToolButton& button, const QStringList& captions);
