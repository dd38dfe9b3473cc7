// Purchase receipt save benchmark: N receipts of 20 lines through the bill save service, against the
// same header and line rows written with plain inserts (one transaction per bill), and the stock
// rebuild over the resulting lines. Run by hand; see bench/README.md.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "accountschema.h"
#include "billkind.h"
#include "billsave.h"
#include "stockprocs.h"

namespace {

constexpr int kLines = 20;

struct LineRow {
    int item, place;
    kv::Decimal boxes, pieces, area, qty, price, amount;
};

QList<LineRow> linesOf(int bill) {
    QList<LineRow> out;
    for (int i = 0; i < kLines; ++i) {
        const int item = 12 + (bill + i) % 6;  // demo items 12..17: three finished goods, three raw materials
        LineRow r{item, (i % 3 == 0) ? 60 : 0, {}, {}, {}, {}, kv::Decimal(10 + i), {}};
        if (item <= 14) {
            r.boxes = kv::Decimal(1 + i % 5);
            r.pieces = r.boxes * kv::Decimal(10);
            r.area = r.pieces * kv::Decimal::parse("0.36");
            r.amount = r.area * r.price;
        } else {
            r.qty = kv::Decimal(2 + i);
            r.amount = r.qty * r.price;
        }
        out << r;
    }
    return out;
}

void runOn(const QString& label, kv::Database& db, int n) {
    bills::SaveContext ctx;
    ctx.userId = 1;
    ctx.currentYear = 2026;
    ctx.currentPeriod = 1;
    const bills::BillKindDef& kind = *bills::billKind(bills::kPurchaseReceipt);
    const QDate date(2026, 1, 15);

    QElapsedTimer t;
    t.start();
    for (int b = 0; b < n; ++b) {
        bills::BillHeaderInput h;
        h.date = date;
        h.fields << bills::ColumnValue{"fsupplyid", 30 + b % 3} << bills::ColumnValue{"fstockid1", 1 + b % 2};
        QList<bills::BillLineInput> lines;
        for (const LineRow& r : linesOf(b)) {
            bills::BillLineInput l;
            l.columns << bills::ColumnValue{"fitemid", r.item} << bills::ColumnValue{"fstockplaceid", r.place}
                      << bills::ColumnValue{"fqty", r.boxes} << bills::ColumnValue{"fzs", r.pieces}
                      << bills::ColumnValue{"fweight", r.area} << bills::ColumnValue{"fqty2", r.qty}
                      << bills::ColumnValue{"fprice", r.price} << bills::ColumnValue{"famount", r.amount};
            lines << l;
        }
        const bills::SaveResult s = bills::BillSaveService(db, kind, ctx).insert(h, lines, true);
        if (!s.ok) {
            std::fprintf(stderr, "%s: save failed: %s\n", qPrintable(label), qPrintable(s.message));
            return;
        }
    }
    const qint64 serviceMs = t.elapsed();

    const qint64 base = db.scalar("SELECT coalesce(max(finterid), 0) FROM icstockbill").toLongLong() + 1000;
    t.restart();
    for (int b = 0; b < n; ++b) {
        kv::Transaction tx(db);
        const qlonglong id = base + b;
        db.exec(
            "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fstatus, fcancellation, fdate, "
            "fOperator, "
            "ftrantype, fyear, fperiod, frob, fsupplyid, fstockid1) VALUES (?, ?, ?, 0, 0, ?, 1, 2, 2026, 1, "
            "0, ?, ?)",
            {id, QStringLiteral("PLAIN%1").arg(b), QString::number(b), date, 30 + b % 3, 1 + b % 2});
        int entry = 0;
        for (const LineRow& r : linesOf(b)) {
            ++entry;
            db.exec(
                "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fstockplaceid, fqty, "
                "fzs, "
                "fweight, fqty2, fprice, famount) VALUES (?, ?, ?, ?, ?, round(?, 6), round(?, 6), round(?, "
                "6), "
                "round(?, 6), round(?, 6), round(?, 6))",
                {id, entry, entry, r.item, r.place, r.boxes, r.pieces, r.area, r.qty, r.price, r.amount});
        }
        tx.commit();
    }
    const qint64 plainMs = t.elapsed();

    t.restart();
    QString message;
    const int rc = kv::StockRebuild::run(db, &message);
    const qint64 rebuildMs = t.elapsed();

    std::printf("%s: %d receipts x %d lines\n", qPrintable(label), n, kLines);
    std::printf("  save service   %8lld ms (%.2f ms per receipt)\n", (long long)serviceMs,
                double(serviceMs) / n);
    std::printf("  plain inserts  %8lld ms (%.2f ms per receipt)\n", (long long)plainMs, double(plainMs) / n);
    std::printf("  ratio          %8.2f\n", plainMs > 0 ? double(serviceMs) / double(plainMs) : 0.0);
    std::printf("  stock rebuild  %8lld ms over %d lines%s%s\n", (long long)rebuildMs, 2 * n * kLines,
                rc < 0 ? " (refused: " : "", rc < 0 ? qPrintable(message + QLatin1Char(')')) : "");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int n = 200;
    QString pgUri;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pg") && i + 1 < args.size())
            pgUri = args[++i];
        else if (args[i].toInt() > 0)
            n = args[i].toInt();
        else {
            std::fprintf(stderr, "usage: cgin_bench [N] [--pg postgresql://user@host:port/emptydb]\n");
            return 2;
        }
    }
    try {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.kv"));
        QString error;
        if (!kv::buildSqliteAccountSet(path, kv::AccountTemplate::Demo, &error)) {
            std::fprintf(stderr, "sqlite account set: %s\n", qPrintable(error));
            return 1;
        }
        kv::ConnectionSpec spec;
        spec.engine = kv::Engine::SQLite;
        spec.path = path;
        kv::Database db = kv::Database::open(spec);
        runOn(QStringLiteral("SQLite"), db, n);
        db.close();
        if (!pgUri.isEmpty()) {
            // an empty database; the password, if any, comes from KV_BENCH_PG_PASSWORD
            kv::Database pg = kv::Database::open(pgUri, qEnvironmentVariable("KV_BENCH_PG_PASSWORD"));
            kv::buildAccountSet(pg, kv::AccountTemplate::Demo);
            runOn(QStringLiteral("PostgreSQL"), pg, n);
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
