#pragma once

// The program's targets and auto-assign rules, from the main window's own
// list, so the mapping is tested against the real one.

class TPreviewMapping;

void AddProgramTargetsAndRules(TPreviewMapping &aMapping);
