#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

#include "common/testsupport/fixeddialog.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportentry.h"
#include "reports/testsupport/criteriatabs.h"

namespace reporttest {

// Checks the frame of every criteria window that the methods of `table` build, by method and
// window name ("timeStock frmTimeStockFind"): those in `fixed` are fixed dialogs, of the size given
// where it is not empty (kvtest::expectFixedDialog: no minimise or maximise button, a size that
// cannot change, the middle of the screen each time); those in `resizable` may be resized and
// offer neither button. Every criteria window of the table is in one of the two.
inline void expectCriteriaWindowFrames(const reportframe::EntryTable& table,
                                       const reportframe::ReportEnv& env, const QMap<QString, QSize>& fixed,
                                       const QStringList& resizable) {
    QStringList seen;
    forEachCriteriaWindow(table, env, [&](const QString& key, reportframe::ReportFindWindow& f) {
        SCOPED_TRACE(key.toStdString());
        seen << key;
        if (fixed.contains(key)) {
            kvtest::expectFixedDialog(f, fixed.value(key));
        } else if (resizable.contains(key)) {
            EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
            EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
            f.show();
            EXPECT_NE(f.minimumSize(), f.maximumSize());
            f.hide();
        }
    });
    QStringList expected = fixed.keys() + resizable;
    expected.sort();
    seen.sort();
    EXPECT_EQ(seen, expected);
}

}  // namespace reporttest
