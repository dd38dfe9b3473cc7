#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "common/database.h"

namespace vusksetup {

// Which lists the result-list and query-field setup works on: the bill kinds and reports of
// tblFindInfo, or the tree classes of the base data (kind 6000 + class id).
enum class SetupVariant { Bill, BaseData };
inline constexpr int kBaseDataKindBase = 6000;

// One kind the setup lists offer.
struct SetupKind {
    int typeId = 0;
    QString name;
};
// The bill variant: every tblFindInfo row by kind; the base-data variant: the tree classes by id.
QList<SetupKind> setupKinds(kv::Database& db, SetupVariant variant);

// A field of the kind's view that can be added, with its description as the tree shows it.
struct OfferedField {
    QString fieldName;
    QString caption;  // the description without ":" and "："
};
// The kind's tblViewDesc rows by description (by character code, the same on both engines).
QList<OfferedField> offeredFields(kv::Database& db, int kind);
QString withoutColons(const QString& text);

// A base-data class a query field may refer to.
struct ItemClassChoice {
    int id = 0;
    QString name;
};
// Every tblItemClass row by id.
QList<ItemClassChoice> itemClasses(kv::Database& db);

// Captions are kept to the 50 characters of the list tables on both engines.
inline constexpr int kCaptionLength = 50;

// Why a list cannot be saved: the first row (0-based) whose caption is empty or too long.
struct CaptionRefusal {
    int row = -1;
    QString text;
};
std::optional<CaptionRefusal> checkCaptions(const QStringList& captions);
QString missingCaptionText();
QString captionTooLongText();

// One result-list column (tblFindInfoEntry) as the setup grid holds it.
struct ResultColumnRow {
    QString fieldName;
    QString title;
    QString align;   // "1", "4", "7"; empty for any other stored value
    QString format;  // as stored; "无" or empty for none
    int isShow = 0;
    int isSum = 0;
    int isMerge = 0;
    int width = 0;  // base-data variant only
};

// Every row of the kind by position, whatever its fIsDefault.
QList<ResultColumnRow> loadResultColumns(kv::Database& db, int kind);

// The outcome of a save: written, refused (a caption), or nothing to write (an empty list).
struct SaveOutcome {
    bool written = false;
    std::optional<CaptionRefusal> refusal;
};

// Replaces every row of the kind with `rows`, numbered 1..n, all with fIsDefault 1: an empty
// alignment is stored as "1", "无" as no format, the width only by the base-data variant. An empty
// list writes nothing. Throws DbError; a failure leaves the stored rows as they were.
SaveOutcome saveResultColumns(kv::Database& db, int kind, SetupVariant variant,
                              const QList<ResultColumnRow>& rows);

// One query field (tblFindInfoEntry2) as the setup grid holds it.
struct QueryFieldRow {
    QString fieldName;
    QString title;
    QVariant numType;    // 1 number, 2 text, 3 date; another stored value is kept as it is
    int classId = 0;     // 0 none; a class that tblItemClass no longer has loads as none
    int numberName = 0;  // 1 the class's name, 0 its code; 0 for a field without class
};

// Every row of the kind, whatever its fIsDefault: by position, or as the server returns them
// (`ordered` false, the base-data variant).
QList<QueryFieldRow> loadQueryFields(kv::Database& db, int kind, bool ordered);

// Replaces every row of the kind with `rows`, numbered 1..n, all with fIsDefault 1. An empty list
// writes nothing. Throws DbError; a failure leaves the stored rows as they were.
SaveOutcome saveQueryFields(kv::Database& db, int kind, const QList<QueryFieldRow>& rows);

}  // namespace vusksetup
