#pragma once

#include <QDialog>

#include "main/session/rightsstore.h"

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vusk {

// frmPrivillenge (a user) and frmGroupPrivillenge (a group): the grants of one subject, edited
// as a working copy and written on 授权.
class RightsWindow : public QDialog {
    Q_OBJECT
public:
    RightsWindow(GrantSubject subject, int subjectId, QWidget* parent = nullptr);

    void showGroup(int groupId);  // 0: every right
    void selectItem(bool value);
    bool savePrivillenge();  // true when written

    QTreeWidget* tree() const { return tree_; }
    QTableWidget* grid() const { return grid_; }

private:
    void getPrivillengeInfo();
    GrantSubject subject_;
    int subjectId_;
    QTreeWidget* tree_;
    QTableWidget* grid_;
};

}  // namespace vusk
