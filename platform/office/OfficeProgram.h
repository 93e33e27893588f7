#pragma once
// Finding and starting the Office suite (LibreOffice) that stands in for Word and
// PowerPoint. Always started with an argument vector, never through a shell.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace office {

// The suite's own program folders, looked in after PATH.
QStringList DefaultOfficeProgramFolders();
// The first executable "soffice" in the PATH-style list, else in one of the folders;
// empty when there is none.
QString FindOfficeProgram(const QByteArray &pathList, const QStringList &programFolders);
// The same with this process's PATH and the default folders.
QString FindOfficeProgram();

// Starts the suite detached, the running instance or a new one, on a new untitled
// document made from `file`. False when the program could not be started.
bool StartOfficeWithNewDocument(const QString &program, const QString &file);

} // namespace office
