// A program that imports a sheet through the base-data wizard as a user does, made as the main program
// makes itself (its end in place first), so that a test can end it with a signal while the rows go in.
// Arguments: the account set's URI, the sheet file, the caption of the class. A server's password comes
// from KV_IMPORT_PASSWORD. It prints "importing" as the import starts and, once the wizard is back, the
// text of its last page.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

#include "common/database.h"
#include "common/freedmemory.h"
#include "common/uilocale.h"
#include "setup/frminoutport.h"
#include "ui/programend.h"

int main(int argc, char** argv) {
    kv::keepFreedMemory();
    kv::ChineseApplication app(argc, argv);
    const kvui::ProgramEnd end;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: importprogram URI SHEET CLASS\n");
        return 2;
    }
    kv::Database db = kv::Database::open(args[1], qEnvironmentVariable("KV_IMPORT_PASSWORD"));
    int rc = 0;
    {
        vusksetup::FrmInOutport w(&db);
        w.show();
        QTimer::singleShot(0, &w, [&] {
            w.next();
            w.optIn->setChecked(true);
            w.next();
            w.PC1->setCurrentIndex(w.PC1->findText(args[3]));
            w.txtInFileName->setText(args[2]);
            w.next();
            if (w.currentId() != vusksetup::FrmInOutport::WP5) {
                std::fprintf(stderr, "the sheet was not read\n");
                QCoreApplication::exit(3);
                return;
            }
            std::printf("importing\n");
            std::fflush(stdout);
            w.next();
            std::printf("%s\n", qPrintable(w.Label7->text()));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        rc = app.exec();
    }
    db.close();
    return rc;
}
