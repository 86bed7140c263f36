#include "onscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

bool framed(const QWidget *window)
{
    return window->frameGeometry() != window->geometry();
}

void fit(QWidget *window)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int right = frame.right() - avail.right();
    if (right > 0)
        window->move(qMax(avail.left(), frame.left() - right), frame.top());
    const int below = frame.bottom() - avail.bottom();
    if (below > 0)
        window->resize(window->width(), window->height() - below);
}

// An X11 window manager frames the window after it is mapped and moves it
// into the frame. No fit before that: a resize then would have Qt place the
// window itself, not its frame, where move() put it.
class FitWhenFramed : public QObject
{
public:
    explicit FitWhenFramed(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Move && framed(window)) {
            // the fit moves the window itself
            window->removeEventFilter(this);
            fit(window);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void keepOnScreen(QWidget *window)
{
    if (framed(window))
        fit(window);
    else
        new FitWhenFramed(window);
}
