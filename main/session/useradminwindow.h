#pragma once

#include <QDialog>
#include <functional>

class QTableWidget;

namespace vusk {

// frmUser: users and groups of the account set, for an administrator.
class UserAdminWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserAdminWindow(QWidget* parent = nullptr);

    // How the windows opened from here are shown (modal by default; tests replace it).
    std::function<void(QDialog*)> showDialog;

    bool getUserList();
    void clearPassword();
    void assignRights();
    void assignGroupRights();
    void newUser();
    void userProperty();
    void deleteUser();
    void newGroup();
    void groupProperty();
    void deleteGroup();

    QTableWidget* usersGrid() const { return users_; }
    QTableWidget* groupsGrid() const { return groups_; }

private:
    int currentUserRow() const;   // -1: no row
    int currentGroupRow() const;  // -1: no row
    int idAt(QTableWidget* grid, int row) const;
    void open(QDialog* d);
    QTableWidget* users_;
    QTableWidget* groups_;
};

}  // namespace vusk
