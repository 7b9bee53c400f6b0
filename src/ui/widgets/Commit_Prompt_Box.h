#pragma once
// A question or notice of a unit commit shown as a message box: the box's
// icon follows its kind, a question offers Yes and No, a notice OK.
#include "base/Unit_Commit_Prompt.h"

#include "ui/widgets/Modal_Loop.h"

// Beeps when the prompt asks for it; answers true for Yes and for a notice.
bool ShowCommitPromptBox(const TUnit_Commit_Prompt& prompt, const TMessageBoxFunction& show);
