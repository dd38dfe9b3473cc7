#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;
class QMenuBar;
class QStatusBar;
class QStackedWidget;
class QPushButton;
class QToolButton;
class QAction;

namespace vusk {

// The launch pad: a menu bar, five pages of icons and links, and a status bar. Every entry runs one
// command; the frame window shows this widget as its only child.
class FrmMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPages = 5;
    static constexpr int kUserReportFirstSlot = 36;
    static constexpr int kUserReportSlots = 15;

    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    QMenuBar* menuBar() const { return menuBar_; }
    QStatusBar* statusBar() const { return statusBar_; }
    QString statusText(int panel) const;  // panels 1 to 3

    int currentPage() const { return currentPage_; }
    int savedPage() const { return savedPage_; }
    void selectPage(int p);

    // Runs the command of a menu entry (also what every launch-pad entry runs).
    void runCommand(const QString& name);
    // Fills the user-report links of page 3; false after a failure.
    bool getTitleCaption();
    // Status bar from the session (account-set name, period, operator).
    void refreshStatusBar();
    // Enables the entries whose library is registered.
    void refreshAvailability();
    // Writes the page on show to the settings file (done on unload).
    void storePage();

    QAction* action(const QString& name) const { return actions_.value(name); }
    QToolButton* icon(int index) const { return icons_.value(index); }
    QPushButton* link(int index) const { return links_.value(index); }
    QLabel* iconCaption(int index) const { return iconCaptions_.value(index); }

signals:
    // The exit command: the window has been unloaded, the program should end.
    void exitRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenus();
    QWidget* buildBanner();
    QWidget* buildSections();
    void buildPages();
    void highlightIcon(int index);
    void highlightLink(int index);
    void runOwnCommand(const QString& name);

    QMenuBar* menuBar_;
    QStatusBar* statusBar_;
    QLabel* panels_[3];
    QLabel* label1_;
    QLabel* label2_;
    QStackedWidget* frm1_;
    QStackedWidget* frm2_;
    QList<QPushButton*> titles_;
    QHash<QString, QAction*> actions_;
    QHash<int, QToolButton*> icons_;
    QHash<int, QLabel*> iconCaptions_;
    QHash<int, QPushButton*> links_;
    QHash<int, QString> iconCommand_;
    QHash<int, QString> linkCommand_;
    QHash<int, int> slotReport_;  // user-report slot -> report number
    int currentPage_ = 0;
    int savedPage_ = 0;
    bool stored_ = false;
};

}  // namespace vusk
