// The real window in English and in Russian: the texts it adds around its
// fixed parts (the status line's menu and box, the save dialog) and Qt's own
// (standard buttons, the file dialog's) follow the language in use, while
// the window's captions and the log lines of a command against the virtual
// dispenser stay exactly as they are.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <algorithm>

#include "Language.h"
#include "QtLanguage.h"
#include "WindowBench.h"

Q_DECLARE_METATYPE(TLanguage)

namespace {

// The texts of every button, label and field in the client area, the menus'
// and their items', and the window's title.
QStringList FixedTexts(const TForm1& Window) {
  QStringList Texts{Window.windowTitle()};
  for (const QWidget* Control : Window.ClientArea->findChildren<QWidget*>()) {
    if (const auto* Button = qobject_cast<const QAbstractButton*>(Control)) Texts << Button->text();
    if (const auto* Label = qobject_cast<const QLabel*>(Control)) Texts << Label->text();
    if (const auto* Edit = qobject_cast<const QLineEdit*>(Control)) Texts << Edit->text();
  }
  for (const QMenu* Menu : {Window.About, Window.Journal1}) {
    Texts << Menu->title();
    for (const QAction* Item : Menu->actions()) Texts << Item->text();
  }
  return Texts;
}

// The buttons' texts of Dialog's button box, in order.
QStringList ButtonTexts(const QWidget& Dialog) {
  QStringList Texts;
  for (const QAbstractButton* Button : Dialog.findChild<QDialogButtonBox*>()->buttons()) Texts << Button->text();
  std::sort(Texts.begin(), Texts.end());
  return Texts;
}

}  // namespace

class TConsoleLanguageTest : public TWindowBench {
  Q_OBJECT

 private slots:
  void init() { StartBench(); }
  void cleanup();

  void OnlyTheAddedTextsFollowTheLanguage();
  void QtTranslationOnlyForRussian_data();
  void QtTranslationOnlyForRussian();

 private:
  struct TSeen {
    QStringList Fixed;
    QStringList Log;
    QStringList Added;
  };
  // A window made in Language after Qt has been told it, as the program's
  // main does: its fixed texts, the log of Init and Status, and the texts it
  // and Qt add around them.
  TSeen SeenIn(TLanguage Language);
  // The save dialog's title and buttons, as shown and then cancelled.
  QStringList SaveDialogTexts();

  QTranslator* FTranslation = nullptr;
};

void TConsoleLanguageTest::cleanup() {
  StopBench();
  delete FTranslation;  // uninstalls it
  FTranslation = nullptr;
  UseLanguage(TLanguage::English);
  UseLanguageInQt(*qApp);
}

TConsoleLanguageTest::TSeen TConsoleLanguageTest::SeenIn(TLanguage Language) {
  DropWindow();
  delete FTranslation;
  UseLanguage(Language);
  FTranslation = UseLanguageInQt(*qApp);
  MakeWindow();
  TSeen Seen;
  Seen.Fixed = FixedTexts(*FWindow);
  OpenPortTwo();
  QTest::mouseClick(FWindow->ButtonStatus, Qt::LeftButton);
  Seen.Log = LogLines();

  for (const QAction* Item : FWindow->StatusLine->actions()) Seen.Added << Item->text();
  FWindow->StatusLine->findChild<QAction*>(QStringLiteral("ShowStatus"))->trigger();
  QMessageBox* Box = nullptr;
  [&] { QTRY_VERIFY((Box = FWindow->findChild<QMessageBox*>(QStringLiteral("CopyableText"))) && Box->isVisible()); }();
  if (Box == nullptr) return Seen;
  Seen.Added << Box->windowTitle();
  Box->button(QMessageBox::Ok)->click();
  Seen.Added << SaveDialogTexts();
  return Seen;
}

QStringList TConsoleLanguageTest::SaveDialogTexts() {
  QStringList Texts;
  QTimer Poll;
  connect(&Poll, &QTimer::timeout, [&] {
    auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (Dialog == nullptr || !Dialog->isVisible()) return;
    Texts << Dialog->windowTitle() << ButtonTexts(*Dialog);
    Dialog->reject();
  });
  Poll.start(5);
  FWindow->SaveLogAs->trigger();  // returns once the dialog has gone
  return Texts;
}

void TConsoleLanguageTest::OnlyTheAddedTextsFollowTheLanguage() {
  const TSeen English = SeenIn(TLanguage::English);
  const TSeen Russian = SeenIn(TLanguage::Russian);
  QCOMPARE(Russian.Fixed, English.Fixed);
  QVERIFY(English.Fixed.contains(QStringLiteral("UpperDisp")) && English.Fixed.contains(QStringLiteral("Журнал")));
  QCOMPARE(Russian.Log, English.Log);
  QCOMPARE(English.Log.size(), 6);
  QCOMPARE(English.Log.last(), QStringLiteral("110 : Error couse: Good"));
  QCOMPARE(English.Added,
           (QStringList{QStringLiteral("Copy"), QStringLiteral("Show all…"), QStringLiteral("Status"),
                        QStringLiteral("Save the log as"), QStringLiteral("&Save"), QStringLiteral("Cancel")}));
  QCOMPARE(Russian.Added, (QStringList{QStringLiteral("Копировать"), QStringLiteral("Показать целиком…"),
                                       QStringLiteral("Строка состояния"), QStringLiteral("Сохранить журнал как"),
                                       QStringLiteral("&Сохранить"), QStringLiteral("Отмена")}));
}

void TConsoleLanguageTest::QtTranslationOnlyForRussian_data() {
  QTest::addColumn<TLanguage>("Language");
  QTest::addColumn<bool>("Installed");
  QTest::addColumn<QString>("Cancel");
  QTest::addColumn<QLocale::Language>("Locale");
  QTest::newRow("English") << TLanguage::English << false << QStringLiteral("Cancel") << QLocale::English;
  QTest::newRow("Russian") << TLanguage::Russian << true << QStringLiteral("Отмена") << QLocale::Russian;
}

void TConsoleLanguageTest::QtTranslationOnlyForRussian() {
  QFETCH(TLanguage, Language);
  QFETCH(bool, Installed);
  QFETCH(QString, Cancel);
  QFETCH(QLocale::Language, Locale);
  UseLanguage(Language);
  FTranslation = UseLanguageInQt(*qApp);
  QCOMPARE(FTranslation != nullptr, Installed);
  QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), Cancel);
  QCOMPARE(QLocale().language(), Locale);
}

QTEST_MAIN(TConsoleLanguageTest)
#include "ConsoleLanguageTest.moc"
