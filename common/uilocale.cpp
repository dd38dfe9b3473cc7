#include "common/uilocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kv {

void installChineseUi(QCoreApplication& app) {
    const QLocale zh(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(zh);
    auto* qt = new QTranslator(&app);
    if (qt->load(zh, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

}  // namespace kv
