#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "common/database.h"

namespace bills {
struct LayoutProfile;
}

namespace vusksetup {

// One header field of a bill window's layout (a tblBillInfo row). Flags are loaded as the bill
// windows read them, so a layout saved unchanged shows the same window.
struct DesignHeaderField {
    int index = 0;  // fIndex, 1 up; a field keeps it for good
    QString caption;
    QString fieldName;   // never edited
    int canNull = 0;     // 1: may stay empty
    int lookupKind = 0;  // FFieldType: 0 none, 1 accounting item (核算项目), 2 base data (基础资料)
    int classId = 0;     // fItemClassId
    int left = 0, top = 0, width = 0;  // twips
    int tabIndex = 0;
    int systemType = 0;
    int isInsert = 0;
    int isVisible = 1;
};

// One line column of a bill window's layout (a tblBillInfoEntry row); its position is its place in
// LayoutDesign::lines.
struct DesignLineColumn {
    QString caption;
    QString fieldName;  // never edited
    int lookupKind = 0;
    int classId = 0;   // fColId
    int dataType = 3;  // fType: 1 integer, 2 number, 3 text, 4 currency, 6 date, 7 percent
    int numberDec = 0;
    int multiRows = 0;
    QString formula;
    int isSum = 0;
    int isRed = 0;
    int canNull = 0;
    int isLock = 0;
    double width = 0;
    int systemType = 0;
    int role = 0;      // fSystemTypeId
    int isInsert = 0;  // 1: stored in the family's line table
    int isVisible = 1;
    // fCol as loaded (the property sheet shows and keeps it); the save stores the grid position.
    int storedCol = 0;
    // The new-column number of a column added in this design (its name carries it); 0 for a column
    // loaded from the layout rows. The save adds a table column for every column that has one.
    int newColumnNo = 0;

private:
    friend class LayoutEngine;
    friend class LayoutDesign;
    int loadedInsert_ = -1;  // fIsInsert as loaded; -1 for a new column
    int loadedRole_ = 0;
};

// A kind's layout as the designer edits it: read from the layout rows by LayoutEngine::load, edited
// by the designer window, written back by LayoutEngine::save.
class LayoutDesign {
public:
    int kind() const { return kind_; }
    const QString& viewName() const { return view_; }
    const QString& fieldLetter() const { return letter_; }
    // Money bills have no lines.
    bool hasLines() const { return hasLines_; }
    // Header fields with an index above it were added in this design.
    int lastLoadedIndex() const { return lastLoadedIndex_; }
    // The index the next added header field takes.
    int nextHeaderIndex() const { return nextHeaderIndex_; }

    QList<DesignHeaderField> header;  // by index
    QList<DesignLineColumn> lines;    // in grid order

    // The references that the add functions return stay valid until the list changes (a save
    // rewrites both lists).
    // A new header field: index one above the highest so far, caption "自定义项目:", at 200/800
    // twips, visible and stored. Its name is "fMainSelfA" + letter + index, or, when the family's
    // header table or this layout has that name already, the lowest free number above the index.
    DesignHeaderField& addHeaderField();
    // A new line column at the right end (nullptr for money bills): caption "自定义分录", text,
    // stored and visible; named "fEntrySelfB" + letter + its new-column number as header fields are.
    DesignLineColumn* addLineColumn();
    // Exchanges line column `column` (1-based) with its neighbour `step` (-1 left, +1 right): every
    // property travels with the column but its width, which stays with the place. False when there
    // is no neighbour on that side.
    bool moveLineColumn(int column, int step);

private:
    friend class LayoutEngine;
    QString freeName(const QString& prefix, int from, const QSet<QString>& tableColumns) const;
    int kind_ = 0;
    QString view_;
    QString letter_;
    bool hasLines_ = true;
    int lastLoadedIndex_ = 0;
    int nextHeaderIndex_ = 1;
    int nextEntryNo_ = 2;
    QSet<QString> headerColumns_, lineColumns_;  // of the family's tables, lower case
    QStringList storedRows_;                     // the layout rows as loaded, for the lost-update check
};

// What a save ended in. A refusal or a failure changed nothing.
struct LayoutSaveResult {
    bool ok = false;
    QString message;      // the refusal, or the database's own text
    QString detail;       // after a database failure: the statement it refused
    int headerIndex = 0;  // the header field (fIndex) the refusal is about, 0 none
    int lineColumn = 0;   // the line column (1-based) the refusal is about, 0 none
};

// The windowless layout engine of the five designer families: loads a kind's layout into a design
// and saves it back: the kind's tblBillInfo, tblBillInfoEntry and tblViewDesc rows rewritten, a
// column added to the family's tables for each new user field, and the kind's view rebuilt, all in
// one transaction that only runs statements composed and checked before it.
class LayoutEngine {
public:
    explicit LayoutEngine(kv::Database& db) : db_(db) {}

    // Opens the design of `kind` as the designer is called for it: the view must be the kind's own
    // (letter case aside) and the field letter plain letters. nullopt with `refusal` set otherwise.
    // Throws DbError when the rows cannot be read.
    std::optional<LayoutDesign> load(int kind, const QString& viewName, const QString& fieldLetter,
                                     QString* refusal);

    // Saves the design. On success the design counts as loaded from what was stored (no field is
    // new any more). Never throws.
    LayoutSaveResult save(LayoutDesign& design);

    // How long the save waits for a lock that another connection holds (a bill being saved, a
    // layout being saved) before it gives up with lockedText().
    void setLockTimeout(int milliseconds) { lockTimeoutMs_ = milliseconds; }

    static QString missingCaptionText();  // 项目名称不能为空!
    // A caption, with "编码" or "名称" behind it, must fit the 100 characters of the layout tables.
    static constexpr int kCaptionLength = 98;
    static constexpr int kFormulaLength = 100;
    static QString captionTooLongText();  // 项目名称不能超过98个字符！
    static QString formulaTooLongText();  // 公式不能超过100个字符！
    static QString missingClassText();    // 请选择核算项目或基础资料类别！ (after the caption)
    static QString unknownTypeText();     // 请选择数据类型！ (after the caption)
    static QString typeMismatchText();  // 的类型与表中已有的列不符，不能保存！ (after the caption)
    static QString notInTableText();  // 在表中没有对应的列，不能插入到表中！ (after the caption)
    static QString staleText();       // 单据格式已被其他用户修改，请重新打开后再保存！
    static QString lockedText();  // 单据正在被其他用户使用，请稍后再保存！

private:
    // Loading: the header fields by index (a refusal when an index is no good) and the line columns by
    // stored position, each as loaded.
    static QString readHeaderFields(LayoutDesign& d, QList<QVariantList> rows);
    static void readLineColumns(LayoutDesign& d, QList<QVariantList> rows);
    // Trims the line columns and puts right what the bill windows read otherwise; refuses a stored or
    // new column whose name, class or type the line table cannot take.
    static std::optional<LayoutSaveResult> normaliseLines(QList<DesignLineColumn>& lines,
                                                          const bills::LayoutProfile& p,
                                                          const QHash<QString, QString>& lineTypes);
    // The read-back: the design now is what was stored, nothing in it new.
    void takeWhatWasStored(LayoutDesign& design, const QList<DesignHeaderField>& header,
                           QList<DesignLineColumn> lines, const QStringList& stored,
                           const bills::LayoutProfile& p);

    kv::Database& db_;
    int lockTimeoutMs_ = 5000;
};

// The columns of a table with their SQL types, names in lower case, types as the catalogue gives
// them in upper case ("NUMERIC(18,6)", "VARCHAR(200)", "DATE", "INTEGER"). Throws DbError.
QList<QPair<QString, QString>> tableColumnTypes(kv::Database& db, const QString& table);

}  // namespace vusksetup
