#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

#include "bills/framework/billquery.h"
#include "bills/framework/querycondition.h"
#include "bills/framework/window/billlibrary.h"
#include "bills/framework/window/criteriagrid.h"
#include "bills/framework/window/schemepanel.h"

class QBoxLayout;
class QComboBox;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace bills {

class BillResultWindow;

// Whether the cursor of the criteria grid may move down into `newRow` (1-based): row 1 names its
// field, every later row its 与/或 and field, and every row its comparison, for each row above it.
// The query window of a bill kind: criteria grid, period and state choices, saved schemes.
// OK builds the conditions, runs the query and shows the result list.
class BillFindWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = CriteriaGrid::kRows;

    explicit BillFindWindow(LibrarySettings& s, QWidget* parent = nullptr);
    ~BillFindWindow() override;

    // The criteria grid, rows 1..10.
    QList<CriteriaRow> rows() const;
    void setRows(const QList<CriteriaRow>& rows);
    void clearCriteria();
    // A field chosen in the caption cell (0 = "无"); a word chosen in the comparison cell.
    void chooseField(int row, int fieldIndex);
    void chooseWord(int row, const QString& word);
    void setJoin(int row, const QString& word);
    void setValue(int row, const QString& value);
    const QList<QueryField>& fields() const { return grid_->fields(); }

    StateChoices choices() const;
    QComboBox* periodBox() const { return pc_[1]; }
    QComboBox* auditBox() const { return pc_[2]; }
    QComboBox* voidBox() const { return pc_[3]; }
    QComboBox* redBox() const { return pc_[4]; }
    // The kind's own choice list (QueryChoice); null when the kind has none.
    QComboBox* choiceBox() const { return choice_; }
    CriteriaGrid* grid() const { return grid_; }
    QListWidget* schemeList() const { return schemes_; }

    // OK without the window: builds, runs and fills the result list. False after a refusal or a
    // failure, which was shown.
    bool runQuery();
    // The query again with the criteria as they stand (the list's refresh); nothing after a failure.
    std::optional<QueryResult> requery();
    // The same query as something to run later on any connection, also on another thread (the list's
    // commands read the list again on their job's connection): what it reads of this window (criteria,
    // choices, cap, who asks, today) is taken now. Nothing when the criteria are refused, with why in
    // `*refusal`; a database failure throws DbError.
    using ListRead = std::function<std::optional<QueryResult>(kv::Database& db, QString* refusal)>;
    ListRead listRead() const;
    BillResultWindow* resultWindow();
    void setLineCap(int cap) { cap_ = cap; }

    // Schemes: the list's commands.
    bool saveScheme();  // asks for the name
    bool loadScheme(qint64 id);
    bool deleteSelectedScheme();  // asks first
    void listSchemes();

    // Asks for a text (the scheme name); tests replace it. Nothing: cancelled.
    std::function<std::optional<QString>(const QString& prompt)> askText;
    // Look-up of a value for a field with a class (F7); returns nothing when cancelled. Starts as
    // the base-data or user-list pick window of the field's class.
    std::function<std::optional<QString>(const QueryField&)> lookupValue;
    // The look-up into the value cell of `row` (1..10), when its field has a class; a cancelled
    // pick empties the cell. False when there was nothing to look up or the look-up failed.
    bool pickValue(int row);

    void saveLastCriteria();
    // 过滤 in the list: shows the window again, modal, and returns when it is hidden again. The window
    // may still be inside the exec() that opened the list, where a second exec() is refused.
    void reopen();

signals:
    void hidden();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // The parts of the window, top to bottom.
    // The grid into `gridIn`, the schemes beside it into `schemesIn`.
    void buildCriteriaAndSchemes(QBoxLayout* gridIn, QBoxLayout* schemesIn);
    void buildStateBoxes(QVBoxLayout* lay);
    void buildButtons(QVBoxLayout* lay);
    // The value of a look-up criterion, picked from its base data or other data.
    std::optional<QString> pickLookupValue(const QueryField& f);
    // The period remembered for the kind and the state boxes' defaults (fixed for a pick).
    void restoreStateChoices();
    void onOk();
    void onClose();
    void loadFields();
    void loadLastCriteria();
    std::optional<QueryResult> query(bool showErrors);
    QString iniPath() const;

    LibrarySettings& s_;
    CriteriaGrid* grid_;
    QComboBox* pc_[6] = {};
    QComboBox* choice_ = nullptr;
    SchemePanel* schemePanel_;
    QListWidget* schemes_;
    std::unique_ptr<BillResultWindow> result_;
    int cap_ = BillQuery::kLineCap;
};

}  // namespace bills
