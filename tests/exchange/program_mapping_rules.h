#pragma once

// The program's targets and auto-assign rules as the main window registers
// them, so the mapping can be tested against the real list.

class TPreviewMapping;

void AddProgramTargetsAndRules(TPreviewMapping &aMapping);
