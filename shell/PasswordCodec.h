#pragma once
// The FTP password's file form: the Base64 text of the password protected for this user.

#include "shell/ProgramSettings.h"

class TDataProtection;

// A codec over `protection` (the program's own when none is given).
TPasswordCodec MakePasswordCodec(TDataProtection *protection = nullptr);
