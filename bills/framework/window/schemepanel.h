#pragma once

#include <QGroupBox>
#include <functional>
#include <optional>

#include "bills/framework/schemestore.h"
#include "common/database.h"

class QListWidget;
class QPushButton;

namespace bills {

class CriteriaGrid;

// What a window says for a failed database step: "数据库连接失败!" when no connection could be had,
// otherwise the error's own text.
QString dbFailureText(const kv::DbError& e);

// The saved schemes beside a criteria grid: the list of the kind's schemes (a double-click loads
// one into the grid), 保存方案, 删除方案 and 清空条件. Saving and deleting list the schemes again
// and leave the grid as it is.
class SchemePanel : public QGroupBox {
    Q_OBJECT
public:
    // Runs a step on the window's connection; throws kv::DbError when it cannot be opened.
    using DbRunner = std::function<void(const std::function<void(kv::Database&)>&)>;

    SchemePanel(CriteriaGrid* grid, int kind, DbRunner withDb, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QPushButton* button(int i) const { return buttons_[i]; }  // 0 save, 1 delete, 2 clear

    // Lists the kind's schemes (creating the default one when there is none). False after a
    // failure, which was shown.
    bool listSchemes();
    // The scheme loaded when the window opens: the last listed one named 默认方案 (0: none).
    qint64 defaultId() const { return defaultId_; }
    bool saveScheme();  // asks for the name
    bool loadScheme(qint64 id);
    bool deleteSelectedScheme();  // asks first

    // Asks for the scheme name; tests replace it. Nothing: cancelled.
    std::function<std::optional<QString>(const QString& prompt)> askText;

private:
    bool run(const std::function<void(kv::Database&)>& step, bool critical);

    CriteriaGrid* grid_;
    int kind_;
    DbRunner withDb_;
    QListWidget* list_;
    QPushButton* buttons_[3] = {};
    qint64 defaultId_ = 0;
};

}  // namespace bills
