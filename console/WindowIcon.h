#pragma once
// The icon of the desktop entry, built into the program.
#include <QIcon>

QIcon WindowIcon();
