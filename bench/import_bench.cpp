// Base-data import benchmark: a sheet of raw materials (50 groups, then items under them with a model,
// a unit, pieces per box, a price, a date and a linked finished good named by its name) imported into
// an empty class and then again in overwrite mode, each beside hand-written SQL that stores (or reads
// back and compares) the same rows, interleaved; then the same into a class that already holds 10^5
// items; then the code checks of single adds and renames at 10^5 items, with the statistics of the
// class and with those of an empty class (filled inside one transaction). On SQLite and PostgreSQL in
// one run. Run by hand; see bench/README.md.
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "basedata/basedatastore.h"
#include "bench/benchsupport.h"
#include "bills/framework/accountset.h"
#include "common/codekey.h"
#include "common/freedmemory.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/spreadsheet/spreadsheet.h"
#include "setup/basedatatransfer.h"
#include "setup/frminoutport.h"

namespace {

constexpr int kGroups = 50;
constexpr int kLinked = 20;         // items the sheet's rows link to by name
constexpr int kChunk = 500;         // rows per transaction, as the import commits them
constexpr int kRowsPerInsert = 50;  // rows per hand-written INSERT

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

// The sheet's columns beyond code, name and group flag, in the layout's order.
const QStringList kValueCaptions{QStringLiteral("规格型号"), QStringLiteral("单位"),
                                 QStringLiteral("每箱片数"), QStringLiteral("采购单价"),
                                 QStringLiteral("自定义F"),  QStringLiteral("关联物料")};

kv::Sheet sheetOf(kv::Database& db, int rows) {
    const QStringList header = vusksetup::transferLayout(db, vusksetup::kRawMaterials).captions();
    kv::Sheet s{QStringLiteral("Sheet1"), {header}};
    for (int g = 1; g <= kGroups; ++g)
        s.rows << QStringList{QStringLiteral("G%1").arg(g, 2, 10, QChar(u'0')),
                              QStringLiteral("类别%1").arg(g), QStringLiteral("是")};
    for (int i = 1; i <= rows - kGroups; ++i) {
        const QStringList values{QStringLiteral("%1*1220*12").arg(1000 + i % 2000),
                                 QStringLiteral("张"),
                                 QString::number(i % 20),
                                 QStringLiteral("%1.5").arg(i % 1000),
                                 QStringLiteral("2026-03-01"),
                                 QStringLiteral("成品%1").arg(1 + i % kLinked)};
        QStringList r{
            QStringLiteral("G%1.%2").arg(1 + i % kGroups, 2, 10, QChar(u'0')).arg(i, 6, 10, QChar(u'0')),
            QStringLiteral("原材料%1").arg(i), QString()};
        for (int c = 3; c < header.size(); ++c) r << values.value(int(kValueCaptions.indexOf(header[c])));
        s.rows << r;
    }
    return s;
}

// The item fields of the sheet, in its order.
QList<kv::basedata::FieldInfo> sheetFields(kv::Database& db) {
    return vusksetup::transferLayout(db, vusksetup::kRawMaterials).fields;
}

// What the rows stored say, without their ids: every record's code, name, kind, depth, short code,
// parent's code and path, and a detail's values. Empty when a path is wrong.
QString figures(kv::Database& db, const QList<kv::basedata::FieldInfo>& fields) {
    QStringList columns;
    for (const auto& f : fields) columns << QStringLiteral("i.") + f.fieldName;
    kv::Rows q = db.exec(
        QStringLiteral(
            "SELECT t.fitemid, t.fNumber, t.fName, t.fisDetail, t.fDepth, t.fShortNumber, t.fNBNumber, "
            "p.fNumber, p.fNBNumber, i.ftype, %1 FROM tblItem t LEFT JOIN tblItem p ON p.fitemid = "
            "t.fParentid LEFT JOIN ICItem i ON i.fitemid = t.fitemid WHERE t.fitemclassid = 3 AND "
            "t.fNumber LIKE 'G%' ORDER BY t.fNumber, t.fisDetail")
            .arg(columns.join(QStringLiteral(", "))));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    int rows = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        const QString parentNb = q.value(8).isNull() ? QStringLiteral(".") : q.value(8).toString();
        if (q.value(6).toString() != parentNb + id + u'.') return {};
        QStringList cells;
        for (int c : {1, 2, 3, 4, 5, 7, 9}) cells << q.value(c).toString();
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = q.value(10 + i);
            switch (fields[i].valueKind()) {
                case kv::basedata::ColumnSpec::Decimal:
                    cells << kv::decimalAt(q, 10 + i).toString();
                    break;
                case kv::basedata::ColumnSpec::Date:
                    cells << kv::dateFromDb(v).toString(Qt::ISODate);
                    break;
                default:
                    cells << v.toString();  // an empty text and NULL read alike
            }
        }
        hash.addData(cells.join(u'\t').toUtf8());
        hash.addData("\n");
        ++rows;
    }
    return QStringLiteral("%1 rows %2").arg(rows).arg(QString::fromLatin1(hash.result().toHex().left(12)));
}

void clearRows(kv::Database& db) {
    db.exec(QStringLiteral("DELETE FROM ICItem WHERE fnumber LIKE 'G%'"));
    db.exec(QStringLiteral("DELETE FROM tblItem WHERE fitemclassid = 3 AND fNumber LIKE 'G%'"));
    if (db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE tblItem, ICItem"));
}

void insertRows(kv::Database& db, const QString& head, const QString& marks, int width,
                const kv::Params& values) {
    const size_t perRow = size_t(width);
    for (size_t at = 0; at < values.size(); at += perRow * kRowsPerInsert) {
        const size_t rows = std::min<size_t>(kRowsPerInsert, (values.size() - at) / perRow);
        QStringList all;
        for (size_t r = 0; r < rows; ++r) all << marks;
        db.execAffected(head + all.join(u','), kv::Params(values.begin() + qsizetype(at),
                                                          values.begin() + qsizetype(at + rows * perRow)));
    }
}

// The multi-row INSERTs of `values` (`width` values a row, kRowsPerInsert rows a statement).
void insertStatements(const QString& head, const QString& marks, int width, const kv::Params& values,
                      kv::Statements* out) {
    const size_t perRow = size_t(width);
    for (size_t at = 0; at < values.size(); at += perRow * kRowsPerInsert) {
        const size_t rows = std::min<size_t>(kRowsPerInsert, (values.size() - at) / perRow);
        QStringList all;
        for (size_t r = 0; r < rows; ++r) all << marks;
        out->push_back({head + all.join(u','), kv::Params(values.begin() + qsizetype(at),
                                                          values.begin() + qsizetype(at + rows * perRow))});
    }
}

QString inList(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(u',');
}

// The linked items by name, read once.
QHash<QString, int> linkedItems(kv::Database& db) {
    QHash<QString, int> out;
    kv::Rows q =
        db.exec(QStringLiteral("SELECT fName, fitemid FROM tblItem WHERE fitemclassid = 3 AND fisDetail = 1 "
                               "AND fName LIKE '成品%'"));
    while (q.next()) out.insert(q.value(0).toString(), q.value(1).toInt());
    return out;
}

// A detail row's item values as stored: each field's cell typed by its column (an empty cell as
// an empty text, 0 or no date), the linked item by its name.
QVariantList typedValues(const QStringList& row, const QList<kv::basedata::FieldInfo>& fields,
                         const QHash<QString, int>& links) {
    QVariantList out;
    for (int i = 0; i < fields.size(); ++i) {
        const QString cell = row.value(3 + i).trimmed();
        if (fields[i].isLink()) {
            out << (cell.isEmpty() ? 0 : links.value(cell));
            continue;
        }
        switch (fields[i].valueKind()) {
            case kv::basedata::ColumnSpec::Decimal:
                out << QVariant::fromValue(cell.isEmpty() ? kv::Decimal() : kv::Decimal::parse(cell));
                break;
            case kv::basedata::ColumnSpec::Integer:
                out << cell.toInt();
                break;
            case kv::basedata::ColumnSpec::Date:
                out << (cell.isEmpty() ? QVariant() : QVariant(QDate::fromString(cell, Qt::ISODate)));
                break;
            default:
                out << cell;
        }
    }
    return out;
}

// The advisory lock of a class's codes the import takes on PostgreSQL (basedata/groupsandcodes.cpp).
constexpr qint32 kClassLock = 0x6b76636c;

// The same rows as the import appends them, with the checks any correct import of them makes: per set of
// 500 rows, a transaction of its own as the import commits them, holding the class's codes (SQLite: the
// file's write lock from its BEGIN; PostgreSQL: the class's advisory lock), one read of the set's codes
// and their parents' by their keys (a stored code refuses its row, a stored group places its members), one
// read of the records the set's linked field names, one draw of the set's ids from the counter, then the
// tree rows (with their codes' keys) and item rows by kept multi-row INSERTs. On PostgreSQL the statements
// travel as the import sends its own: the lock and the read of the codes with the BEGIN, the linked
// records, the draw, the tree and item rows together (Database::selectEach), the COMMIT; five round trips
// a set, where the import reads the set's codes once more, before its transaction, for its checks.
void insertByHand(kv::Database& db, const kv::Sheet& sheet, const QList<kv::basedata::FieldInfo>& fields) {
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    int linked = -1;  // the field that links a record by its name
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].isLink() && !fields[i].isUnit()) linked = i;
    QStringList columns{QStringLiteral("fitemid"), QStringLiteral("fnumber"), QStringLiteral("fname"),
                        QStringLiteral("ftype")};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
    for (const auto& f : fields) {
        columns << f.fieldName;
        marks << (f.valueKind() == kv::basedata::ColumnSpec::Decimal ? QStringLiteral("round(?, 6)")
                                                                     : QStringLiteral("?"));
    }
    const QString itemInsert =
        QStringLiteral("INSERT INTO ICItem (%1) VALUES ").arg(columns.join(QStringLiteral(", ")));
    const QString itemMarks = u'(' + marks.join(u',') + u')';
    const QString treeInsert = QStringLiteral(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, "
        "fNBNumber, fShortNumber, fNumberKey) VALUES ");
    const QString treeMarks = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)");
    // PostgreSQL's plans follow the statistics, which the rows outgrow: taken again as the import takes
    // them, each time the records have doubled
    qint64 analysed = pg ? db.scalar(QStringLiteral("SELECT count(*) FROM tblItem")).toLongLong() : 0;
    qint64 sinceAnalyse = 0;
    for (int first = 1; first < sheet.rowCount(); first += kChunk) {
        const int end = std::min(sheet.rowCount(), first + kChunk);
        if (pg && sinceAnalyse >= std::max<qint64>(1000, analysed)) {
            db.exec(QStringLiteral(
                "ANALYZE tblItem (fitemid, fitemclassid, fisDetail, fNumber, fName, fNumberKey)"));
            db.exec(QStringLiteral("ANALYZE ICItem (fitemid)"));
            analysed += sinceAnalyse;
            sinceAnalyse = 0;
        }
        sinceAnalyse += end - first;
        // what the set asks of the database: its codes and their parents' by key, its linked names
        kv::Params keys, names;
        keys.push_back(3);
        names.push_back(3);
        QSet<QString> keySeen, nameSeen;
        for (int r = first; r < end; ++r) {
            const QString number = sheet.rows[r][0].trimmed();
            const int cut = int(number.lastIndexOf(u'.'));
            for (const QString& code : {number, cut < 0 ? QString() : number.left(cut)})
                if (!code.isEmpty() && !keySeen.contains(kv::codeKey(code))) {
                    keySeen.insert(kv::codeKey(code));
                    keys.push_back(kv::codeKey(code));
                }
            const QString name = linked < 0 ? QString() : sheet.rows[r].value(3 + linked).trimmed();
            if (!name.isEmpty() && !nameSeen.contains(name)) {
                nameSeen.insert(name);
                names.push_back(name);
            }
        }
        kv::Transaction tx(db);
        // in one round trip: the class held; the set's codes and their parents' by the key's index (the
        // class a filter, as SQLite's plan would read the class whole by its index; on PostgreSQL no plan
        // that reads the table whole, as the import plans its reads), and those stored without a key; the
        // records of the linked names
        kv::Statements reads;
        if (pg) {
            reads.push_back({QStringLiteral("SELECT set_config('enable_seqscan', 'off', true)"), {}});
            reads.push_back({QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kClassLock, 3}});
        }
        const size_t codesAt = reads.size();
        keys.push_back(3);
        reads.push_back({QStringLiteral("SELECT fitemid, fNumber, fisDetail, fDepth, fNBNumber FROM tblItem "
                                        "WHERE fitemclassid + 0 = ? AND fNumberKey IN (%1) UNION ALL SELECT "
                                        "fitemid, fNumber, fisDetail, fDepth, fNBNumber FROM tblItem WHERE "
                                        "fitemclassid + 0 = ? AND fNumberKey IS NULL")
                             .arg(inList(qsizetype(keys.size()) - 2)),
                         keys});
        if (names.size() > 1)
            reads.push_back(
                {QStringLiteral("SELECT fName, fitemid, fisDetail FROM tblItem WHERE fitemclassid = "
                                "? AND fName IN (%1)")
                     .arg(inList(qsizetype(names.size()) - 1)),
                 names});
        const std::vector<std::vector<QVariantList>> read = db.selectEach(reads);
        QHash<QString, std::pair<int, QString>> groups;  // code -> id, path: stored, or placed by the set
        for (const QVariantList& r : read[codesAt]) {
            if (!keySeen.contains(kv::codeKey(r[1].toString()))) continue;  // stored without a key
            if (r[2].toInt() == 1) {
                std::fprintf(stderr, "a code of the sheet is stored: %s\n", qPrintable(r[1].toString()));
                return;
            }
            groups.insert(r[1].toString(), {r[0].toInt(), r[4].toString()});
        }
        QHash<QString, int> links;
        if (names.size() > 1)
            for (const QVariantList& r : read.back())
                if (r[2].toInt() == 1) links.insert(r[0].toString(), r[1].toInt());
        const int n = end - first;
        int id = db.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + ? WHERE "
                                          "lower(ftablename) = 'tblitem' RETURNING fmaxnum"),
                           {n})
                     .toInt() -
                 n;
        kv::Params tree, items;
        for (int r = first; r < end; ++r) {
            const QStringList& row = sheet.rows[r];
            const QString number = row[0].trimmed(), name = row[1].trimmed();
            ++id;
            if (row.value(2).trimmed() == QStringLiteral("是")) {
                const QString nb = QStringLiteral(".%1.").arg(id);
                groups.insert(number, {id, nb});
                for (const kv::Value& v : {kv::Value(id), kv::Value(number), kv::Value(name), kv::Value(3),
                                           kv::Value(0), kv::Value(0), kv::Value(1), kv::Value(0),
                                           kv::Value(nb), kv::Value(number), kv::Value(kv::codeKey(number))})
                    tree.push_back(v);
                continue;
            }
            const int cut = int(number.lastIndexOf(u'.'));
            const auto& [parent, parentNb] = groups.value(number.left(cut));
            for (const kv::Value& v :
                 {kv::Value(id), kv::Value(number), kv::Value(name), kv::Value(3), kv::Value(parent),
                  kv::Value(1), kv::Value(2), kv::Value(0), kv::Value(parentNb + QString::number(id) + u'.'),
                  kv::Value(number.mid(cut + 1)), kv::Value(kv::codeKey(number))})
                tree.push_back(v);
            for (const kv::Value& v : {kv::Value(id), kv::Value(number), kv::Value(name), kv::Value(2)})
                items.push_back(v);
            for (const QVariant& v : typedValues(row, fields, links)) items.push_back(kv::Value(v));
        }
        kv::Statements inserts;
        insertStatements(treeInsert, treeMarks, 11, tree, &inserts);
        insertStatements(itemInsert, itemMarks, int(marks.size()), items, &inserts);
        if (pg) {
            db.selectEach(inserts);
        } else {
            for (const auto& [sql, params] : inserts) db.execAffected(sql, params);
        }
        tx.commit();
    }
}

// The same rows as the import overwrites them with what they hold: each set of 500 codes read back
// in one statement, compared, and a row updated only where it differs (here none).
int overwriteByHand(kv::Database& db, const kv::Sheet& sheet, const QList<kv::basedata::FieldInfo>& fields) {
    const QHash<QString, int> links = linkedItems(db);
    QStringList columns, sets{QStringLiteral("fname = ?")};
    for (const auto& f : fields) {
        columns << QStringLiteral("i.") + f.fieldName;
        sets << f.fieldName + (f.valueKind() == kv::basedata::ColumnSpec::Decimal
                                   ? QStringLiteral(" = round(?, 6)")
                                   : QStringLiteral(" = ?"));
    }
    int changed = 0;
    for (int first = 1; first < sheet.rowCount(); first += kChunk) {
        const int end = std::min(sheet.rowCount(), first + kChunk);
        kv::Transaction tx(db);
        QHash<QString, std::pair<QString, QVariantList>> wanted;  // code -> name, values
        kv::Params codes;
        for (int r = first; r < end; ++r) {
            const QStringList& row = sheet.rows[r];
            if (row.value(2).trimmed() == QStringLiteral("是")) continue;
            codes.push_back(row[0].trimmed());
            wanted.insert(row[0].trimmed(), {row[1].trimmed(), typedValues(row, fields, links)});
        }
        if (codes.empty()) continue;
        kv::Rows q =
            db.exec(QStringLiteral("SELECT t.fitemid, t.fNumber, t.fName, %1 FROM tblItem t JOIN ICItem "
                                   "i ON i.fitemid = t.fitemid WHERE t.fitemclassid = 3 AND t.fisDetail = "
                                   "1 AND t.fNumber IN (%2)")
                        .arg(columns.join(QStringLiteral(", ")), inList(qsizetype(codes.size()))),
                    codes);
        QList<std::pair<int, QString>> updates;
        while (q.next()) {
            const auto& [name, values] = wanted[q.value(1).toString()];
            bool same = q.value(2).toString() == name;
            for (int i = 0; same && i < fields.size(); ++i) {
                const QVariant& v = values[i];
                switch (fields[i].valueKind()) {
                    case kv::basedata::ColumnSpec::Decimal:
                        same = kv::decimalAt(q, 3 + i) == v.value<kv::Decimal>();
                        break;
                    case kv::basedata::ColumnSpec::Date:
                        same = kv::dateFromDb(q.value(3 + i)) == v.toDate();
                        break;
                    default:
                        same = q.value(3 + i).toString() == v.toString();
                }
            }
            if (!same) updates << std::pair{q.value(0).toInt(), q.value(1).toString()};
        }
        for (const auto& [id, code] : updates) {
            const auto& [name, values] = wanted[code];
            db.execAffected(QStringLiteral("UPDATE tblItem SET fName = ? WHERE fitemid = ?"), {name, id});
            kv::Params p{name};
            for (const QVariant& v : values) p.push_back(kv::Value(v));
            p.push_back(id);
            db.execAffected(
                QStringLiteral("UPDATE ICItem SET %1 WHERE fitemid = ?").arg(sets.join(QStringLiteral(", "))),
                p);
        }
        changed += int(updates.size());
        tx.commit();
    }
    return changed;
}

struct Step {
    QString name;
    std::vector<double> import, hand;
    QString importFigures, handFigures;
    quint64 statements = 0;
    quint64 trips = 0, handTrips = 0;  // round trips of the last run, each way
};

// Items of class 3 that stand in the class before an import (codes "H.000001" on, under a group H),
// with their keys, written by hand in one go.
void holdItems(kv::Database& db, int n) {
    kv::Transaction tx(db);
    const int last = db.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + ? WHERE "
                                              "lower(ftablename) = 'tblitem' RETURNING fmaxnum"),
                               {n + 1})
                         .toInt();
    const int group = last - n;
    kv::Params tree{group,
                    QStringLiteral("H"),
                    QStringLiteral("已有"),
                    3,
                    0,
                    0,
                    1,
                    0,
                    QStringLiteral(".%1.").arg(group),
                    QStringLiteral("H"),
                    QStringLiteral("h")};
    kv::Params items;
    for (int i = 1; i <= n; ++i) {
        const int id = group + i;
        const QString code = QStringLiteral("H.%1").arg(i, 6, 10, QChar(u'0'));
        for (const kv::Value& v : {kv::Value(id), kv::Value(code), kv::Value(QStringLiteral("已有%1").arg(i)),
                                   kv::Value(3), kv::Value(group), kv::Value(1), kv::Value(2), kv::Value(0),
                                   kv::Value(QStringLiteral(".%1.%2.").arg(group).arg(id)),
                                   kv::Value(code.mid(2)), kv::Value(kv::codeKey(code))})
            tree.push_back(v);
        for (const kv::Value& v :
             {kv::Value(id), kv::Value(code), kv::Value(QStringLiteral("已有%1").arg(i)), kv::Value(2)})
            items.push_back(v);
    }
    insertRows(
        db,
        QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
                       "fDepth, fIsLock, fNBNumber, fShortNumber, fNumberKey) VALUES "),
        QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)"), 11, tree);
    insertRows(db, QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname, ftype) VALUES "),
               QStringLiteral("(?,?,?,?)"), 4, items);
    tx.commit();
    if (db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE tblItem, ICItem"));
}

void linkedGoods(kv::Database& db) {
    kv::basedata::BaseDataStore store(db);
    store.addGroup(kv::basedata::kItems, QStringLiteral("P"), QStringLiteral("成品"));
    for (int i = 1; i <= kLinked; ++i)
        store.addDetail(kv::basedata::kItems, QStringLiteral("P.%1").arg(i), QStringLiteral("成品%1").arg(i),
                        {{QStringLiteral("ftype"), 1}});
}

// The import of `rows` rows into the class as it stands (`holding` items in it besides the sheet's).
void runImport(const char* engine, kv::Database& db, int rows, int runs, int holding) {
    // both ways run with the page cache the import asks for on a large sheet
    if (db.engine() == kv::Engine::SQLite) db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    const kv::Sheet sheet = sheetOf(db, rows);
    const QList<kv::basedata::FieldInfo> fields = sheetFields(db);
    const QString load = loadAverage();
    Step append{QStringLiteral("append"), {}, {}, {}, {}},
        overwrite{QStringLiteral("overwrite"), {}, {}, {}, {}};
    auto importOnce = [&](kv::basedata::ImportMode mode, Step& step) {
        vusksetup::BaseDataImport import(db, vusksetup::kRawMaterials, mode);
        QList<int> columns;
        for (int i = 0; i < import.layout().captions().size(); ++i) columns << i;
        import.setColumns(columns);
        const quint64 before = db.statementCount(), tripsBefore = db.roundTripCount();
        vusksetup::BaseDataImport::Outcome o;
        step.import.push_back(timed([&] {
            o = import.run(
                sheet, [](const vusksetup::BaseDataImport::Progress&) { return true; },
                [](const QString&) {});
        }));
        step.statements = db.statementCount() - before;
        step.trips = db.roundTripCount() - tripsBefore;
        step.importFigures = o.failed == 0 && o.correct == rows ? figures(db, fields) : o.label;
    };
    for (int run = 0; run < runs; ++run) {
        importOnce(kv::basedata::ImportMode::Append, append);
        importOnce(kv::basedata::ImportMode::Overwrite, overwrite);
        clearRows(db);
        const quint64 handBefore = db.roundTripCount();
        append.hand.push_back(timed([&] { insertByHand(db, sheet, fields); }));
        append.handTrips = db.roundTripCount() - handBefore;
        append.handFigures = figures(db, fields);
        int changed = 0;
        const quint64 overwriteBefore = db.roundTripCount();
        overwrite.hand.push_back(timed([&] { changed = overwriteByHand(db, sheet, fields); }));
        overwrite.handTrips = db.roundTripCount() - overwriteBefore;
        overwrite.handFigures =
            changed == 0 ? figures(db, fields) : QStringLiteral("%1 rows changed").arg(changed);
        clearRows(db);
    }
    std::printf(
        "%s, %d rows into a class holding %d items, %d runs, seconds (load average %s before, %s "
        "after)\n",
        engine, rows, holding, runs, qPrintable(load), qPrintable(loadAverage()));
    std::printf("  %-10s %8s %8s %8s %8s %6s %11s %7s %9s  %s\n", "import", "min", "median", "SQL min",
                "SQL med", "ratio", "statements", "trips", "SQL trips", "same rows");
    for (const Step* s : {&append, &overwrite}) {
        const double im = median(s->import), hm = median(s->hand);
        const bool same =
            s->importFigures == s->handFigures && s->importFigures.contains(QStringLiteral("rows"));
        std::printf("  %-10s %8.2f %8.2f %8.2f %8.2f %6.2f %11llu %7llu %9llu  %s\n", qPrintable(s->name),
                    *std::min_element(s->import.begin(), s->import.end()), im,
                    *std::min_element(s->hand.begin(), s->hand.end()), hm, im / hm,
                    static_cast<unsigned long long>(s->statements), static_cast<unsigned long long>(s->trips),
                    static_cast<unsigned long long>(s->handTrips), same ? "yes" : "NO");
        if (!same)
            std::printf("    import %s\n    SQL    %s\n", qPrintable(s->importFigures),
                        qPrintable(s->handFigures));
    }
}

// The same sheet as an .xlsx file read and imported through the wizard as the user runs it (offscreen):
// 下一步 on the import page reads the file, 下一步 on the mapping page imports it in append mode. Each
// timed from the press to the next page, with the longest time the window's thread was held meanwhile.
void runWizard(const char* engine, kv::Database& db, int rows, int runs) {
    const kv::Sheet sheet = sheetOf(db, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("items.xlsx"));
    const QString written = kv::exportXlsx({sheet.rows.first(), sheet.rows.mid(1)}, path);
    if (!written.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(written));
        return;
    }
    kv::session().isAdmin = true;
    kv::MsgBoxScript boxes;
    const QString load = loadAverage();
    std::vector<double> read, readHold, imported, importHold, refused, refusedHold;
    QStringList shown;
    for (int run = 0; run < runs; ++run) {
        vusksetup::FrmInOutport w(&db);
        w.show();
        w.next();
        w.optIn->setChecked(true);
        w.next();
        w.PC1->setCurrentIndex(w.PC1->findData(vusksetup::kRawMaterials));
        w.txtInFileName->setText(path);
        w.OptImportMode1->setChecked(true);
        double ms = 0;
        readHold.push_back(benchsupport::longestHold([&] { ms = timed([&] { w.next(); }) * 1000; }));
        read.push_back(ms);
        importHold.push_back(benchsupport::longestHold([&] { ms = timed([&] { w.next(); }) * 1000; }));
        imported.push_back(ms);
        if (!shown.contains(w.Label7->text())) shown << w.Label7->text();
        // the same sheet again from the mapping page: every row refused, each listed in the error log
        w.back();
        refusedHold.push_back(benchsupport::longestHold([&] { ms = timed([&] { w.next(); }) * 1000; }));
        refused.push_back(ms);
        if (!shown.contains(w.Label7->text())) shown << w.Label7->text();
        clearRows(db);
    }
    const auto row = [](const char* name, const std::vector<double>& t, const std::vector<double>& h) {
        std::printf("  %-26s %9.0f %9.0f %11.1f %11.1f\n", name, *std::min_element(t.begin(), t.end()),
                    median(t), *std::max_element(h.begin(), h.end()), median(h));
    };
    std::printf(
        "%s, the wizard: %d rows read from an .xlsx and imported, %d runs, ms (load average %s before, %s "
        "after)\n",
        engine, rows, runs, qPrintable(load), qPrintable(loadAverage()));
    std::printf("  %-26s %9s %9s %11s %11s\n", "step", "min", "median", "hold max", "hold median");
    row("read the file", read, readHold);
    row("import", imported, importHold);
    row("again, every row refused", refused, refusedHold);
    std::printf(
        "  last page: %s%s\n", qPrintable(shown.join(u'|')),
        boxes.texts().isEmpty() ? "" : qPrintable(QStringLiteral("; boxes: ") + boxes.texts().join(u'|')));
}

// Times per operation of a code check (milliseconds), the store's beside its hand-written SQL.
struct OpTimes {
    const char* name;
    std::vector<double> store, hand;
    quint64 trips = 0;  // round trips of the store's way (its last run)
};

void printOps(const std::vector<OpTimes>& ops) {
    std::printf("  %-34s %8s %8s %8s %8s %6s %6s\n", "ms per operation", "min", "median", "SQL min",
                "SQL med", "ratio", "trips");
    for (const OpTimes& o : ops) {
        if (o.store.empty()) continue;
        const double sm = median(o.store), hm = median(o.hand);
        std::printf("  %-34s %8.3f %8.3f %8.3f %8.3f %6.2f %6llu\n", o.name,
                    *std::min_element(o.store.begin(), o.store.end()), sm,
                    *std::min_element(o.hand.begin(), o.hand.end()), hm, sm / hm,
                    static_cast<unsigned long long>(o.trips));
    }
}

double timedMs(const std::function<void()>& f) { return timed(f) * 1000.0; }

// The store's way of an operation timed, its round trips kept.
void timeStore(kv::Database& db, OpTimes& o, const std::function<void()>& f) {
    const quint64 before = db.roundTripCount();
    o.store.push_back(timedMs(f));
    o.trips = db.roundTripCount() - before;
}

// `n` suppliers (class 2, codes "S000001" on) with their keys, written by hand; their ids.
QList<int> fillSuppliers(kv::Database& db, int n) {
    kv::JoiningTransaction tx(db);
    const int last = db.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + ? WHERE "
                                              "lower(ftablename) = 'tblitem' RETURNING fmaxnum"),
                               {n})
                         .toInt();
    kv::Params tree, rows;
    QList<int> ids;
    for (int i = 1; i <= n; ++i) {
        const int id = last - n + i;
        ids << id;
        const QString code = QStringLiteral("S%1").arg(i, 6, 10, QChar(u'0'));
        for (const kv::Value& v :
             {kv::Value(id), kv::Value(code), kv::Value(QStringLiteral("供应商%1").arg(i)), kv::Value(2),
              kv::Value(0), kv::Value(1), kv::Value(1), kv::Value(0),
              kv::Value(QStringLiteral(".%1.").arg(id)), kv::Value(code), kv::Value(kv::codeKey(code))})
            tree.push_back(v);
        for (const kv::Value& v :
             {kv::Value(id), kv::Value(code), kv::Value(QStringLiteral("供应商%1").arg(i))})
            rows.push_back(v);
    }
    insertRows(
        db,
        QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
                       "fDepth, fIsLock, fNBNumber, fShortNumber, fNumberKey) VALUES "),
        QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)"), 11, tree);
    insertRows(db, QStringLiteral("INSERT INTO tblSupply (fitemid, fnumber, fname) VALUES "),
               QStringLiteral("(?,?,?)"), 3, rows);
    tx.commit();
    return ids;
}

// One new record written by hand as a correct add writes it: its id drawn, its tree and class rows.
void addByHand(kv::Database& db, int classId, const QString& table, const QString& code) {
    kv::JoiningTransaction tx(db);
    const int id = db.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + 1 WHERE "
                                            "lower(ftablename) = 'tblitem' RETURNING fmaxnum"))
                       .toInt();
    db.execAffected(
        QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, "
                       "fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber, fNumberKey) VALUES (?, ?, "
                       "?, ?, 0, 1, 1, 0, ?, ?, ?)"),
        {id, code, code, classId, QStringLiteral(".%1.").arg(id), code, kv::codeKey(code)});
    db.execAffected(QStringLiteral("INSERT INTO %1 (fitemid, fnumber, fname) VALUES (?, ?, ?)").arg(table),
                    {id, code, code});
    tx.commit();
}

// The store's own check of a code, as an add and a rename run it: the code held, then read by its key.
struct CodeCheck : kv::basedata::BaseDataStore {
    using BaseDataStore::BaseDataStore;
    bool taken(int classId, const QString& code) {
        holdCode(classId, code);
        return !takenCode(classId, code, 0).isEmpty();
    }
};

// Single adds, renames and the refusals of twins (an add, a rename) in a class of 10^5 suppliers,
// interleaved with their hand-written SQL: each in its own transaction when none is open, else joining it.
std::vector<OpTimes> checkOps(kv::Database& db, const QList<int>& ids, int ops, const QString& tag) {
    kv::basedata::BaseDataStore store(db);
    const int cls = kv::basedata::kSuppliers;
    ops = std::min(ops, int(ids.size()) / 4);
    std::vector<OpTimes> out{{"add", {}, {}},
                             {"rename", {}, {}},
                             {"refused add of a twin", {}, {}},
                             {"refused rename to a twin", {}, {}},
                             {"the check of a code (hold, read)", {}, {}},
                             {"look-up of a code (another case)", {}, {}}};
    CodeCheck check(db);
    // the key's index read by hand, kept prepared (the class as a filter: led by the class, SQLite's plan
    // without statistics takes the code's unique index and reads the class whole)
    const QString hold =
        QStringLiteral("SELECT fNumber FROM tblItem WHERE fNumberKey = ? AND fitemclassid + 0 = ?");
    for (int k = 0; k < ops; ++k) {
        // twins of codes in the first half, renames in the second, refused renames at the end
        const int n = int(ids.size());
        const int id = ids[n / 2 + k];
        const QString twin = QStringLiteral("s%1").arg(k * (n / 2) / ops + 1, 6, 10, QChar(u'0'));
        timeStore(db, out[0], [&] {
            store.addDetail(cls, QStringLiteral("N%1-%2").arg(tag).arg(k), QStringLiteral("新供应商"));
        });
        out[0].hand.push_back(timedMs([&] {
            addByHand(db, cls, QStringLiteral("tblSupply"), QStringLiteral("M%1-%2").arg(tag).arg(k));
        }));
        timeStore(db, out[1], [&] {
            store.change(id, QStringLiteral("R%1-%2").arg(tag).arg(k), QStringLiteral("改名"));
        });
        out[1].hand.push_back(timedMs([&] {
            kv::JoiningTransaction tx(db);
            const QString code = QStringLiteral("Q%1-%2").arg(tag).arg(k);
            db.execAffected(
                QStringLiteral("UPDATE tblItem SET fNumber = ?, fNumberKey = ?, fName = ?, fShortNumber = "
                               "? WHERE fitemid = ?"),
                {code, kv::codeKey(code), QStringLiteral("改名"), code, id});
            db.execAffected(QStringLiteral("UPDATE tblSupply SET fnumber = ?, fname = ? WHERE fitemid = ?"),
                            {code, QStringLiteral("改名"), id});
            tx.commit();
        }));
        const auto refused = [&](OpTimes& o, const std::function<void()>& f) {
            timeStore(db, o, [&] {
                try {
                    f();
                    std::fprintf(stderr, "a twin went in\n");
                } catch (const kv::basedata::BaseDataError&) {
                }
            });
        };
        const auto handCheck = [&] {
            return timedMs([&] {
                kv::JoiningTransaction tx(db);
                if (db.select(hold, {kv::codeKey(twin), cls}).empty())
                    std::fprintf(stderr, "no twin found\n");
            });
        };
        refused(out[2], [&] { store.addDetail(cls, twin, QStringLiteral("孪生")); });
        out[2].hand.push_back(handCheck());
        refused(out[3], [&] { store.change(ids[n - 1 - k], twin, QStringLiteral("孪生")); });
        out[3].hand.push_back(handCheck());
        timeStore(db, out[4], [&] {
            kv::JoiningTransaction tx(db);
            if (!check.taken(cls, twin)) std::fprintf(stderr, "no twin found\n");
        });
        out[4].hand.push_back(handCheck());
        timeStore(db, out[5], [&] {
            if (!store.findDetail(cls, QStringLiteral("fNumber"), twin)) std::fprintf(stderr, "not found\n");
        });
        out[5].hand.push_back(timedMs([&] { db.select(hold, {kv::codeKey(twin), cls}); }));
    }
    return out;
}

void clearSuppliers(kv::Database& db) {
    db.exec(QStringLiteral("DELETE FROM tblSupply"));
    db.exec(QStringLiteral("DELETE FROM tblItem WHERE fitemclassid = 2"));
    if (db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE tblItem, tblSupply"));
}

// The code checks at `n` suppliers: with the statistics of the class, then inside one transaction that
// fills the class after the statistics were taken of it empty (rolled back at the end); then `adds`
// records added one by one by the store in one transaction into an empty class (customers), beside the
// same records by hand, with the time per add of the first and the last thousand.
void runChecks(const char* engine, kv::Database& db, int n, int ops, int adds) {
    const QString load = loadAverage();
    clearSuppliers(db);
    std::vector<OpTimes> analysed, empty;
    {
        const QList<int> ids = fillSuppliers(db, n);
        if (db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("ANALYZE tblItem, tblSupply"));
        analysed = checkOps(db, ids, ops, QStringLiteral("a"));
        clearSuppliers(db);  // with the statistics of the empty class
    }
    {
        kv::Transaction tx(db);
        const QList<int> ids = fillSuppliers(db, n);
        empty = checkOps(db, ids, ops, QStringLiteral("e"));
    }
    std::printf("%s, code checks at %d items of one class, %d of each (load average %s before, %s after)\n",
                engine, n, ops, qPrintable(load), qPrintable(loadAverage()));
    std::printf(" with the statistics of the class:\n");
    printOps(analysed);
    std::printf(" in one transaction that filled the class, statistics of it empty:\n");
    printOps(empty);

    if (adds <= 0) return;
    kv::basedata::BaseDataStore store(db);
    std::vector<double> storeAdds, handAdds;
    double storeTotal = 0, handTotal = 0;
    for (const bool byStore : {true, false}) {
        if (db.engine() == kv::Engine::PostgreSQL)
            db.exec(QStringLiteral("ANALYZE tblItem, tblOrganization"));
        kv::Transaction tx(db);
        std::vector<double>& each = byStore ? storeAdds : handAdds;
        (byStore ? storeTotal : handTotal) = timed([&] {
            for (int i = 0; i < adds; ++i) {
                const QString code = QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0'));
                each.push_back(timedMs([&] {
                    if (byStore)
                        store.addDetail(kv::basedata::kCustomers, code, QStringLiteral("客户"));
                    else
                        addByHand(db, kv::basedata::kCustomers, QStringLiteral("tblOrganization"), code);
                }));
            }
        });
    }  // rolled back
    const auto part = [](const std::vector<double>& v, bool last) {
        const size_t k = std::min<size_t>(1000, v.size());
        return median(last ? std::vector<double>(v.end() - qsizetype(k), v.end())
                           : std::vector<double>(v.begin(), v.begin() + qsizetype(k)));
    };
    std::printf(
        " %d adds in one transaction into an empty class: store %.2f s (median ms per add, first "
        "1000 %.3f, last 1000 %.3f), SQL %.2f s (%.3f, %.3f)\n",
        adds, storeTotal, part(storeAdds, false), part(storeAdds, true), handTotal, part(handAdds, false),
        part(handAdds, true));
}

}  // namespace

struct Options {
    int holding = 100000;     // items the class holds for the second import; 0: none
    int checkItems = 100000;  // items of the class the code checks run in; 0: no checks
    int ops = 200;            // operations of each kind timed
    int adds = 20000;         // adds in one transaction
    double seconds = 3;       // per count of concurrent writers (PostgreSQL); 0: none
    int rounds = 5;           // of 1 and of 16 writers
    bool wizard = true;       // the file read and the import through the wizard
    QString password;         // of the PostgreSQL connections the writers open
};

// One user adding customers as the base-data window adds them (each add its own transaction, its code
// checked), in a program of its own: signed in, it says "ready", waits for a line, adds records coded
// "W<tag>-<n>" for `seconds`, then prints how many went in and how many failed.
int addAsUser(const QString& uri, double seconds, const QString& tag) {
    const auto spec = kv::ConnectionSpec::parse(uri);
    if (!spec) return 2;
    try {
        kv::Database db = kv::Database::open(*spec, qEnvironmentVariable("KV_BENCH_PG_PASSWORD"));
        kv::basedata::BaseDataStore store(db);
        std::printf("ready\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) return 2;
        int done = 0, failed = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; double(t.nsecsElapsed()) / 1e9 < seconds; ++i) {
            try {
                store.addDetail(kv::basedata::kCustomers, QStringLiteral("W%1-%2").arg(tag).arg(i),
                                QStringLiteral("客户"));
                ++done;
            } catch (const kv::basedata::BaseDataError&) {
                ++failed;
            } catch (const kv::DbError&) {
                ++failed;
            }
        }
        std::printf("%d %d\n", done, failed);
        return 0;
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}

// Users adding records of one class at once (PostgreSQL), each in a program of their own as users run
// the main program, each its own codes, each add its own transaction with its code checked: adds per
// second of 1 and of 16 programs, interleaved rounds started together once all have signed in, and
// whether every add went in (no refusal, no twin, every id once).
void runWriters(kv::Database& db, const Options& o) {
    const int cls = kv::basedata::kCustomers;
    std::vector<double> one, sixteen, ratios;
    bool allIn = true;
    int serial = 0, added = 0;
    const QString load = loadAverage();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_BENCH_PG_PASSWORD"), o.password);
    for (int round = 0; round < o.rounds; ++round)
        for (const int writers : {1, 16}) {
            std::vector<std::unique_ptr<QProcess>> users;
            for (int w = 0; w < writers; ++w) {
                auto p = std::make_unique<QProcess>();
                p->setProcessEnvironment(env);
                p->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--add-as-user"), db.spec().uri(), QString::number(o.seconds),
                          QStringLiteral("%1u%2").arg(++serial).arg(w)});
                users.push_back(std::move(p));
            }
            for (auto& p : users) {
                while (!p->canReadLine() && p->state() != QProcess::NotRunning) p->waitForReadyRead(100);
                if (p->readLine().trimmed() != "ready") allIn = false;
            }
            for (auto& p : users) p->write("go\n");
            int done = 0;
            for (auto& p : users) {
                p->closeWriteChannel();
                p->waitForFinished(int(o.seconds * 1000) + 60000);
                const QList<QByteArray> counts = p->readAllStandardOutput().trimmed().split(' ');
                if (counts.size() != 2 || counts[1].toInt() != 0 || p->exitCode() != 0) allIn = false;
                done += counts.value(0).toInt();
            }
            added += done;
            (writers == 1 ? one : sixteen).push_back(done / o.seconds);
        }
    for (size_t r = 0; r < one.size(); ++r) ratios.push_back(sixteen[r] / one[r]);
    const int stored =
        db.scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemclassid = ? AND fNumber LIKE 'W%'"),
                  {cls})
            .toInt();
    const int classRows =
        db.scalar(QStringLiteral("SELECT count(*) FROM tblOrganization WHERE fnumber LIKE 'W%'")).toInt();
    const int ids =
        db.scalar(QStringLiteral("SELECT count(DISTINCT fitemid) FROM tblItem WHERE fNumber LIKE 'W%'"))
            .toInt();
    std::printf(
        " users adding records of one class at once, a program each, each its own codes, adds per second "
        "over "
        "%d interleaved rounds of %.0f s (load average %s before, %s after):\n"
        "   1 program   min %6.0f median %6.0f\n  16 programs  min %6.0f median %6.0f\n"
        "  16 over 1, per round: min %.2f median %.2f max %.2f; every add in, with its class row: %s\n",
        o.rounds, o.seconds, qPrintable(load), qPrintable(loadAverage()),
        *std::min_element(one.begin(), one.end()), median(one),
        *std::min_element(sixteen.begin(), sixteen.end()), median(sixteen),
        *std::min_element(ratios.begin(), ratios.end()), median(ratios),
        *std::max_element(ratios.begin(), ratios.end()),
        allIn && stored == added && classRows == stored && ids == stored ? "yes" : "NO");
    db.exec(QStringLiteral("DELETE FROM tblOrganization WHERE fnumber LIKE 'W%'"));
    db.exec(QStringLiteral("DELETE FROM tblItem WHERE fitemclassid = 1 AND fNumber LIKE 'W%'"));
}

// The import into an empty class, then into one holding `holding` items; the code checks after the
// first size's.
void runOn(const char* engine, kv::Database& db, int rows, int runs, const Options& o, bool withChecks) {
    linkedGoods(db);
    if (benchsupport::wanted(QStringLiteral("import"))) runImport(engine, db, rows, runs, 0);
    if (withChecks && o.wizard && benchsupport::wanted(QStringLiteral("wizard")))
        runWizard(engine, db, rows, runs);
    if (o.holding > 0 && benchsupport::wanted(QStringLiteral("holding"))) {
        holdItems(db, o.holding);
        runImport(engine, db, rows, runs, o.holding);
    }
    if (withChecks && o.checkItems > 0 && benchsupport::wanted(QStringLiteral("checks")))
        runChecks(engine, db, o.checkItems, o.ops, o.adds);
    if (withChecks && o.seconds > 0 && db.engine() == kv::Engine::PostgreSQL &&
        benchsupport::wanted(QStringLiteral("writers")))
        runWriters(db, o);
}

int main(int argc, char** argv) {
    kv::keepFreedMemory();
    if (argc == 5 && qstrcmp(argv[1], "--add-as-user") == 0) {
        QCoreApplication app(argc, argv);
        return addAsUser(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toDouble(),
                         QString::fromLocal8Bit(argv[4]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    int runs = 3;
    bool pg = false, sqlite = true;
    QString pgUri;
    Options options;
    const QStringList args = app.arguments();
    auto usage = [] {
        std::fprintf(stderr,
                     "usage: import_bench [ROWS...] [--runs N] [--holding N] [--checks N] [--ops N] [--adds "
                     "N] [--seconds S] [--rounds N] [--no-wizard] "
                     "[--pg-only] [--pg [postgresql://user@host:port/emptydb]]\n");
        return 2;
    };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--pg-only")) {
            sqlite = false;
            pg = true;
        } else if (a == QLatin1String("--pg")) {
            pg = true;
            if (i + 1 < args.size() && args[i + 1].startsWith(QLatin1String("postgres"))) pgUri = args[++i];
        } else if (a == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--holding") && i + 1 < args.size()) {
            options.holding = std::max(0, args[++i].toInt());
        } else if (a == QLatin1String("--checks") && i + 1 < args.size()) {
            options.checkItems = std::max(0, args[++i].toInt());
        } else if (a == QLatin1String("--ops") && i + 1 < args.size()) {
            options.ops = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--adds") && i + 1 < args.size()) {
            options.adds = std::max(0, args[++i].toInt());
        } else if (a == QLatin1String("--rounds") && i + 1 < args.size()) {
            options.rounds = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--no-wizard")) {
            options.wizard = false;
        } else if (a == QLatin1String("--seconds") && i + 1 < args.size()) {
            options.seconds = std::max(0.0, args[++i].toDouble());
        } else if (a.toInt() > kGroups) {
            sizes << a.toInt();
        } else {
            return usage();
        }
    }
    if (sizes.isEmpty()) sizes = {100000};
    std::printf(
        "import_bench: a sheet of raw materials appended into an empty class, then overwritten with the "
        "same values, and again into a class holding items;\nbeside each, hand-written SQL giving the same "
        "rows; then the code checks of adds and renames; wall-clock, interleaved\n");
    try {
        if (sqlite) {
            for (int rows : sizes) {
                QTemporaryDir dir;
                std::optional<kv::Database> opened = benchsupport::newSqliteAccountSet(
                    dir.filePath(QStringLiteral("import.kv")), kv::AccountTemplate::Empty);
                if (!opened) return 1;
                kv::Database& db = *opened;
                runOn("SQLite", db, rows, runs, options, rows == sizes.first());
            }
        }
        if (pg) {
            // Either an empty database named on the command line (password in KV_BENCH_PG_PASSWORD; one
            // size only), or fresh databases on the throwaway cluster of scripts/pg-cluster.sh (its
            // KV_TEST_PG_* variables), dropped at the end.
            if (!pgUri.isEmpty()) {
                const auto spec = kv::ConnectionSpec::parse(pgUri);
                if (!spec) return usage();
                options.password = qEnvironmentVariable("KV_BENCH_PG_PASSWORD");
                kv::Database db = kv::Database::open(*spec, options.password);
                bills::buildAccountSet(db, kv::AccountTemplate::Empty);
                runOn("PostgreSQL", db, sizes.first(), runs, options, true);
            } else {
                if (qEnvironmentVariable("KV_TEST_PG_HOST").isEmpty()) {
                    std::fprintf(stderr,
                                 "--pg without a URI needs the cluster of scripts/pg-cluster.sh: "
                                 "eval \"$(scripts/pg-cluster.sh start DIR)\" first\n");
                    return 2;
                }
                kv::ConnectionSpec admin;
                admin.engine = kv::Engine::PostgreSQL;
                admin.host = qEnvironmentVariable("KV_TEST_PG_HOST");
                admin.port = qEnvironmentVariableIntValue("KV_TEST_PG_PORT");
                admin.user = qEnvironmentVariable("KV_TEST_PG_USER");
                admin.database = QStringLiteral("postgres");
                const QString password = qEnvironmentVariable("KV_TEST_PG_PASSWORD");
                options.password = password;
                for (int rows : sizes) {
                    const QString created =
                        QStringLiteral("kvimport_%1_%2").arg(QCoreApplication::applicationPid()).arg(rows);
                    kv::Database(kv::Database::open(admin, password))
                        .exec(QStringLiteral("CREATE DATABASE %1").arg(created));
                    {
                        kv::Database db = kv::Database::open(admin.withDatabase(created), password);
                        bills::buildAccountSet(db, kv::AccountTemplate::Empty);
                        runOn("PostgreSQL", db, rows, runs, options, rows == sizes.first());
                    }
                    kv::Database(kv::Database::open(admin, password))
                        .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(created));
                }
            }
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    } catch (const kv::basedata::BaseDataError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
