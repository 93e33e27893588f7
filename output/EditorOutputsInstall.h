#pragma once
// Fills the editor's output calls with the output windows that are built.
void InstallEditorOutputs();
