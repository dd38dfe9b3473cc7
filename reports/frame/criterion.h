#pragma once

#include <QList>
#include <QString>
#include <mutex>
#include <set>

namespace reportframe {

// Every criterion a report's panel offers or a drill hands to the report it opens: a code range or a
// check box. Panels, drills and queries name a criterion by this enum alone, so a misspelt one does
// not build; its key (keyOf) is the object name of its field on the panel.
enum class Criterion {
    // code ranges
    Item,
    Stock,
    Place,
    Team,
    Customer,
    Salesman,
    Supplier,
    Dept,
    Partner,
    Colour,
    First,   // the first range of a movement summary (its class is the report's)
    Second,  // its second range
    Die,
    Product,
    Maker,
    // checks
    ItemExact,       // the item's code exactly (a drill's), not the codes beginning with it
    StockExact,      // the warehouse's code exactly
    SupplierExact,   // the supplier's code exactly
    DeptExact,       // the department's code exactly
    NoTeam,          // the lines without a team (a drill's)
    ItemOnly,        // 只按物料汇总
    PerStock,        // 按仓库汇总
    NoMovement,      // 本期未发生不显示 / 当日未发生不显示
    ZeroBalance,     // 余额为零不显示 / 结余为零不显示
    Transfers,       // 包含仓库调拨单
    Adjustments,     // 包含库存盘点单据
    Locked,          // 包含禁用物料
    ByCustomer,      // 按客户汇总
    Batch,           // 按批次查询
    OnlyOff,         // 只显示不足与超出物料
    Short,           // 缺少
    Excess,          // 超出
    Normal,          // 正常
    ShowAtStart,     // 启动时显示
    UnreturnedOnly,  // 只显示未归还的模具
    // the die states of 模具信息表
    DieMade,       // 开模
    DieTrial,      // 试模
    DieReturned,   // 归还入库
    DieOut,        // 出库
    DieScrapped,   // 报废
    DieRepaired,   // 返修
    DieRequested,  // 开模申请
    DieReceived,   // 收货
    DieStored,     // 入库
};

// The key of a criterion: the object name of its field on the panel.
QString keyOf(Criterion c);
// Every criterion, in the enum's order.
QList<Criterion> everyCriterion();

// The criteria read through a Criteria that notes its reads (the agreement test of panels and
// queries); a query may read on several threads.
class CriteriaReads {
public:
    void note(Criterion c) {
        const std::lock_guard<std::mutex> lock(m_);
        read_.insert(c);
    }
    std::set<Criterion> read() const {
        const std::lock_guard<std::mutex> lock(m_);
        return read_;
    }

private:
    mutable std::mutex m_;
    std::set<Criterion> read_;
};

}  // namespace reportframe
