#pragma once
// Texts written into the comma-separated files the program exports, which
// operators open in spreadsheets.
#include <QByteArray>

// A text that came from a unit, a file, a server or the database, safe to
// open in a spreadsheet: one starting with "=", "+", "-", "@", a tab or a
// carriage return gets a leading apostrophe, so that a spreadsheet shows it
// as text and never runs it as a formula. A plain negative number ("-5",
// "-0.25") stays a number. Every export writes such texts through it.
QByteArray FormulaGuarded(const QByteArray& text);
