#pragma once

#include <QDialog>

#include "main/session/userstore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace vusk {

// frmInsertUser: a new user (id 0) or the properties of one. The only place that sets the
// administrator flag, from membership of the administrators' group.
class UserDialog : public QDialog {
    Q_OBJECT
public:
    explicit UserDialog(int userId, QWidget* parent = nullptr);
    int userId() const { return userId_; }
    // 确定: true when saved.
    bool save();
    // Moves a group between the lists (the Users group stays a member).
    void addGroup(QListWidgetItem* item);
    void removeGroup(QListWidgetItem* item);

    QLineEdit* nameBox() const { return name_; }
    QLineEdit* passwordBox() const { return pw_; }
    QLineEdit* confirmBox() const { return confirm_; }
    QListWidget* memberList() const { return members_; }
    QListWidget* otherList() const { return others_; }
    QCheckBox* disabledBox() const { return disabled_; }
    QRadioButton* billOption(int i) const { return bill_[i]; }
    QRadioButton* itemOption(int i) const { return item_[i]; }

signals:
    void saved();

private:
    void startNew();
    void load();
    int userId_;
    QLineEdit* name_;
    QLineEdit* pw_;
    QLineEdit* confirm_;
    QPlainTextEdit* memo_;
    QRadioButton* bill_[3];
    QRadioButton* item_[3];
    QListWidget* members_;
    QListWidget* others_;
    QCheckBox* disabled_;
};

// frmUserGroup: a new group (id 0) or the properties of one.
class GroupDialog : public QDialog {
    Q_OBJECT
public:
    explicit GroupDialog(int groupId, QWidget* parent = nullptr);
    int groupId() const { return groupId_; }
    bool save();
    void addUser(QListWidgetItem* item);
    void removeUser(QListWidgetItem* item);

    QLineEdit* nameBox() const { return name_; }
    QListWidget* memberList() const { return members_; }
    QListWidget* otherList() const { return others_; }

signals:
    void saved();

private:
    void load();
    int groupId_;
    QLineEdit* name_;
    QLineEdit* memo_;
    QListWidget* members_;
    QListWidget* others_;
};

}  // namespace vusk
