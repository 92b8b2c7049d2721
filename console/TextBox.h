#pragma once
// A box that shows a text the operator may want to keep (the whole status
// line, the journal's folder): the text can be selected and copied.
#include <QString>

class QWidget;

// Opens the box over Owner and returns at once; it closes with OK.
void ShowCopyableText(QWidget* Owner, const QString& Title, const QString& Text);
