#pragma once
// The panel's road into the editor for a file: a new modal editor window shows the
// panel's file to open (or the dropped file it holds in memory).

class TMainPanel;
class TMainWin;

// Opens TMainPanel::FileToOpen in a new editor window, shown modally; a file that cannot
// be read gives "无法识别的格式！". The window is freed afterwards.
void OpenFileInNewEditor(TMainPanel &panel);

// The editor's paste command for the panel's paste item: true when the window then holds
// a picture.
bool PasteIntoEditor(TMainWin &win);
