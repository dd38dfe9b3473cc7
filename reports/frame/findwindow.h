#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSize>
#include <functional>

#include "reports/frame/criteriapanel.h"
#include "reports/frame/queryrunner.h"
#include "reports/frame/reportdef.h"
#include "reports/frame/reportenv.h"
#include "reports/frame/resultwindow.h"

namespace reportframe {

// What a report's criteria window is: its name and caption, the fields its panel carries, the check
// of the criteria before a run and the criteria line it writes above the result.
struct FindDef {
    QString windowName;
    QString caption;
    std::function<void(CriteriaPanel&)> build;
    // The caption of the one tab the fields sit on; empty: no tab.
    QString tab;
    // Check boxes of the panel that stand below the tab, beside the buttons, instead of on it.
    QList<Criterion> besideButtons;
    // A refusal text for criteria that cannot run (shown), or empty.
    std::function<QString(const Criteria&)> validate;
    // The icon the refusal is shown with.
    QMessageBox::Icon refusalIcon = QMessageBox::Warning;
    // The result window's criteria line from the criteria and their heading texts.
    std::function<QString(const Criteria&, const QStringList& headings)> headingLine;
    // 过滤 shows this window modally (else modeless beside the result).
    bool filterModal = true;
    // Called when the window goes, before it is deleted (e.g. to keep what its boxes hold).
    std::function<void(CriteriaPanel&)> onUnload;
    // 清空查询条件 beside OK and Close, emptying the criteria grid; only a window with a grid has it.
    bool clearButton = false;
    // The window's size; empty: what its fields need, or 760 × 460 for a criteria grid (1000 × 460
    // with saved schemes beside it) and for a window that may be resized.
    QSize size;
    // A window the user may resize; else a fixed dialog (kv::makeFixedDialog), centred each time.
    bool resizable = false;
    // The captions of OK (Enter) and Close (Esc).
    QString okCaption = QStringLiteral("确定(&Q)");
    QString closeCaption = QStringLiteral("取消(&E)");
};

// The criteria window of a report: its panel, 清空查询条件 where its record asks for it, OK and Close. OK
// runs the report's query on a worker with the wait window; when the query completed the result window takes
// the rows, this window hides and the result window shows, modeless. Close hides this window while its result
// window is open and closes it otherwise; closing the result window closes this one, which keeps
// the grid's criteria as the user's last ones.
class ReportFindWindow : public QDialog {
    Q_OBJECT
public:
    ReportFindWindow(const ReportEnv& env, FindDef find, ReportDef report, QWidget* parent = nullptr);
    ~ReportFindWindow() override;

    CriteriaPanel* panel() const { return panel_; }
    const ReportEnv& env() const { return env_; }
    // The records the window was built from.
    const FindDef& find() const { return find_; }
    const ReportDef& report() const { return report_; }
    // The result window (created on first use).
    ReportResultWindow* resultWindow();
    bool resultShown() const { return result_ && result_->isVisible(); }

    // OK without the window: checks, runs and fills the result. False after a refusal, a failure
    // (both shown) or a cancel.
    bool runQuery();
    // The query again with the criteria as they stand (刷新); nothing changes after a failure.
    bool refresh();
    // Keeps the criteria and goes (closing the result window or Close without one comes here).
    void unload();

    // The picking mode: OK shows the result window modally, with its push-down.
    void setPickMode(bool on) { pick_ = on; }

    // The criteria line of a run on `c` in this window's fields (a drill's own narrower criteria).
    QString headingFor(const Criteria& c) const;

    // Shows the window modally and leaves it open only while its result window is.
    static void showModal(ReportFindWindow* w);

    // Hiding leaves what the windows opened from this one (the result window, its drills) still have
    // to paint painted.
    void setVisible(bool visible) override;

protected:
    void reject() override;

private:
    void onOk();
    bool run(const Criteria& c, const QStringList& headings);
    // 过滤: the window stands over its report.
    void standOverReport();

    ReportEnv env_;
    FindDef find_;
    ReportDef report_;
    CriteriaPanel* panel_;
    ReportResultWindow* result_ = nullptr;
    bool unloading_ = false;
    bool pick_ = false;
};

// The criteria line that the criteria window of `find` writes for a run on `c`, without showing it: a
// window opened by a drill names its own rows, not those of the report it came from.
QString headingOf(const ReportEnv& env, const FindDef& find, const Criteria& c);

}  // namespace reportframe
