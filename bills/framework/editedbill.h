#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

#include "bills/framework/billheader.h"
#include "bills/framework/billkind.h"
#include "bills/framework/billlines.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"

namespace kv {
class Database;
}

namespace bills {

// A stored bill's row as its kind's view gives it: one per line, the header's columns on each, the
// names in lower case.
using StoredRow = QMap<QString, QVariant>;

// The bill a window edits, without the window: which bill it is and how it was reached, its mode and
// colour, its number and date as stored, the snapshot that tells a change, the save whose outcome
// was lost and what the next save does with it; and the steps that read it whole, save and audit it
// through the bill services. It holds the bill's header values and its lines; what else the window
// shows of it (a typed number, a money bill's fields) comes in as a fingerprint the changed check
// compares with them.
class EditedBill {
public:
    enum class Mode { New, Stored };
    enum class Reached { New, Opened, Browsed };

    explicit EditedBill(const BillKindDef& kind);
    ~EditedBill();

    // The bill's lines, on the kind's layout; a bill without them reads and saves its header alone.
    void setLines(std::unique_ptr<BillLines> lines);
    BillLines* lines() { return lines_.get(); }
    // The header's values, one per field of the kind's layout (setHeaderFields); read with the bill.
    void setHeaderFields(const QList<HeaderFieldDef>& fields) { header_.setFields(fields); }
    BillHeader& header() { return header_; }
    const BillHeader& header() const { return header_; }

    Mode mode() const { return mode_; }
    bool isNew() const { return mode_ == Mode::New; }
    // A new bill, or a stored one read; not a stored bill whose opening read nothing.
    bool holdsBill() const { return isNew() || id_ != 0; }
    qint64 id() const { return id_; }
    Reached reached() const { return reached_; }
    bool isRed() const { return red_; }
    // A stored bill keeps its colour.
    bool colourFixed() const { return mode_ == Mode::Stored; }
    // Colours a new bill; false (nothing changed) for a stored one.
    bool setRed(bool red);
    bool isAudited() const { return audited_; }
    bool isVoided() const { return voided_; }
    QString storedBillNo() const { return storedBillNo_; }
    QDate storedDate() const { return storedDate_; }
    // The sequence part of the stored number (fBillNumber).
    QString sequence() const { return sequence_; }

    // A new bill; a copy of the one held keeps its colour.
    void startNew();
    void startCopy();
    // A stored bill is to be read: none is held until it is.
    void startOpening();

    // The bills of the last query, to page through.
    void setNavigation(const QStringList& ids);
    const QStringList& navigationIds() const { return navigationIds_; }
    int navigationIndex() const { return navigationIndex_; }
    bool atFirst() const { return navigationIndex_ <= 0; }
    bool atLast() const { return navigationIndex_ >= int(navigationIds_.size()) - 1; }

    // Reads the stored bill `id` whole and takes it, its lines loaded; its rows, for the window to
    // show its header. None when the view has no row for it. Throws kv::DbError. Either way the bill
    // held before, its lines with it, is kept as it was until the read is complete.
    std::optional<QList<StoredRow>> open(kv::Database& db, qint64 id, Reached how = Reached::Opened);
    // The bill of the list that "First", "Back", "Next" or "End" reaches, read as open reads it; none
    // without a list, or when no bill is left that way. A bill the view no longer has (deleted
    // meanwhile) is stepped over and leaves the list; `steppedOver` counts them. A read that throws
    // leaves the bill held and the list as they were.
    std::optional<QList<StoredRow>> browse(kv::Database& db, const QString& key, int* steppedOver = nullptr);

    // The changed check: the header's values, the window's `header` fingerprint and the lines against
    // what they were when the bill was set up, read or saved; an edit none of them sees marks it too.
    // Holding no bill, nothing is changed.
    QString fingerprint(const QString& header) const;
    void takeSnapshot(const QString& header);
    // A copy is a change until it is saved.
    void dropSnapshot();
    void markChanged() { changed_ = true; }
    bool isChanged(const QString& header) const {
        return holdsBill() && (changed_ || snapshot_ != fingerprint(header));
    }

    // The number a date shows: a new bill's next number, a stored bill's kept within its period.
    // Throws kv::DbError.
    QString numberOn(kv::Database& db, const QDate& date, bool reuseFreed) const;

    // What the next save does after one whose outcome was lost.
    enum class AfterLostOutcome {
        None,          // no outcome was lost: the save as ever
        SaveNew,       // nothing was stored: the bill is new again, its lines with it
        AlreadySaved,  // stored as the window still shows it: nothing to save, shown as stored
        NotSaved,      // stored, and what was typed since cannot be a change of it
        SaveChange     // stored: what was typed since is a change of it, on its stored number
    };
    // Keeps a new bill's save whose COMMIT went without an answer, as it was sent: its lines given the
    // ids the save gave them, which the stored lines have if it was stored.
    void keepLostOutcome(const SaveResult& r, const QString& header, const QDate& date);
    bool outcomeLost() const { return lost_.id != 0; }
    // Looks the lost save up and settles what the next one does; from SaveChange on the bill is the
    // stored one, its lines matched to the stored ones. Throws kv::DbError, the lost save kept.
    AfterLostOutcome settleLostOutcome(kv::Database& db, const QString& header, bool mayChange);

    // The header a save writes from the values held; false with `badField` the position in
    // header().values() of a look-up whose text names no record.
    bool headerInput(const QString& typedNo, BillHeaderInput* out, int* badField) const {
        return header_.input(red_, typedNo, out, badField);
    }
    // Saves what the window holds, a new bill or a change of the stored one; on success the bill is
    // the stored one, under the number stored. Throws kv::DbError.
    SaveResult save(kv::Database& db, const SaveContext& ctx, const BillHeaderInput& header,
                    const QList<BillLineInput>& lines, bool confirmed);
    // The save's two halves: the store, which changes nothing of the bill (so it may run on another
    // thread while the window shows the bill), and, once it succeeded, the bill made the stored one.
    SaveResult store(kv::Database& db, const SaveContext& ctx, const BillHeaderInput& header,
                     const QList<BillLineInput>& lines, bool confirmed) const;
    void takeStored(const SaveResult& r, const QDate& date);
    // The saved bill's line ids, given to its lines in line order, and its sequence. Throws kv::DbError.
    void readSavedLines(kv::Database& db);
    // Audits the stored bill through the state service.
    OpResult audit(kv::Database& db, int userId, const QString& note);

private:
    struct LostOutcome {
        qint64 id = 0;
        QString fingerprint;
        bool red = false;
        QDate date;
    };
    // The positions of the list that `key` tries, in order: the first one still stored is the one reached.
    QList<int> pathOf(const QString& key) const;
    void take(qint64 id, const QList<StoredRow>& rows, Reached how);
    QString readSequence(kv::Database& db) const;

    const BillKindDef* kind_;
    BillHeader header_;
    std::unique_ptr<BillLines> lines_;
    Mode mode_ = Mode::New;
    Reached reached_ = Reached::New;
    qint64 id_ = 0;
    bool red_ = false;
    bool audited_ = false;
    bool voided_ = false;
    bool changed_ = false;
    QString snapshot_;
    QString storedBillNo_;
    QDate storedDate_;
    QString sequence_;
    QStringList navigationIds_;
    int navigationIndex_ = 0;
    LostOutcome lost_;
};

}  // namespace bills
