#include "common/programwindow.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kv {

namespace {

// Fixes a dialog's size when it is shown and centres it each time. What its layout needs and the
// window manager's frame are known for sure only once it stands on the screen: at its first exposure
// after each showing both are taken again (from the second showing on, nothing moves then).
class FixedDialogPlacer : public QObject {
public:
    FixedDialogPlacer(QDialog& dialog, QSize size) : QObject(&dialog), dialog_(dialog), size_(size) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show) {
            fixSize();
            if (QWindow* w = dialog_.windowHandle(); w && w != window_) {
                window_ = w;
                w->installEventFilter(this);
            }
            exposedSinceShown_ = false;
            centre();
        } else if (watched == window_ && event->type() == QEvent::Expose && !exposedSinceShown_ &&
                   window_->isExposed()) {
            exposedSinceShown_ = true;
            fixSize();
            centre();
        }
        return false;
    }

private:
    // Its own size, or the one it takes at its first showing (its layout's, or what it was resized
    // to), grown where what it holds needs more: what it needs is known for sure once it is shown.
    void fixSize() {
        if (!size_.isValid()) size_ = dialog_.size();
        const QSize size = size_.expandedTo(dialog_.minimumSizeHint());
        if (dialog_.minimumSize() != size || dialog_.maximumSize() != size) dialog_.setFixedSize(size);
    }

    void centre() {
        const QScreen* screen = dialog_.screen() ? dialog_.screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect area = dialog_.geometry();
        const QRect frame = dialog_.frameGeometry();
        const QMargins margins(area.left() - frame.left(), area.top() - frame.top(),
                               frame.right() - area.right(), frame.bottom() - area.bottom());
        QRect framed(QPoint(), area.size().grownBy(margins));
        framed.moveCenter(screen->availableGeometry().center());
        const QPoint at = framed.topLeft() + QPoint(margins.left(), margins.top());
        if (at != area.topLeft()) dialog_.setGeometry(QRect(at, area.size()));
    }

    QDialog& dialog_;
    QSize size_;
    QWindow* window_ = nullptr;
    bool exposedSinceShown_ = false;
};

}  // namespace

QPoint keptOnScreen(const QRect& placed, const QScreen* screen) {
    if (!screen) return placed.topLeft();
    const QRect free = screen->availableGeometry();
    return {std::clamp(placed.left(), free.left(),
                       std::max(free.left(), free.right() - kFrameAllowance.width() - placed.width())),
            std::clamp(placed.top(), free.top(),
                       std::max(free.top(), free.bottom() - kFrameAllowance.height() - placed.height()))};
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/icons/program-%1.png").arg(size), QSize(size, size));
    return icon;
}

void showFrame(QWidget& frame) {
    if (const QScreen* sc = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen())
        frame.setGeometry(sc->availableGeometry());
    frame.showMaximized();
}

void makeFixedDialog(QDialog& dialog, QSize size) {
    // the frame's buttons come from these hints alone: no minimise, no maximise; a window manager
    // that draws its buttons whatever the window asks still finds the size fixed and cannot maximise
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    if (size.isValid()) dialog.setFixedSize(size);
    new FixedDialogPlacer(dialog, size);
}

}  // namespace kv
