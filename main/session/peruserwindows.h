#pragma once

#include <QDialog>

#include "main/session/columnstore.h"

class QComboBox;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;

namespace vusk {

// Shared frame of the two per-user windows: the bill-kind tree, the user list and a save button.
class PerUserKindWindow : public QDialog {
    Q_OBJECT
public:
    // Chooses a kind (-1: the root) and shows that kind for the selected user.
    void chooseKind(int typeId);
    void chooseUser(int index);
    int currentKind() const { return kind_; }
    int currentUser() const;  // 0: none
    QTreeWidget* tree() const { return tree_; }
    QComboBox* userList() const { return pc_; }
    // 保存: only with a kind and a user; administrators only.
    void saveCurrent();

protected:
    PerUserKindWindow(const QList<int>& kinds, QWidget* parent);
    void build(QWidget* content);
    virtual void showFor(int typeId, int userId) = 0;
    virtual bool saveFor(int typeId, int userId) = 0;

private:
    QList<int> kinds_;
    QTreeWidget* tree_;
    QComboBox* pc_;
    int kind_ = -1;
};

// frmEntryVisible: which line and result-list columns of a kind a user does not see.
class EntryVisibleWindow : public PerUserKindWindow {
    Q_OBJECT
public:
    explicit EntryVisibleWindow(QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }

protected:
    void showFor(int typeId, int userId) override;
    bool saveFor(int typeId, int userId) override;

private:
    QTableWidget* grid_;
};

// frmEntryVisibleC: a user's fixed query condition per kind.
class FindSeekWindow : public PerUserKindWindow {
    Q_OBJECT
public:
    explicit FindSeekWindow(QWidget* parent = nullptr);
    QPlainTextEdit* conditionBox() const { return text_; }

protected:
    void showFor(int typeId, int userId) override;
    bool saveFor(int typeId, int userId) override;

private:
    QPlainTextEdit* text_;
};

}  // namespace vusk
