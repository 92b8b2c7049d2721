#include "FolderOpener.h"

#include <QPointer>
#include <QProcess>
#include <QWidget>

#include "TextBox.h"
#include "Translate.h"

namespace {

// The last line xdg-open wrote to its standard error, which names what it
// missed ("no method available for opening ..."), or its exit status.
QString FailureReason(QProcess& Opener) {
  const QStringList Lines =
      QString::fromLocal8Bit(Opener.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (!Lines.isEmpty()) return Lines.last().trimmed();
  return QString::fromStdString(Tr("exit status {1}", {std::to_string(Opener.exitCode())}));
}

}  // namespace

void OpenFolder(QWidget* Owner, const QString& Title, const QString& Folder) {
  // Not the window's child: a file manager that xdg-open runs in the
  // foreground outlives the console instead of being killed with it.
  auto* Opener = new QProcess;
  Opener->setProgram(QStringLiteral("xdg-open"));
  Opener->setArguments({Folder});
  Opener->setProcessChannelMode(QProcess::ForwardedOutputChannel);
  const QPointer<QWidget> Window(Owner);
  auto Explain = [Window, Title, Folder](const std::string& Why) {
    if (Window) ShowCopyableText(Window, Title, Folder + QStringLiteral("\n\n") + QString::fromStdString(Why));
  };
  QObject::connect(Opener, &QProcess::errorOccurred, [Opener, Explain](QProcess::ProcessError Error) {
    if (Error != QProcess::FailedToStart) return;
    Explain(Tr("No program that opens folders was found (xdg-open, from the xdg-utils package)."));
    Opener->deleteLater();
  });
  QObject::connect(Opener, &QProcess::finished, [Opener, Explain](int Status, QProcess::ExitStatus How) {
    if (How != QProcess::NormalExit || Status != 0)
      Explain(Tr("xdg-open could not open it: {1}", {FailureReason(*Opener).toStdString()}));
    Opener->deleteLater();
  });
  Opener->start();
}
