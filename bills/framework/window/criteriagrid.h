#pragma once

#include <QList>
#include <QTableWidget>
#include <functional>
#include <optional>

#include "bills/framework/querycondition.h"

namespace bills {

// The criteria grid of the query windows (bills and reports): ten rows of join word, field,
// comparison and value over a list of query fields, with the hidden cells that follow the choices
// and the look-up of a value for a field with a base-data class.
class CriteriaGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 10;
    // Grid columns, 0-based (the criteria cells 1..10).
    enum Column {
        cJoin = 0,
        cCaption = 1,
        cField = 2,
        cType = 3,
        cWord = 4,
        cOp = 5,
        cValue = 6,
        cClass = 7,
        cNumberName = 8,
        cClassKind = 9
    };

    explicit CriteriaGrid(QWidget* parent = nullptr);

    void setFields(QList<QueryField> fields);
    const QList<QueryField>& fields() const { return fields_; }

    // Rows 1..10.
    QList<CriteriaRow> rows() const;
    // Puts the rows back; a row whose field is one of the query fields takes its type, class and
    // flags again.
    void setRows(const QList<CriteriaRow>& rows);
    void clearCriteria();
    // A field chosen in the caption cell (0 = "无"); a word chosen in the comparison cell.
    void chooseField(int row, int fieldIndex);
    void chooseWord(int row, const QString& word);
    void setJoin(int row, const QString& word);
    void setValue(int row, const QString& value);

    // Look-up of a value for a field with a class; nothing when cancelled.
    std::function<std::optional<QString>(const QueryField&)> lookupValue;
    // The look-up into the value cell of `row` (1..10), when its field has a class. A cancelled pick
    // empties the cell, or keeps its text with keepValueOnCancel. False when there was nothing to
    // look up or the look-up failed (shown).
    bool pickValue(int row);
    void setKeepValueOnCancel(bool keep) { keepOnCancel_ = keep; }

    // With the check on, the cursor moves down only when every row above its new row holds its
    // join word (rows 2 and below), field and comparison; moving within a row or up is free.
    void setCheckRowsOnLeave(bool check) { checkLeave_ = check; }
    bool mayMoveTo(int fromRow, int toRow) const;  // 0-based rows

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Also a move made by code (setCurrentCell) goes back when the check refuses it.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    QString cellText(int row0, int col) const;
    void setCellText(int row0, int col, const QString& text);

    QList<QueryField> fields_;
    bool keepOnCancel_ = false;
    bool checkLeave_ = false;
    bool reverting_ = false;
};

}  // namespace bills
