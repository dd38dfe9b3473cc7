/*
 * Gives report tests their shared footing: the text of an exported PDF read back through the
 * external pdftotext program, paths inside the test scratch folder, and a known purchase receipt
 * with its view. makeReceipt needs a database that already has the two stock bill tables.
 */
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include "common/database.h"
#include "common/testsupport/kvtest.h"

namespace reporttest {

// The text of a PDF exactly as pdftotext reads it.
inline QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A program that cannot start, one that takes over 30 seconds and a non-zero exit all give
    // this marker text, so a caller's text check fails and can print it.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString scratchFile(const QString& name) { return kvtest::scratchDir() + u'/' + name; }

// A purchase receipt with three lines (saved out of line order) and a print view over the stock
// bill tables under the kind's view name.
inline void makeReceipt(kv::Database& db) {
    db.exec(db.pick(QStringLiteral("DROP VIEW IF EXISTS vCGIn"),
                    QStringLiteral("DROP VIEW IF EXISTS vCGIn CASCADE")));
    db.exec(QStringLiteral(
        "CREATE VIEW vCGIn AS SELECT b.finterid, b.fbillno, b.fdate, '华东建材有限公司' AS fsupplyidname, "
        "'一号仓库' AS fstockid1name, e.forderid, e.fbatchno AS fitemidnumber, e.fmemory AS fitemidname, "
        "e.fqty, e.fzs, e.fweight, e.fqty2, e.fprice, e.famount, e.fmemory "
        "FROM icstockbill b JOIN icstockbillentry e ON e.finterid = b.finterid WHERE b.ftrantype = 2"));
    db.exec(
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fdate, ftrantype) VALUES (?, ?, ?, 2)"),
        {7, QStringLiteral("CGRK2026010001"), QDate(2026, 1, 15)});
    struct Line {
        int entry, order;
        const char* code;
        const char* name;
        const char* qty;
        const char* amount;
    };
    // Entry 2 carries order 1, so a read sorted by forderid starts with 防滑地砖, while one sorted by
    // fentryid would start with 仿古砖.
    const Line lines[] = {{1, 2, "DZ-002", "仿古砖", "20", "1000.5"},
                          {2, 1, "DZ-001", "防滑地砖", "10.5", "234.06"},
                          {3, 3, "DZ-003", "抛光砖", "3", "0.01"}};
    // Quantities and amounts travel as exact decimals parsed from text, so 234.06 does not pass
    // through a double.
    for (const Line& l : lines)
        db.exec(QStringLiteral(
                    "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fbatchno, fmemory, "
                    "fqty2, famount, fprice) VALUES (7, ?, ?, 1, ?, ?, round(?, 6), round(?, 6), 1)"),
                {l.entry, l.order, QString::fromUtf8(l.code), QString::fromUtf8(l.name),
                 kv::Decimal::parse(QString::fromLatin1(l.qty)),
                 kv::Decimal::parse(QString::fromLatin1(l.amount))});
}

}  // namespace reporttest
