#include "QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Language.h"

QTranslator* UseLanguageInQt(QCoreApplication& Application) {
  if (LanguageInUse() != TLanguage::Russian) {
    // An English-speaking user's own conventions (dates in the file dialog)
    // stay; any other language's give way to English ones.
    QLocale::setDefault(QLocale::system().language() == QLocale::English ? QLocale::system()
                                                                         : QLocale(QLocale::English));
    return nullptr;
  }
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  auto* Translation = new QTranslator(&Application);
  if (Translation->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(Translation))
    return Translation;
  delete Translation;
  return nullptr;
}
