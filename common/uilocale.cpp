#include "common/uilocale.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
#include <array>

#include "common/programwindow.h"

namespace kv {

namespace {

QLocale chinese() { return QLocale(QLocale::Chinese, QLocale::China); }

// Qt reads its system locale from the environment once, when it is first asked for it: it is asked
// here under a Chinese LC_ALL (LANGUAGE would overrule it), and the environment is put back before the
// application object sets the C library's locale from it.
void readSystemLocaleAsChinese() {
    struct Variable {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::array<Variable, 2> kept{{{"LC_ALL", false, {}}, {"LANGUAGE", false, {}}}};
    for (Variable& v : kept) {
        v.set = qEnvironmentVariableIsSet(v.name);
        v.value = qgetenv(v.name);
    }
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qunsetenv("LANGUAGE");
    (void)QLocale::system();
    for (const Variable& v : kept) {
        if (v.set)
            qputenv(v.name, v.value);
        else
            qunsetenv(v.name);
    }
}

// Qt's Chinese texts head the file dialogs' size column 体积 (volume); a file's size is its 大小.
class SizeHeading : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        return qstrcmp(context, "QFileSystemModel") == 0 && qstrcmp(source, "Size") == 0
                   ? QStringLiteral("大小")
                   : QString();
    }
};

// The widest a file name opens to; a longer name shows whole in the file name box once chosen.
constexpr int kNameColumnCap = 400;

// Widens the dialog's detail columns and side panel to what they show, and the dialog, within its
// screen, to the columns; nothing is made narrower, so widths the user chose stay.
void fitFileDialog(QFileDialog* d) {
    auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* side = d->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* split = d->findChild<QSplitter*>(QStringLiteral("splitter"));
    int wider = 0;
    if (side && split && split->count() == 2 && side->model()) {
        const QScrollBar* bar = side->verticalScrollBar();
        const int needed =
            side->sizeHintForColumn(0) + 2 * side->frameWidth() + (bar->isVisible() ? bar->width() : 0);
        QList<int> sizes = split->sizes();
        if (sizes.size() == 2 && sizes[0] < needed) {
            wider += needed - sizes[0];
            sizes[1] = std::max(0, sizes[1] - (needed - sizes[0]));
            sizes[0] = needed;
            split->setSizes(sizes);
        }
    }
    if (list && list->model()) {
        QHeaderView* h = list->header();
        int columns = 0;
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            // asked of the view as a list of items: the tree keeps the question to itself
            int needed = std::max(static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c),
                                  h->sectionSizeHint(c));
            if (c == 0) needed = std::min(needed, std::max(kNameColumnCap, h->sectionSize(c)));
            if (needed > h->sectionSize(c)) h->resizeSection(c, needed);
            // the last column is stretched over what is left: it needs what it shows
            columns +=
                h->stretchLastSection() && h->visualIndex(c) == h->count() - 1 ? needed : h->sectionSize(c);
        }
        wider += std::max(0, columns - list->viewport()->width());
    }
    if (wider <= 0 || d->isMaximized()) return;
    // wider about the same centre, within the screen
    QRect placed = d->geometry();
    const int centre = placed.center().x();
    placed.setWidth(d->width() + wider);
    if (const QScreen* screen = d->screen()) {
        const QRect free = screen->availableGeometry();
        placed.setWidth(
            std::max(d->width(), std::min(placed.width(), free.width() - kFrameAllowance.width())));
        placed.moveLeft(centre - placed.width() / 2);
        placed.moveLeft(keptOnScreen(placed, screen).x());
    }
    d->setGeometry(placed);
}

// Every file dialog of the program is placed and fitted when it shows, and fitted again after each
// folder it reads.
class FitFileDialogs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        auto* d = qobject_cast<QFileDialog*>(o);
        if (!d) return false;
        if (!d->property(kFitted).toBool()) {
            d->setProperty(kFitted, true);
            if (auto* model = d->findChild<QFileSystemModel*>())
                connect(model, &QFileSystemModel::directoryLoaded, d, [d] {
                    // the folder's rows are sorted and laid out once the events of the read are done
                    QTimer::singleShot(0, d, [d] { fitFileDialog(d); });
                });
        }
        // over the window that opened it, as every window whose place nothing gives
        openOverOpener(d);
        fitFileDialog(d);
        placeOverOpener(d);
        return false;
    }

private:
    static constexpr const char* kFitted = "kvFileDialogFitted";
};

}  // namespace

void installChineseUi(QCoreApplication& app) {
    QLocale::setDefault(chinese());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto* qt = new QTranslator(&app);
    if (qt->load(chinese(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // installed last, so asked first
    QCoreApplication::installTranslator(new SizeHeading(&app));
    app.installEventFilter(new FitFileDialogs(&app));
}

ChineseApplication::ChineseApplication(int& argc, char** argv)
    : QApplication((readSystemLocaleAsChinese(), argc), argv) {
    installChineseUi(*this);
    keepWindowsOnScreen(*this);
}

}  // namespace kv
