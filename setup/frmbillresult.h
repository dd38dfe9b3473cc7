#pragma once

#include <QDialog>
#include <optional>

#include "common/database.h"
#include "setup/resultsetupstore.h"

class QAction;
class QLabel;
class QMenu;
class QTableWidget;

namespace vusksetup {

// The setup list: the bill kinds and reports (bill variant) or the base-data classes (base-data
// variant) whose result-list columns and query fields can be set up. The last row is current once
// the list is loaded.
class FrmBillResult : public QDialog {
    Q_OBJECT
public:
    enum Column { cTypeId, cName };

    // `db`: a connection to use for every operation (tests); null: the shared connection.
    explicit FrmBillResult(SetupVariant variant, kv::Database* db = nullptr, QWidget* parent = nullptr);

    SetupVariant variant() const { return variant_; }
    // The kind of the current row; none when the list is empty.
    std::optional<int> currentKind() const;

    // 设置格式 / 设置查找条件: the setup of the current row's kind, shown modally; false when the
    // list is empty.
    bool setupFormat();
    bool setupFind();

    QLabel* Label1 = nullptr;
    QTableWidget* vsf1 = nullptr;
    QMenu* MenuFormat = nullptr;
    QAction* actClose = nullptr;
    QAction* actFormat = nullptr;
    QAction* actFind = nullptr;

private:
    void getListInfo();

    SetupVariant variant_;
    kv::Database* db_;
};

}  // namespace vusksetup
