#include "WindowIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon WindowIcon() {
  // The resource lives in a static library, where nothing else would pull it in.
  Q_INIT_RESOURCE(WindowIcon);
  // Drawn from the vector at the sizes title bars, task bars and docks ask
  // for, so the icon needs no image plugin at run time.
  QSvgRenderer Renderer(QStringLiteral(":/tovrin-kesmar.svg"));
  QIcon Icon;
  for (const int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap Pixmap(Size, Size);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Renderer.render(&Painter);
    Painter.end();
    Icon.addPixmap(Pixmap);
  }
  return Icon;
}
