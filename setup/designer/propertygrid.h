#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTableWidget>
#include <functional>

#include "common/database.h"

namespace vusksetup {

// The base-data classes a look-up can name, from tblItemClass: type "0" are accounting items
// (核算项目), type "1" base data (基础资料); each entry is caption and class id.
struct ClassLists {
    QList<QPair<QString, QString>> accounting;
    QList<QPair<QString, QString>> baseData;
};
// Throws DbError.
ClassLists readClassLists(kv::Database& db);

// Runs `fn` on the connection `fixed`, or on the shared one opened for the call and closed after.
// A failure is shown (the connection routine's message, or the error's own text) and gives false.
bool runWithDb(kv::Database* fixed, const std::function<void(kv::Database&)>& fn);

// The property grid of the designer's two dialogs: a locked caption per row under "项目" and a
// value cell under "值": text, a list whose entries carry their codes, a check box holding "1" or
// "0", or a whole number in a range. Rows are numbered from 1.
class PropertyGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit PropertyGrid(QWidget* parent = nullptr);

    void addText(const QString& caption, bool locked = false);
    void addChoice(const QString& caption);
    void addCheck(const QString& caption, const QString& boxText);
    void addNumber(const QString& caption, int minimum, int maximum);

    // Text and number cells: their text (a number outside its range is brought into it); check
    // boxes "1" or "0"; lists the chosen caption.
    QString value(int row) const;
    // Check boxes are ticked by "1" only.
    void setValue(int row, const QString& value);

    // Lists: the entries (caption, code), the chosen position (-1 none) and its code.
    void setEntries(int row, const QList<QPair<QString, QString>>& entries);
    int position(int row) const;
    QString code(int row) const;
    void choose(int row, int position);
    // Chooses the entry with this code; none when the list lacks it.
    bool chooseCode(int row, const QString& code);
    int entryCount(int row) const;

    void showRow(int row, bool shown) { setRowHidden(row - 1, !shown); }
    bool isRowShown(int row) const { return !isRowHidden(row - 1); }
    void setLocked(int row, bool locked);
    bool isLocked(int row) const;
    // Nothing can be edited; the lock of each row comes back when it is lifted.
    void setReadOnlyAll(bool readOnly);

    QWidget* editor(int row) const { return cellWidget(row - 1, 1); }

    // A list entry picked by the user: row and position.
    std::function<void(int row, int position)> picked;

private:
    enum class Kind { Text, Choice, Check, Number };
    struct Row {
        Kind kind = Kind::Text;
        bool locked = false;
        int minimum = 0, maximum = 0;
    };
    int addRow(const QString& caption, QWidget* editor, Row row);
    void applyLock(int row);
    QList<Row> rows_;
    bool readOnly_ = false;
};

}  // namespace vusksetup
