#pragma once
// Where main() gets the capture panel from. The panel (TMainPanel) is a TPanelHost:
// the entry runs the event loop, routes the other processes' texts to it, and destroys
// it at the end, which is where it saves its settings.

#include "shell/ProgramEntry.h"

std::unique_ptr<TPanelHost> CreateMainPanel(const TProgramStart &start);
