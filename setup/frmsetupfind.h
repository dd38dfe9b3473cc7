#pragma once

#include "setup/fieldsetupwindow.h"

namespace vusksetup {

// The query-field setup of one kind: which fields of its view the query window offers, with
// caption, data type, the base-data class whose records give a value and whether the field holds
// their code or name.
class FrmSetupFind : public FieldSetupWindow {
    Q_OBJECT
public:
    // Grid columns, 0-based.
    enum Column { cField, cCaption, cType, cTypeValue, cClass, cClassId, cNumberName };

    // `db`: a connection to use for every operation (tests); null: the shared connection.
    FrmSetupFind(SetupVariant variant, int kind, kv::Database* db = nullptr, QWidget* parent = nullptr);

    // The load; false when it failed (the window is then read-only).
    bool getBillResultInfo();
    // The save of the grid; false when nothing was written.
    bool saveFindInfo();
    // The grid's rows as they would be stored.
    QList<QueryFieldRow> gridRows() const;

protected:
    void appendField(const QString& fieldName, const QString& caption) override;
    bool saveInfo() override { return saveFindInfo(); }

private:
    void fillRow(int row, const QueryFieldRow& f);
};

}  // namespace vusksetup
