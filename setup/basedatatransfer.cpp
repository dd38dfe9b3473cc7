#include "setup/basedatatransfer.h"

#include <algorithm>
#include <climits>

#include "common/cancel.h"
#include "common/textcheck.h"
#include "common/transaction.h"

namespace vusksetup {

using kv::basedata::BaseDataError;
using kv::basedata::BaseDataStore;
using kv::basedata::ColumnSpec;
using kv::basedata::FieldInfo;
using kv::basedata::FieldValues;
using kv::basedata::ImportAction;
using kv::basedata::ImportMode;
using kv::basedata::ImportPlan;
using kv::basedata::ImportRow;

namespace {

const QString kGroupFlag = QStringLiteral("是否为分类");
const QString kIsGroup = QStringLiteral("是");

bool isPseudoClass(int classId) { return classId == kRawMaterials || classId == kFinishedGoods; }

bool isRequired(const QString& isNull) {
    const QString t = isNull.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

// Whether a decimal has at most `digits` digits before the point (0: any).
bool fitsDigits(kv::Decimal d, int digits) {
    if (digits <= 0 || digits >= 13) return true;
    int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return d.abs().truncated() < limit;
}

// A stored value as the sheet shows it.
QString cellText(const FieldInfo& f, const QVariant& v) {
    if (v.isNull()) return {};
    if (f.isLink()) return v.toString();
    switch (f.valueKind()) {
        case ColumnSpec::Decimal:
            return kv::Decimal::fromVariant(v).toString();
        case ColumnSpec::Integer:
            return QString::number(v.toLongLong());
        case ColumnSpec::Date: {
            const QDate d = kv::dateFromDb(v);
            return d.isValid() ? d.toString(Qt::ISODate) : QString();
        }
        default:
            return v.toString();
    }
}

// An ISO date, alone or with a time behind it; invalid otherwise.
QDate cellDate(const QString& text) {
    if (text.size() != 10 && (text.size() < 11 || (text[10] != u' ' && text[10] != u'T'))) return {};
    // read by hand: the format parser costs more than the rest of a row
    int parts[3] = {0, 0, 0};
    for (int i = 0, part = 0; i < 10; ++i) {
        const QChar c = text[i];
        if (i == 4 || i == 7) {
            if (c != u'-') return {};
            ++part;
        } else if (c >= u'0' && c <= u'9') {
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
        } else {
            return {};
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

QString errorLine(int sheetRow, const QString& reason) {
    return QStringLiteral("行号：%1  %2").arg(sheetRow).arg(reason);
}

}  // namespace

QList<TransferClass> transferClasses(kv::Database& db) {
    QList<TransferClass> out;
    for (const kv::basedata::ClassInfo& c : BaseDataStore(db).classes())
        if (c.type == QLatin1String("0") && c.id != kv::basedata::kItems)
            out << TransferClass{c.name, c.id, c.table};
    out << TransferClass{QStringLiteral("物料(原材料)"), kRawMaterials, QStringLiteral("ICItem")};
    out << TransferClass{QStringLiteral("物料(产成品)"), kFinishedGoods, QStringLiteral("ICItem")};
    return out;
}

int storedClassId(int classId) { return isPseudoClass(classId) ? int(kv::basedata::kItems) : classId; }

QStringList TransferLayout::captions() const {
    QStringList out{codeCaption, nameCaption, kGroupFlag};
    for (const FieldInfo& f : fields) out << f.caption;
    return out;
}

TransferLayout transferLayout(kv::Database& db, int classId) {
    const int stored = storedClassId(classId);
    TransferLayout l;
    kv::Rows q =
        db.exec(QStringLiteral("SELECT fFieldName, fName, fisNull FROM tblTableInfo WHERE fItemClassId = ? "
                               "AND fisvisible = 1 ORDER BY finterid"),
                {stored});
    while (q.next()) {
        const QString field = q.value(0).toString().toLower();
        if (field == QLatin1String("fnumber")) {
            l.codeCaption = q.value(1).toString();
            l.codeRequired = isRequired(q.value(2).toString());
        } else if (field == QLatin1String("fname")) {
            l.nameCaption = q.value(1).toString();
            l.nameRequired = isRequired(q.value(2).toString());
        }
    }
    for (const FieldInfo& f : BaseDataStore(db).fields(stored))
        if (!(isPseudoClass(classId) &&
              f.fieldName.compare(QLatin1String("ftype"), Qt::CaseInsensitive) == 0))
            l.fields << f;
    return l;
}

kv::SheetTable exportSheet(kv::Database& db, int classId) {
    const int stored = storedClassId(classId);
    BaseDataStore store(db);
    const auto c = store.classInfo(stored);
    if (!c || c->type != QLatin1String("0"))
        throw BaseDataError(QStringLiteral("基础资料类别 %1 不存在！").arg(stored));
    if (!kv::isPlainIdentifier(c->view) || !db.hasTable(c->view))
        throw BaseDataError(QStringLiteral("基础资料类别 %1 的视图 %2 不存在！").arg(c->name, c->view));
    const TransferLayout layout = transferLayout(db, classId);

    QString sql = QStringLiteral("SELECT a.fNumber, a.fName, a.fisDetail, a.fDepth");
    for (const FieldInfo& f : layout.fields)
        // a measuring unit goes by its code, other links by their names
        sql += QStringLiteral(", b.") + f.fieldName +
               (f.isUnit()   ? QStringLiteral("Number")
                : f.isLink() ? QStringLiteral("Name")
                             : QString());
    sql += QStringLiteral(
               " FROM tblItem a LEFT JOIN %1 b ON b.fitemid = a.fitemid WHERE a.fitemclassid = ? "
               "AND a.fIsLock = 0")
               .arg(c->view);
    if (isPseudoClass(classId)) sql += QStringLiteral(" AND (coalesce(b.ftype, 0) = ? OR a.fisDetail = 0)");
    kv::Params params{stored};
    if (isPseudoClass(classId)) params.push_back(classId == kRawMaterials ? 2 : 1);

    struct Line {
        QString number;
        int depth;
        QStringList cells;
    };
    QList<Line> lines;
    kv::Rows q = db.exec(sql, params);
    while (q.next()) {
        Line l{q.value(0).toString(), q.value(3).toInt(), {q.value(0).toString(), q.value(1).toString()}};
        if (q.value(2).toInt() == 0) {
            l.cells << kIsGroup;
        } else {
            l.cells << QString();
            for (int i = 0; i < layout.fields.size(); ++i)
                l.cells << cellText(layout.fields[i], q.value(4 + i));
        }
        lines << l;
    }
    // by code, the same on both engines whatever their collation: a group before its members
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        const int c = a.number.compare(b.number);
        return c != 0 ? c < 0 : a.depth < b.depth;
    });
    kv::SheetTable t;
    t.header = layout.captions();
    for (const Line& l : lines) t.rows << l.cells;
    return t;
}

// ---- import -------------------------------------------------------------------------------

BaseDataImport::BaseDataImport(kv::Database& db, int classId, ImportMode mode)
    : db_(db), store_(db), classId_(classId), mode_(mode), layout_(transferLayout(db, classId)) {}

void BaseDataImport::setColumns(const QList<int>& columns) { columns_ = columns; }

QString BaseDataImport::convert(const kv::Sheet& sheet, int row, QVariantList* cells) {
    cells->reserve(given_.size() + 1);
    for (const int i : given_) {
        const FieldInfo& f = layout_.fields[i];
        const QString text = kv::storableTrimmed(sheet.cell(row, columns_[3 + i]));
        // made only for a cell that is wrong: most are not
        const auto wrong = [&f] { return f.caption + QStringLiteral("输入不正确"); };
        if (text.isEmpty() && f.required) return f.caption + QStringLiteral("不能为空");
        if (f.isLink()) {
            if (kv::hasControlChars(text)) return kv::controlCharsText(f.caption);
            if (text.isEmpty()) {
                *cells << 0;  // no link
                continue;
            }
            const QList<int>* ids = nullptr;
            if (const auto field = links_.constFind(i); field != links_.cend())
                if (const auto named = field->constFind(text); named != field->cend()) ids = &*named;
            if (!ids || ids->size() != 1) return wrong();
            *cells << ids->first();
            continue;
        }
        const ColumnSpec::Kind kind = f.valueKind();
        const bool whole = f.isInteger() || kind == ColumnSpec::Integer;
        if (whole || f.isDecimal() || kind == ColumnSpec::Decimal) {
            if (text.isEmpty()) {
                *cells << (whole ? QVariant(0) : QVariant::fromValue(kv::Decimal()));
                continue;
            }
            kv::Decimal d;
            if (!kv::Decimal::tryParse(text, &d)) return wrong();
            if (whole) {
                if (d != kv::Decimal(d.truncated()) || d.truncated() > INT_MAX || d.truncated() < INT_MIN)
                    return wrong();
                *cells << int(d.truncated());
            } else {
                if (!fitsDigits(d, f.column.integerDigits)) return wrong();
                *cells << QVariant::fromValue(d);
            }
            continue;
        }
        if (f.isDate() || kind == ColumnSpec::Date) {
            if (text.isEmpty()) {
                *cells << QVariant();
                continue;
            }
            const QDate d = cellDate(text);
            if (!d.isValid()) return wrong();
            *cells << d;
            continue;
        }
        if (f.column.width > 0 && text.size() > f.column.width)
            return f.caption + QStringLiteral("不能超过%1个字符").arg(f.column.width);
        *cells << text;
    }
    if (isPseudoClass(classId_)) *cells << (classId_ == kRawMaterials ? 2 : 1);
    return {};
}

namespace {
// The engine's error number and description; the system's own refusals (a figure too large to store
// among them) have no number and read as they are.
QString failureText(const kv::DbError& e) {
    // other sessions kept the row from its end however long it waited: the system's words, not the engine's
    if (e.kind() == kv::DbErrorKind::Busy) return kv::busyText();
    if (e.code().isEmpty()) return e.text();
    return QStringLiteral("错误号:%1错误描述:%2").arg(e.code(), e.text());
}
}  // namespace

// PostgreSQL plans the look-ups of each next set of rows by the tables' statistics, which an import
// that multiplies a class leaves far behind (a table it deems small is scanned whole for every set):
// they are brought up to date each time the records have doubled.
void BaseDataImport::freshenStatistics(int written) {
    if (db_.engine() != kv::Engine::PostgreSQL || written <= 0) return;
    if (recordsAtAnalyze_ < 0)
        recordsAtAnalyze_ = db_.scalar(QStringLiteral("SELECT count(*) FROM tblItem")).toLongLong() - written;
    writtenSinceAnalyze_ += written;
    if (writtenSinceAnalyze_ < std::max<qint64>(1000, recordsAtAnalyze_)) return;
    try {
        // the columns the look-ups go by: the whole of a wide table costs more than the import gains
        db_.exec(
            QStringLiteral("ANALYZE tblItem (fitemid, fitemclassid, fisDetail, fNumber, fName, fNumberKey)"));
        if (const auto c = store_.classInfo(storedClassId(classId_)); c && kv::isPlainIdentifier(c->table))
            db_.exec(QStringLiteral("ANALYZE %1 (fitemid)").arg(c->table));
    } catch (const kv::DbError&) {
        // only slower without it
    }
    recordsAtAnalyze_ += writtenSinceAnalyze_;
    writtenSinceAnalyze_ = 0;
}

// The fields the sheet feeds, the same for every row, and their names as the store writes them; the
// class sets the items' kind.
QStringList BaseDataImport::chooseGivenFields() {
    given_.clear();
    QStringList givenNames;
    for (int i = 0; i < layout_.fields.size(); ++i)
        if (columns_.value(3 + i, -1) >= 0) {
            given_ << i;
            givenNames << layout_.fields[i].fieldName;
        }
    if (isPseudoClass(classId_)) givenNames << QStringLiteral("ftype");
    return givenNames;
}

QList<BaseDataImport::Line> BaseDataImport::readLines(const kv::Sheet& sheet, int first, int end) const {
    const int codeColumn = columns_.value(0, -1), nameColumn = columns_.value(1, -1),
              flagColumn = columns_.value(2, -1);
    QList<Line> lines;
    for (int r = first; r <= end; ++r) {
        ImportRow row;
        // codes, names and look-ups are checked, keyed and found as they will be stored
        row.number = kv::storableTrimmed(sheet.cell(r - 1, codeColumn));
        row.name = kv::storableTrimmed(sheet.cell(r - 1, nameColumn));
        row.isGroup = sheet.cell(r - 1, flagColumn).trimmed() == kIsGroup;
        lines << Line{r, row};
    }
    return lines;
}

// The chunk's stored records by their codes, and the records its linked fields name, in one round trip.
void BaseDataImport::findStored(ImportPlan& plan, const kv::Sheet& sheet, const QList<Line>& lines) {
    QStringList codes;
    for (const Line& l : lines) codes << l.row.number;
    QList<BaseDataStore::LinkNames> links;
    QList<int> linked;  // their fields
    for (const int i : given_) {
        const FieldInfo& f = layout_.fields[i];
        const int column = columns_[3 + i];
        if (!f.isLink()) continue;
        QStringList names;
        for (const Line& l : lines)
            if (!l.row.isGroup) names << kv::storableTrimmed(sheet.cell(l.sheetRow - 1, column));
        names.removeAll(QString());
        // a column the chunk leaves empty names nothing: nothing read for it
        if (names.isEmpty()) continue;
        links << BaseDataStore::LinkNames{f.linkType, f.linkClass, names};
        linked << i;
    }
    const QList<QHash<QString, QList<int>>> found = store_.readSet(plan, codes, links);
    links_.clear();
    for (qsizetype k = 0; k < linked.size(); ++k) links_.insert(linked[k], found[k]);
}

QList<BaseDataImport::Line> BaseDataImport::checkLines(ImportPlan& plan, const kv::Sheet& sheet,
                                                       QList<Line>& lines, QMap<int, QString>* failures) {
    QList<Line> good;
    for (Line& l : lines) {
        QString why;
        l.row.cells.clear();  // checked again when its transaction runs again
        // a row without its code or name is no record: it fails with the reason
        if (!l.row.number.isEmpty() && !l.row.name.isEmpty() && !l.row.isGroup)
            why = convert(sheet, l.sheetRow - 1, &l.row.cells);
        if (why.isEmpty()) why = store_.checkImport(plan, l.row, &l.action);
        if (why.isEmpty())
            good << l;
        else
            failures->insert(l.sheetRow, why);
    }
    return good;
}

bool BaseDataImport::stopped() const { return kv::everyStatementStopped() || (stopAsked_ && stopAsked_()); }

bool BaseDataImport::stoppedBy(const kv::DbError& e) const {
    // a stopped statement: the program's end, PostgreSQL's query_canceled, SQLite's SQLITE_INTERRUPT
    return stopped() || e.text() == kv::Cancelled::stoppedText() || e.code() == QLatin1String("57014") ||
           e.code() == QLatin1String("9");
}

int BaseDataImport::importChunk(ImportPlan& plan, const kv::Sheet& sheet, QList<Line>& lines,
                                QMap<int, QString>* failures) {
    const qsizetype before = plan.mark();
    QList<Line> good;
    bool checked = false;
    // where a stop ends the chunk: at its first row, or once checked at its first good row (the rows
    // refused before it stay refused)
    const auto stopRow = [&] {
        if (!checked) return lines.first().sheetRow;
        return good.isEmpty() ? lines.last().sheetRow + 1 : good.first().sheetRow;
    };
    try {
        int attempt = 0;
        // the rows are checked against what the transaction reads under the hold of the class's codes, so
        // that no other session places a code before they are written: their codes are read once
        kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
            if (attempt++ > 0) plan.backTo(before);  // checked again on what is stored now
            checked = false;
            failures->clear();
            findStored(plan, sheet, lines);
            good = checkLines(plan, sheet, lines, failures);
            checked = true;
            writeChunk(plan, good);
            tx.commit();
        });
        plan.keep();
        return 0;
    } catch (const kv::DbError& e) {
        // rolled back whole: stopped there, or a row the database refuses is looked for row by row
        if (stoppedBy(e)) return stopRow();
    } catch (const BaseDataError&) {
        if (stopped()) return stopRow();
    }
    if (!checked) {
        // the transaction ended before the checks: the rows are checked on what is stored now
        plan.backTo(before);
        failures->clear();
        findStored(plan, sheet, lines);
        good = checkLines(plan, sheet, lines, failures);
    }
    plan.keep();
    return writeOneByOne(plan, good, failures);
}

void BaseDataImport::writeChunk(ImportPlan& plan, const QList<Line>& good) {
    QList<ImportRow> adding, updating;
    QSet<QString> updated;
    auto flush = [&] {
        store_.writeNewImportRows(plan, adding);
        store_.updateStoredImportRows(plan, updating);
        adding.clear();
        updating.clear();
        updated.clear();
    };
    for (const Line& l : good) {
        switch (l.action) {
            case ImportAction::Add:
                adding << l.row;
                break;
            case ImportAction::UpdateStoredDetail:
                if (updated.contains(l.row.number)) flush();  // the second row sees the first
                updating << l.row;
                updated.insert(l.row.number);
                break;
            case ImportAction::Other:
                flush();  // the row it updates may stand among them
                store_.writeImport(plan, l.row);
                break;
        }
    }
    flush();
}

int BaseDataImport::writeOneByOne(ImportPlan& plan, const QList<Line>& good, QMap<int, QString>* failures) {
    plan.forgetStored();
    for (const Line& l : good) {
        if (stopped()) return l.sheetRow;
        try {
            // the store's write waits out other sessions as the bills' saves do
            store_.writeImport(plan, l.row);
            continue;
        } catch (const kv::DbError& e) {
            if (stoppedBy(e)) return l.sheetRow;  // rolled back: the row is not imported
            failures->insert(l.sheetRow, failureText(e));
        } catch (const BaseDataError& e) {
            failures->insert(l.sheetRow, e.text());
        }
        plan.forget(l.row.number);
    }
    plan.forgetStored();
    return 0;
}

namespace {
// A large sheet writes all over the tree's indexes: SQLite's default page cache (2 MB) would read the
// same pages from the file again and again. The connection's own setting comes back at the end.
struct PageCache {
    kv::Database& db;
    QVariant before;
    ~PageCache() {
        try {
            if (before.isValid()) db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(before.toInt()));
        } catch (const kv::DbError&) {
            // the connection's own setting: nothing else depends on it
        }
    }
    void widen() {
        before = db.scalar(QStringLiteral("PRAGMA cache_size"));
        db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    }
};

// The closing counts and text: completed, or cancelled before sheet row `first`.
void closeOutcome(BaseDataImport::Outcome& o, int first, int last) {
    o.written = o.correct > 0;
    if (first <= last) {
        o.cancelled = true;
        o.notImported = last - first + 1;
        o.label = QStringLiteral("导入已取消，其中%1条正确，%2条失败，从第%3行起的%4条未导入")
                      .arg(o.correct)
                      .arg(o.failed)
                      .arg(first)
                      .arg(o.notImported);
    } else {
        o.label = QStringLiteral("导入完成，其中%1条正确，%2条失败").arg(o.correct).arg(o.failed);
    }
}
}  // namespace

BaseDataImport::Outcome BaseDataImport::notStarted(const kv::Sheet& sheet) {
    Outcome o;
    closeOutcome(o, 2, sheet.rowCount());
    return o;
}

BaseDataImport::Outcome BaseDataImport::run(const kv::Sheet& sheet,
                                            const std::function<bool(const Progress&)>& progress,
                                            const std::function<void(const QString&)>& refused) {
    Outcome o;
    const int last = sheet.rowCount();
    const int total = std::max(0, last - 1);
    bool goOn = progress({0, total, QStringLiteral("共%1条数据").arg(total)});
    int stopAt = 0;  // the sheet row a stop ended the import at
    const int stored = storedClassId(classId_);
    ImportPlan plan(stored, mode_);
    plan.reserve(total);
    PageCache cache{db_, {}};
    try {
        store_.prepareImport(plan, chooseGivenFields());
        if (db_.engine() == kv::Engine::SQLite && total > kChunkRows) cache.widen();
    } catch (const kv::DbError& e) {
        if (!stoppedBy(e)) throw;
        stopAt = 2;
    }
    // Rows are checked a chunk at a time, against the database in sets; the good rows of a
    // chunk are written in one transaction. Should the database refuse it, each row is written on
    // its own, so one row the database refuses costs no other row.
    int first = 2;
    for (; !stopAt && first <= last; first += kChunkRows) {
        if (!goOn || stopped()) {
            stopAt = first;
            break;
        }
        const int end = std::min(last, first + kChunkRows - 1);
        QMap<int, QString> failures;  // by sheet row
        try {
            QList<Line> lines = readLines(sheet, first, end);
            stopAt = importChunk(plan, sheet, lines, &failures);
        } catch (const kv::DbError& e) {
            if (!stoppedBy(e)) throw;
            stopAt = first;  // nothing of the chunk was written
        } catch (const BaseDataError&) {
            if (!stopped()) throw;
            stopAt = first;
        }
        // the rows from a stop on were neither imported nor refused
        const int through = stopAt ? stopAt - 1 : end;
        if (stopAt) failures.erase(failures.lowerBound(stopAt), failures.end());
        const int correct = (through - first + 1) - int(failures.size());
        o.correct += correct;
        o.failed += int(failures.size());
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            refused(errorLine(it.key(), it.value()));
        if (stopAt) break;
        freshenStatistics(correct);
        if (end < last)
            goOn = progress({end - 1, total,
                             QStringLiteral("共%1条信息，其中%2条正确，%3条失败")
                                 .arg(total)
                                 .arg(o.correct)
                                 .arg(o.failed)});
    }
    closeOutcome(o, stopAt ? stopAt : first, last);
    progress({total - o.notImported, total, o.label});
    return o;
}

}  // namespace vusksetup
