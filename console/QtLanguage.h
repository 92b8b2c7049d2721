#pragma once
// Qt's own texts (the file dialog, the standard buttons of message boxes,
// the line edits' context menus) and its locale follow the language in use,
// as the texts the window adds do.
class QCoreApplication;
class QTranslator;

// For Russian: Qt's Russian translation, when installed (a missing one
// leaves Qt's texts English), and the Russian locale. For English: an
// English locale. Returns the translation it installed, owned by
// Application, or null.
QTranslator* UseLanguageInQt(QCoreApplication& Application);
