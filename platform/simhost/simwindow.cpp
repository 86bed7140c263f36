/*
 * A top-level window that shows the simulated host's active document as a page scaled to fit.
 * setShown hides the window on false and, on true, makes it once into the private state's window
 * pointer, places it at the top left of the primary screen and shows it. paintEvent reads the
 * active document from the SimHost singleton and has the host paint the page into the fitted
 * rectangle.
 */
#include "simwindow.h"
#include "onscreen.h"
#include "simhost_p.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

namespace simhost {

SimWindow::SimWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Simulated host"));
    resize(520, 720);
}

void SimWindow::setShown(SimHost::Private *d, bool shown)
{
    // Hiding never makes the window, so it stays null until a first show.
    if (!shown) {
        if (d->window)
            d->window->hide();
        return;
    }
    // No window is made unless the running application is a QApplication.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const bool first = !d->window;
    if (first) {
        d->window = new SimWindow;
        // at the top left, with room beside it for the cutter's window
        d->window->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    }
    d->window->show();
    // Only on the first show, so later shows leave its place as it is.
    if (first)
        keepOnScreen(d->window); // the page whole on a short screen
    d->window->update();
}

void SimWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200));
    SimHost &host = SimHost::instance();
    const Document *doc = host.activeDocument();
    if (!doc) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No document open"));
        return;
    }
    // Example at the starting 520 by 720 size: the area is 488 by 688; for a 210 by 297 page,
    // 488/210 is about 2.32 and 688/297 about 2.32, and the smaller ratio is taken so the whole
    // page fits.
    const QRectF area = QRectF(rect()).adjusted(16, 16, -16, -16);
    const double k
        = qMin(area.width() / doc->pageSize.width(), area.height() / doc->pageSize.height());
    const QSizeF size(doc->pageSize.width() * k, doc->pageSize.height() * k);
    const QRectF page(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
        size.width(), size.height());
    // The shadow is filled before the page so that the page covers all of it but a 3 px edge.
    p.fillRect(page.translated(3, 3), QColor(120, 120, 120));
    host.paintPage(p, *doc, page, false);
    p.setPen(Qt::black);
    p.drawRect(page);
}

} // namespace simhost
