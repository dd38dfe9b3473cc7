#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "basedata/basedatatypes.h"

namespace kv::basedata {

// The rows of one import checked so far: the codes they place and how they stand afterwards, so
// every later row is checked against the database as those rows will leave it. It also keeps
// what the import has read in sets (codes, linked records, the class's fields), so a sheet is
// checked with one statement per chunk of rows, not several per row.
class ImportPlan {
public:
    ImportPlan(int classId, ImportMode mode) : classId_(classId), mode_(mode) {}
    int classId() const { return classId_; }
    ImportMode mode() const { return mode_; }
    // Drops a row that was checked but could not be written.
    void forget(const QString& number);
    // Drops what was read from the database (after a write was rolled back).
    void forgetStored();
    // The rows checked so far, as a mark: backTo drops the rows checked after it (their transaction ran
    // again, and checks them again); keep forgets the marks, the rows stay.
    qsizetype mark() const { return checked_.size(); }
    void backTo(qsizetype mark);
    void keep() { checked_.clear(); }
    // Room for so many rows' codes, so that the plan does not grow row by row.
    void reserve(qsizetype rows) { codes_.reserve(rows); }
    // A row's given values by field name, as a window hands them over.
    FieldValues values(const ImportRow& row) const;

private:
    friend class ClassFields;  // the links a plan knows of
    friend class ImportStore;
    QStringList columnNames() const;  // the given fields'
    // Codes are keyed without the case of their letters (codeKey): one code, one record.
    struct Code {
        bool isGroup = false;
        int storedId = 0;  // the stored record the row updates, 0 for a new one
        QString parent;    // its key
        QString number;    // as the row gives it
        // the transaction (Database::transactionsBegun) whose reads under the class's hold it was checked
        // against, 0 when none: written in it, its code is not read again
        quint64 heldIn = 0;
    };
    // A stored record of a code, as read in a set.
    struct Stored {
        int id = 0;
        QString number;
        bool isGroup = false;
        int depth = 0;
        QString nb;
    };
    // Of the stored records of `number`'s key and kind, the one the code names: the exact code, else
    // the only one. Null when there is none, or (`several` set) when only codes of another case are
    // there, more than one.
    const Stored* storedOf(const QString& number, bool group, bool* several = nullptr) const;
    // A checked row joins the plan.
    void place(const QString& key, const Code& code);
    int classId_;
    ImportMode mode_;
    QHash<QString, Code> codes_;
    // the rows checked since the last keep, each with what its key held before
    std::vector<std::pair<QString, std::optional<Code>>> checked_;
    quint64 heldIn_ = 0;           // the transaction whose reads held the class's codes, 0 none
    QHash<QString, int> members_;  // rows placed under each code
    // codes read in sets; a code without a record maps to an empty list
    QHash<QString, QList<Stored>> stored_;
    std::optional<ClassInfo> class_;
    std::optional<QList<FieldInfo>> fields_;
    QList<int> given_;   // the fields the rows give (indexes into fields_), in the order of their cells
    QList<int> cellOf_;  // per field, its cell in a row; -1 when not given
    // what the fields the rows do not give refuse, as empty, in a new record ("" none), once asked
    std::optional<QString> notGivenRefusal_;
    QHash<QString, QSet<int>> knownLinks_;  // link kind -> records known to exist
};

}  // namespace kv::basedata
