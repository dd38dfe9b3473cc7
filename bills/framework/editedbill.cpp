/*
 * Holds one bill between the window and the database. Reading runs from browse through pathOf and
 * open to take, which replaces the held values only once every row has arrived. Saving runs
 * through store and then takeStored, after which readSavedLines fetches the line ids and the
 * sequence. The changed check compares snapshot_ with a new fingerprint, so the caller takes the
 * snapshot again after a read or a save. When a save's outcome is unknown, keepLostOutcome records
 * it and settleLostOutcome decides how the next save proceeds.
 */
#include "bills/framework/editedbill.h"

#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <utility>

#include "bills/framework/billnumbering.h"
#include "common/database.h"
#include "common/dberror.h"
#include "common/rows.h"
#include "common/sqltext.h"

namespace bills {

namespace {

QString trimmedText(const StoredRow& row, const char* name) {
    const QVariant v = row.value(QLatin1String(name));
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

// Only the address of `kind` is kept, so the definition has to outlive this object.
EditedBill::EditedBill(const BillKindDef& kind) : kind_(&kind) {}

EditedBill::~EditedBill() = default;

void EditedBill::setLines(std::unique_ptr<BillLines> lines) { lines_ = std::move(lines); }

bool EditedBill::setRed(bool red) {
    if (colourFixed()) return false;
    red_ = red;
    return true;
}

// Resets the identity and the colour only. Header values and lines stay, and a caller that wants a
// blank bill empties them itself.
void EditedBill::startNew() {
    startCopy();
    red_ = false;
}

void EditedBill::startCopy() {
    mode_ = Mode::New;
    reached_ = Reached::New;
    id_ = 0;
    audited_ = false;
    voided_ = false;
    sequence_.clear();
    // A lost save belongs to the bill held before. If it were kept, settleLostOutcome could tie
    // this new bill to that bill's id.
    lost_ = {};
}

void EditedBill::startOpening() {
    startNew();
    // Stored with id 0 is the state in which holdsBill() is false, so isChanged() reports nothing
    // while the opening is pending or has failed.
    mode_ = Mode::Stored;
    reached_ = Reached::Opened;
}

void EditedBill::setNavigation(const QStringList& ids) {
    navigationIds_ = ids;
    navigationIndex_ = 0;
}

QList<int> EditedBill::pathOf(const QString& key) const {
    // With five ids and position 2, "Next" tries 3 and 4, "Back" tries 1 and 0. An empty list or
    // an unknown key gives an empty path, and browse then reads nothing.
    QList<int> path;
    const int last = int(navigationIds_.size()) - 1;
    if (key == QLatin1String("First"))
        for (int i = 0; i <= last; ++i) path << i;
    else if (key == QLatin1String("End"))
        for (int i = last; i >= 0; --i) path << i;
    else if (key == QLatin1String("Next"))
        for (int i = navigationIndex_ + 1; i <= last; ++i) path << i;
    else if (key == QLatin1String("Back"))
        for (int i = qMin(navigationIndex_, last + 1) - 1; i >= 0; --i) path << i;
    return path;
}

std::optional<QList<StoredRow>> EditedBill::open(kv::Database& db, qint64 id, Reached how) {
    // The view name becomes part of the SQL text, where a parameter cannot stand, so only a plain
    // identifier is let through.
    if (!kv::isPlainIdentifier(kind_->view)) return std::nullopt;
    QList<StoredRow> rows;
    // every row first: a read that stops part-way throws, and leaves the bill held as it was
    kv::Rows q = db.exec(
        QStringLiteral("SELECT * FROM %1 WHERE finterid = ?%2")
            .arg(kind_->view, isHeaderOnly(*kind_) ? QString() : QStringLiteral(" ORDER BY forderid")),
        {qlonglong(id)});
    while (q.next()) {
        StoredRow row;
        const QSqlRecord rec = q.record();
        // Names are folded to lower case because take looks every column up that way.
        for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i).toLower(), q.value(i));
        rows << row;
    }
    if (rows.isEmpty()) return std::nullopt;
    take(id, rows, how);
    return rows;
}

std::optional<QList<StoredRow>> EditedBill::browse(kv::Database& db, const QString& key, int* steppedOver) {
    if (steppedOver) *steppedOver = 0;
    if (!kv::isPlainIdentifier(kind_->view)) return std::nullopt;
    QList<int> gone;
    std::optional<QList<StoredRow>> rows;
    for (const int i : pathOf(key)) {
        rows = open(db, navigationIds_[i].trimmed().toLongLong(), Reached::Browsed);
        if (rows) break;
        gone << i;
    }
    if (gone.isEmpty()) return rows;
    // the bills deleted meanwhile leave the list: the next step goes past them
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    // Positions are removed from the highest down, so those still to be removed keep their
    // meaning. Example: five ids, position 1, "Next" finds 2 and 3 gone and opens 4, which take
    // makes the position. Two removals before it give 4 - 2 = 2, the last of the three ids left.
    int before = 0;
    for (const int i : gone) {
        navigationIds_.removeAt(i);
        if (i < navigationIndex_) ++before;
    }
    navigationIndex_ = qBound(0, navigationIndex_ - before, qMax(0, int(navigationIds_.size()) - 1));
    if (steppedOver) *steppedOver = int(gone.size());
    return rows;
}

// Needs at least one row. The snapshot is not touched here: until takeSnapshot runs, isChanged()
// still compares with the bill held before.
void EditedBill::take(qint64 id, const QList<StoredRow>& rows, Reached how) {
    const StoredRow& first = rows.first();
    mode_ = Mode::Stored;
    reached_ = how;
    id_ = id;
    red_ = first.value(QStringLiteral("frob")).toInt() == 1;
    audited_ = rows.last().value(QStringLiteral("fstatus")).toInt() >= 1;
    voided_ = first.value(QStringLiteral("fcancellation")).toInt() != 0;
    storedBillNo_ = trimmedText(first, "fbillno");
    storedDate_ = kv::dateFromDb(first.value(QStringLiteral("fdate")));
    sequence_ = trimmedText(first, "fbillnumber");
    lost_ = {};
    header_.read([&](const QString& name) { return first.value(name.toLower()); });
    if (lines_) {
        lines_->clear();
        // Leaves room for typing below the stored lines: 3 lines give 20 rows, 15 lines give 25.
        lines_->setRowCount(qMax(20, int(rows.size()) + 10));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const StoredRow& row = rows[i];
            lines_->loadLine(int(i) + 1, [&](const QString& name) { return row.value(name.toLower()); });
        }
    }
    // Opening a bill from outside the list leaves the position where it was.
    for (qsizetype i = 0; i < navigationIds_.size(); ++i)
        if (navigationIds_[i].trimmed().toLongLong() == id_) navigationIndex_ = int(i);
}

QString EditedBill::fingerprint(const QString& header) const {
    // The control characters mark where each part ends, so text moving from one part to the next
    // does not give the same fingerprint.
    const QString held = header_.fingerprint() + QChar(2) + header;
    return lines_ ? held + QChar(4) + lines_->fingerprint() : held;
}

void EditedBill::takeSnapshot(const QString& header) {
    snapshot_ = fingerprint(header);
    changed_ = false;
}

void EditedBill::dropSnapshot() {
    snapshot_.clear();
    changed_ = true;
}

QString EditedBill::numberOn(kv::Database& db, const QDate& date, bool reuseFreed) const {
    if (isNew()) return BillNumbering::preview(db, kind_->kind, date, reuseFreed).billNo;
    return BillNumbering::numberOnDateChange(db, kind_->kind, storedBillNo_, sequence_, storedDate_, date);
}

void EditedBill::keepLostOutcome(const SaveResult& r, const QString& header, const QDate& date) {
    // The ids go in before the fingerprint is taken, so it describes the lines as
    // settleLostOutcome will find them.
    if (lines_) lines_->setLineIds(r.lineIds);
    lost_ = {r.id, fingerprint(header), red_, date};
}

EditedBill::AfterLostOutcome EditedBill::settleLostOutcome(kv::Database& db, const QString& header,
                                                           bool mayChange) {
    if (!isNew() || lost_.id == 0) return AfterLostOutcome::None;
    // the last save may have stored this bill: then it is not stored a second time
    const std::optional<QString> stored = BillSaveService(db, *kind_, SaveContext{}).storedNumber(lost_.id);
    // Cleared only after the look-up has answered: if storedNumber throws, lost_ is intact and the
    // next attempt can ask again.
    const LostOutcome lost = std::exchange(lost_, {});
    if (!stored) {
        if (lines_) lines_->setLineIds({});  // nothing was stored: they are new lines again
        return AfterLostOutcome::SaveNew;
    }
    mode_ = Mode::Stored;
    // From here the bill counts as stored even when NotSaved is returned, so a later save updates
    // this id and does not insert a second bill.
    id_ = lost.id;
    if (fingerprint(header) == lost.fingerprint && red_ == lost.red) return AfterLostOutcome::AlreadySaved;
    // a change keeps the stored colour, and takes the right to change
    if (red_ != lost.red || !mayChange) return AfterLostOutcome::NotSaved;
    storedBillNo_ = *stored;
    storedDate_ = lost.date;
    try {
        sequence_ = readSequence(db);
    } catch (const kv::DbError&) {
        sequence_.clear();  // the stored number is shown until the save tells the one it keeps
    }
    return AfterLostOutcome::SaveChange;
}

SaveResult EditedBill::save(kv::Database& db, const SaveContext& ctx, const BillHeaderInput& header,
                            const QList<BillLineInput>& lines, bool confirmed) {
    const SaveResult r = store(db, ctx, header, lines, confirmed);
    if (r.ok) takeStored(r, header.date);
    return r;
}

SaveResult EditedBill::store(kv::Database& db, const SaveContext& ctx, const BillHeaderInput& header,
                             const QList<BillLineInput>& lines, bool confirmed) const {
    BillSaveService svc(db, *kind_, ctx);
    return isNew() ? svc.insert(header, lines, confirmed) : svc.update(id_, header, lines, confirmed);
}

void EditedBill::takeStored(const SaveResult& r, const QDate& date) {
    if (lines_) lines_->dropRowsWithoutItem();  // what the save left out is not the stored bill's
    // Has to come before mode_ changes, since isNew() reads it. A changed bill keeps the id it
    // had.
    if (isNew()) id_ = r.id;
    mode_ = Mode::Stored;
    storedBillNo_ = r.billNo;
    storedDate_ = date;
}

// Runs after takeStored, which sets id_ and drops the rows without an item. The ids are handed
// over by position, so the rows held must match the stored lines in forderid order.
void EditedBill::readSavedLines(kv::Database& db) {
    if (lines_ && !isHeaderOnly(*kind_)) {
        QList<qint64> ids;
        kv::Rows q = db.exec(QStringLiteral("SELECT fentryid FROM %1 WHERE finterid = ? ORDER BY forderid")
                                 .arg(kind_->lineTable),
                             {qlonglong(id_)});
        while (q.next()) ids << q.value(0).toLongLong();
        lines_->setLineIds(ids);
    }
    sequence_ = readSequence(db);
}

QString EditedBill::readSequence(kv::Database& db) const {
    return db
        .scalar(QStringLiteral("SELECT fBillNumber FROM %1 WHERE finterid = ?").arg(kind_->headerTable),
                {qlonglong(id_)})
        .toString();
}

// audited_ stays as it was. The new state shows once the bill is read again through open.
OpResult EditedBill::audit(kv::Database& db, int userId, const QString& note) {
    return BillStateService(db, *kind_, userId).run(BillOp::Audit, {id_}, false, note);
}

}  // namespace bills
