#pragma once
// A window of a fixed size that takes the size its layout needs.
class QSize;
class QWidget;

// Holds Window at the size its layout asks for, never smaller than Least
// (the size it is meant to open at): fixed there, so the operator does not
// resize it, and fitted again whenever the layout changes (a row shown or
// hidden, a caption or the font changed). A size fixed below the layout's
// need squeezes the rows under their own height, drawn over each other.
void HoldLaidOutSize(QWidget& window, const QSize& least);
