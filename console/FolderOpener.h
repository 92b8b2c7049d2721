#pragma once
// Opens a folder in the desktop's file manager through xdg-open. Where
// xdg-open is missing, or finds nothing that opens folders, the operator
// still learns where the folder is, and why it did not open, in a box whose
// text can be copied: the folder on its first line.
#include <QString>

class QWidget;

// Returns at once; the box, if one is needed, comes over Owner when
// xdg-open has ended.
void OpenFolder(QWidget* Owner, const QString& Title, const QString& Folder);
