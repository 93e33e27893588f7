#pragma once
// Where main() gets the capture panel from.

#include "shell/ProgramEntry.h"

std::unique_ptr<TPanelHost> CreateMainPanel(const TProgramStart &start);
