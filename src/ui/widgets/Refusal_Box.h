#pragma once
// What a window does with a refusal the model raises: a model operation may
// refuse by throwing (ESipError, whose text is the operator's; a value the
// unit does not take), and no exception may leave an event handler, a slot
// or a timer. The handler runs the operation here; the refusal is shown to
// the operator in a box, or, where nobody asked (a timer), written on the
// console.
#include "ui/widgets/Modal_Loop.h"

#include <functional>

// Runs Operation; true when it went through. An exception it raises is
// caught: its text is shown in Box (critical, OK) when Box is set, and
// written on the console as "<what> refused: <text>" otherwise. Box is
// held by value: the operation's own loops cannot take it away.
bool RunShowingRefusal(const char* what, TMessageBoxFunction box, const std::function<void()>& operation);
