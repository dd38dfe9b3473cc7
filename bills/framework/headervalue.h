#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "bills/framework/billlayout.h"
#include "bills/framework/billsave.h"

namespace bills {

// What a header field holds: its shown text and, for a look-up, the stored value "id,%,code".
struct HeaderValue {
    HeaderFieldDef def;
    QString text;
    QString stored;
};

inline const QString kStoredSeparator = QStringLiteral(",%,");

// The id before ",%,"; nothing when the stored value names no record.
std::optional<qint64> storedId(const QString& stored);
// The code after ",%,"; empty when none.
QString storedCode(const QString& stored);
QString makeStored(qint64 id, const QString& code);

// A caption less its last character (the colon) followed by `suffix`.
QString captionMessage(const QString& caption, const QString& suffix);

// The first field that may not stay empty and holds blanks only; -1 when none.
int firstEmptyRequired(const QList<HeaderValue>& fields);

// The first plain field whose text is longer than its header column's width (`widths` by lower-case
// column name, see readTextWidths); -1 when none. `width` gets that column's width.
int firstTooLong(const QList<HeaderValue>& fields, const QMap<QString, int>& widths, int* width);

// The header a save writes. A look-up field with a text that names no record stops it: `badField`
// gets its position in `fields` (the caller shows caption + "输入不正确").
bool buildHeaderInput(const QList<HeaderValue>& fields, const QDate& date, bool red, const QString& typedNo,
                      BillHeaderInput* out, int* badField);

}  // namespace bills
