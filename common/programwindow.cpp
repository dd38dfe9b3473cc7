#include "common/programwindow.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "common/msgbox.h"

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace kv {

namespace {

// The frame the window system gave `window`; before it has one (or where it reports none before it is
// exposed), the room kFrameAllowance keeps for it.
QMargins frameOf(const QWidget* window, bool exposed) {
    const QRect area = window->geometry();
    const QRect frame = window->frameGeometry();
    const QMargins margins(area.left() - frame.left(), area.top() - frame.top(), frame.right() - area.right(),
                           frame.bottom() - area.bottom());
    if (exposed || !margins.isNull() || (window->windowFlags() & Qt::FramelessWindowHint)) return margins;
    const int side = kFrameAllowance.width() / 2;
    return QMargins(side, kFrameAllowance.height() - side, side, side);
}

// Where a frame `framed` stands inside `free`: moved in as little as it must, its left and top edges
// (the title bar) kept on the area when it is larger.
QPoint inside(const QRect& framed, const QRect& free) {
    return {std::clamp(framed.left(), free.left(), std::max(free.left(), free.right() + 1 - framed.width())),
            std::clamp(framed.top(), free.top(), std::max(free.top(), free.bottom() + 1 - framed.height()))};
}

// The size a window of `size` takes inside `free` with its frame `margins`: as wide as its title
// bar needs for `title`, no larger than the area, never below `least` nor above `most`.
QSize fittedSize(QSize size, const QString& title, const QMargins& margins, const QRect& free,
                 const QSize& least, const QSize& most) {
    if (!title.isEmpty())
        size.setWidth(std::max(size.width(), titleBarWidth(title) - margins.left() - margins.right()));
    return size.boundedTo(free.size().shrunkBy(margins)).expandedTo(least).boundedTo(most);
}

// Asks the window manager to leave `window` out of the taskbar (most leave out a dialog of an owner
// themselves, some list it all the same). Called while its native window is not yet mapped: Qt keeps
// the states it finds there when it maps the window, and the window manager reads them then.
void keepOutOfTaskbar(QWindow* window) {
#if QT_CONFIG(xcb)
    // the offscreen platform answers to X11 as well, without a connection
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->handle()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const auto atom = [c](const char* name) {
        const xcb_intern_atom_cookie_t asked = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, asked, nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    };
    const xcb_atom_t states = atom("_NET_WM_STATE");
    const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (states == XCB_ATOM_NONE || skip == XCB_ATOM_NONE) return;
    const auto id = xcb_window_t(window->winId());
    xcb_get_property_reply_t* held =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, states, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool there = false;
    if (held && held->format == 32 && held->type == XCB_ATOM_ATOM) {
        const auto* first = static_cast<const xcb_atom_t*>(xcb_get_property_value(held));
        const xcb_atom_t* end = first + held->value_len;
        there = std::find(first, end, skip) != end;
    }
    free(held);
    if (!there) xcb_change_property(c, XCB_PROP_MODE_APPEND, id, states, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
#else
    (void)window;
#endif
}

// Fixes a dialog's size when it is shown and centres it each time. What its layout needs and the
// window manager's frame are known for sure only once it stands on the screen: at its first exposure
// after each showing both are taken again (from the second showing on, nothing moves then).
class FixedDialogPlacer : public QObject {
public:
    FixedDialogPlacer(QDialog& dialog, QSize size, FixedDialogSettings settings)
        : QObject(&dialog), dialog_(dialog), size_(size), settings_(settings) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &dialog_ && event->type() == QEvent::Show) {
            exposedSinceShown_ = false;
            fixSize();
            if (QWindow* w = dialog_.windowHandle(); w && w != window_) {
                window_ = w;
                w->installEventFilter(this);
            }
            // each showing maps the window anew, and the window manager forgets its states when it is
            // hidden
            if (!settings_.inTaskbar && window_) keepOutOfTaskbar(window_);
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
    // to), as wide as its title bar needs for its title and within the free area of its screen, grown
    // where what it holds needs more: what it needs is known for sure once it is shown.
    void fixSize() {
        if (!size_.isValid()) size_ = dialog_.size();
        QSize size = size_.expandedTo(dialog_.minimumSizeHint());
        if (const QScreen* screen = screenOf())
            size = fittedSize(size_, dialog_.windowTitle(), frameOf(&dialog_, exposedSinceShown_),
                              screen->availableGeometry(), dialog_.minimumSizeHint(),
                              QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        if (dialog_.minimumSize() != size || dialog_.maximumSize() != size) dialog_.setFixedSize(size);
    }

    // The window it is centred over, when it is to stand over its owner and that is on the screen.
    const QWidget* owner() const {
        const QWidget* parent = dialog_.parentWidget();
        return settings_.onOwner && parent && parent->window()->isVisible() ? parent->window() : nullptr;
    }

    const QScreen* screenOf() const {
        const QWidget* over = owner();
        return over && over->screen() ? over->screen()
               : dialog_.screen()     ? dialog_.screen()
                                      : QGuiApplication::primaryScreen();
    }

    void centre() {
        const QScreen* screen = screenOf();
        if (!screen) return;
        const QWidget* over = owner();
        const QRect area = dialog_.geometry();
        const QMargins margins = frameOf(&dialog_, exposedSinceShown_);
        const QRect free = screen->availableGeometry();
        QRect framed(QPoint(), area.size().grownBy(margins));
        framed.moveCenter(over ? over->frameGeometry().center() : free.center());
        // near an edge, or larger than the area, it moves in as little as it must, its title bar kept on
        // the screen
        const QPoint at = inside(framed, free) + QPoint(margins.left(), margins.top());
        if (at != area.topLeft()) dialog_.setGeometry(QRect(at, area.size()));
    }

    QDialog& dialog_;
    QSize size_;
    FixedDialogSettings settings_;
    QWindow* window_ = nullptr;
    bool exposedSinceShown_ = false;
};

// The window that opened `window`: `named` where it is given and has been shown, else its parent's
// window while that is shown, else the active window.
const QWidget* openerOf(const QWidget* window, const QWidget* named) {
    if (named && named->window()->windowHandle()) return named->window();
    QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (parent && parent != window && parent->isVisible()) return parent;
    QWidget* active = QApplication::activeWindow();
    if (active && active != window && active->isVisible()) return active;
    return nullptr;
}

// Places a window over its opener at each showing: when it is shown, and once more at its first
// exposure, when the window system has framed it and the frame is known for sure.
class OverOpener : public QObject {
public:
    OverOpener(QWidget* window, const QWidget* opener) : QObject(window), window_(window), named_(opener) {
        window->installEventFilter(this);
    }

    void place() {
        if (!shown_) {
            // placed before this showing reached the filter
            opener_ = openerOf(window_, named_.data());
            shown_ = true;
        }
        if (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return;
        const QWidget* opener = opener_.data();
        const QScreen* screen = opener && opener->screen() ? opener->screen()
                                : window_->screen()        ? window_->screen()
                                                           : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect area = window_->geometry();
        // not framed yet: room for the frame it will have
        const QMargins margins = frameOf(window_, exposed_);
        const QRect free = screen->availableGeometry();
        QRect framed(QPoint(), area.size().grownBy(margins));
        framed.moveCenter(opener ? opener->frameGeometry().center() : free.center());
        const QPoint at = inside(framed, free) + QPoint(margins.left(), margins.top());
        // placed even where it stands: a dialog nothing placed is placed by Qt after its filters
        if (at != area.topLeft() || !window_->testAttribute(Qt::WA_Moved))
            window_->setGeometry(QRect(at, area.size()));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == window_ && e->type() == QEvent::Show && !e->spontaneous()) {
            opener_ = openerOf(window_, named_.data());
            shown_ = true;
            exposed_ = false;
            if (QWindow* w = window_->windowHandle(); w && w != handle_) {
                handle_ = w;
                w->installEventFilter(this);
            }
            place();
        } else if (o == window_ && e->type() == QEvent::Hide && !e->spontaneous()) {
            shown_ = false;
        } else if (o == handle_ && e->type() == QEvent::Expose && shown_ && !exposed_ &&
                   handle_->isExposed()) {
            exposed_ = true;
            place();
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<const QWidget> named_;
    QPointer<const QWidget> opener_;
    QPointer<QWindow> handle_;
    bool shown_ = false;
    bool exposed_ = false;
};

OverOpener* overOpenerOf(const QWidget* window) {
    for (QObject* child : window->children())
        if (auto* over = dynamic_cast<OverOpener*>(child)) return over;
    return nullptr;
}

// Fits every top-level window into the free area of its screen each time it is shown, and once more
// at its first exposure after that, when its frame is known for sure.
class WindowsOnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && !e->spontaneous()) {
            QWidget* w = o->isWidgetType() ? static_cast<QWidget*>(o) : nullptr;
            if (!w || !w->isWindow()) return false;
            const Qt::WindowType type = w->windowType();
            if (type != Qt::Window && type != Qt::Dialog) return false;
            fit(w, false);
            if (QWindow* handle = w->windowHandle()) awaiting_.insert(handle, w);
        } else if (e->type() == QEvent::Expose && !awaiting_.isEmpty()) {
            auto* handle = qobject_cast<QWindow*>(o);
            const auto it = handle ? awaiting_.find(handle) : awaiting_.end();
            if (it == awaiting_.end() || !handle->isExposed()) return false;
            const QPointer<QWidget> w = it.value();
            awaiting_.erase(it);
            if (w && w->windowHandle() == handle && w->isVisible()) fit(w, true);
        }
        return false;
    }

private:
    // Made as small as it must about its centre, then moved in as little as it must. Where nothing has
    // placed it yet (a dialog is placed by Qt before it is shown) the window system places it in its
    // new size, and it is moved in, if it must, once framed.
    static void fit(QWidget* w, bool exposed) {
        if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
        const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect free = screen->availableGeometry();
        const QMargins margins = frameOf(w, exposed);
        const QRect area = w->geometry();
        const QString title = w->windowFlags() & Qt::FramelessWindowHint ? QString() : w->windowTitle();
        QRect to(area.topLeft(),
                 fittedSize(area.size(), title, margins, free, w->minimumSize(), w->maximumSize()));
        if (to.size() != area.size()) to.moveCenter(area.center());
        const bool moved = w->testAttribute(Qt::WA_Moved);
        const bool placed = exposed || moved || qobject_cast<QDialog*>(w);
        if (placed)
            to.moveTopLeft(inside(to.marginsAdded(margins), free) + QPoint(margins.left(), margins.top()));
        if (to == area) return;
        if (!placed) {
            w->resize(to.size());
            return;
        }
        w->setGeometry(to);
        // kept on the screen, not placed where the program asked
        w->setAttribute(Qt::WA_Moved, moved);
    }

    QHash<QWindow*, QPointer<QWidget>> awaiting_;
};

}  // namespace

void openOverOpener(QWidget* window, const QWidget* opener) {
    if (!overOpenerOf(window)) new OverOpener(window, opener);
}

bool placeOverOpener(QWidget* window) {
    OverOpener* over = overOpenerOf(window);
    if (over) over->place();
    return over;
}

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

void keepWindowsOnScreen(QCoreApplication& app) { app.installEventFilter(new WindowsOnScreen(&app)); }

void showFrame(QWidget& frame) {
    if (const QScreen* sc = frame.screen() ? frame.screen() : QGuiApplication::primaryScreen())
        frame.setGeometry(sc->availableGeometry());
    frame.showMaximized();
}

void makeFixedDialog(QDialog& dialog, QSize size, FixedDialogSettings settings) {
    // the frame's buttons come from these hints alone: no minimise, no maximise; a window manager
    // that draws its buttons whatever the window asks still finds the size fixed and cannot maximise
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (settings.closeButton) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog.setWindowFlags(flags);
    if (size.isValid()) dialog.setFixedSize(size);
    new FixedDialogPlacer(dialog, size, settings);
}

}  // namespace kv
