#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

#include "bills/framework/billlayout.h"
#include "bills/framework/billsave.h"
#include "bills/framework/headervalue.h"

namespace bills {

// The header of the bill being edited, without its fields: for each header field of the kind's
// layout, by its index, the text it shows and, for a look-up, the record it holds ("id,%,code"); and
// the bill's date. The window's fields show these and write what the user types or picks back.
class BillHeader {
public:
    // A row's value by column name (no letter case).
    using RowValue = std::function<QVariant(const QString&)>;

    // One empty value per field; the first field of an index is the one kept.
    void setFields(const QList<HeaderFieldDef>& fields);
    // The fields' values in index order, as the checks and the save's input take them.
    QList<HeaderValue> values() const { return values_.values(); }
    QList<int> indexes() const { return values_.keys(); }
    QString text(int index) const { return values_.value(index).text; }
    QString stored(int index) const { return values_.value(index).stored; }
    // What the field of that column holds; empty when the layout has none.
    QString storedOf(const QString& fieldName) const;
    void setText(int index, const QString& text);
    void setStored(int index, const QString& stored);
    // Every field empty; the date stays.
    void clearFields();
    QDate date() const { return date_; }
    void setDate(const QDate& date) { date_ = date; }

    // A stored bill's header, from the first row of its kind's view.
    void read(const RowValue& value);
    // The fields a source bill's view has (`columns` in lower case), from its first line; a look-up
    // the line leaves empty keeps what it held. The indexes of the fields taken.
    QList<int> takeSource(const RowValue& value, const QSet<QString>& columns);

    // The values as the changed check compares them.
    QString fingerprint() const;
    // The header a save writes; false with `badField` the position in values() of a look-up whose
    // text names no record.
    bool input(bool red, const QString& typedNo, BillHeaderInput* out, int* badField) const;

private:
    // A look-up's text and stored value from a row; false when the row names no record.
    static bool lookupFrom(const RowValue& value, HeaderValue& field);

    QMap<int, HeaderValue> values_;
    QDate date_;
};

}  // namespace bills
