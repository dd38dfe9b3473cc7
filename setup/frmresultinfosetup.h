#pragma once

#include "setup/fieldsetupwindow.h"

namespace vusksetup {

// The result-list column setup of one kind: which fields of its view the result list shows, in
// which order, with caption, alignment, display format and flags; the base-data variant also the
// column width, and it keeps the sum and merge flags it does not show.
class FrmResultInfoSetup : public FieldSetupWindow {
    Q_OBJECT
public:
    // Grid columns, 0-based.
    enum Column { cField, cCaption, cAlign, cFormat, cShow, cSum, cMerge, cAlignCode, cWidth };
    static const QStringList& formats();
    static constexpr int kMinWidth = 200;
    static constexpr int kMaxWidth = 10000;

    // `db`: a connection to use for every operation (tests); null: the shared connection.
    FrmResultInfoSetup(SetupVariant variant, int kind, kv::Database* db = nullptr, QWidget* parent = nullptr);

    // The load; false when it failed (the window is then read-only).
    bool getBillResultInfo();
    // The save of the grid; false when nothing was written.
    bool saveResultInfo();
    // The grid's rows as they would be stored.
    QList<ResultColumnRow> gridRows() const;

protected:
    void appendField(const QString& fieldName, const QString& caption) override;
    bool saveInfo() override { return saveResultInfo(); }

private:
    void fillRow(int row, const ResultColumnRow& c);
};

}  // namespace vusksetup
