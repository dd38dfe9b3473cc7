#include "common/uilocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <array>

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
}

ChineseApplication::ChineseApplication(int& argc, char** argv)
    : QApplication((readSystemLocaleAsChinese(), argc), argv) {
    installChineseUi(*this);
}

}  // namespace kv
