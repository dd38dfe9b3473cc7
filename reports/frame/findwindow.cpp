#include "reports/frame/findwindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "common/msgbox.h"
#include "common/programwindow.h"

namespace reportframe {

ReportFindWindow::ReportFindWindow(const ReportEnv& env, FindDef find, ReportDef report, QWidget* parent)
    : QDialog(parent), env_(env), find_(std::move(find)), report_(std::move(report)) {
    setObjectName(find_.windowName);
    setWindowTitle(find_.caption);
    auto* lay = new QVBoxLayout(this);
    panel_ = new CriteriaPanel(env_, this);
    panel_->setObjectName(QStringLiteral("panel"));
    if (find_.build) find_.build(*panel_);
    if (find_.tab.isEmpty()) {
        lay->addWidget(panel_, 1);
    } else {
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("SSTab1"));
        // one tab: nothing to switch to, so the keyboard passes the tab strip by
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
        tabs->addTab(panel_, find_.tab);
        if (bills::SchemePanel* schemes = panel_->schemes()) {
            // the saved schemes stand beside the tab that holds their grid
            auto* row = new QHBoxLayout;
            lay->addLayout(row, 1);
            row->addWidget(schemes, 1);
            row->addWidget(tabs, 3);
        } else {
            lay->addWidget(tabs, 1);
        }
    }

    auto* buttons = new QHBoxLayout;
    QPushButton* clear = nullptr;
    if (find_.clearButton) {
        clear = new QPushButton(QStringLiteral("清空查询条件"), this);
        clear->setObjectName(QStringLiteral("cmdClearSeek"));
        clear->setAutoDefault(false);
        buttons->addWidget(clear);
        connect(clear, &QPushButton::clicked, this, [this] {
            panel_->clearCriteria();
            // the cursor waits in the emptied grid's first row
            if (panel_->grid()) panel_->grid()->setFocus();
        });
    }
    for (const Criterion key : find_.besideButtons)
        if (QCheckBox* box = panel_->check(key)) buttons->addWidget(box);
    buttons->addStretch();
    auto* ok = new QPushButton(find_.okCaption, this);
    ok->setObjectName(QStringLiteral("cmdXPOK"));
    ok->setDefault(true);
    auto* close = new QPushButton(find_.closeCaption, this);
    close->setObjectName(QStringLiteral("cmdXPClose"));
    buttons->addWidget(ok);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    // from the last field the keyboard reaches 确定 first; clearing is never a step of Enter
    setTabOrder(ok, close);
    if (clear) setTabOrder(close, clear);
    connect(ok, &QPushButton::clicked, this, &ReportFindWindow::onOk);
    connect(close, &QPushButton::clicked, this, &ReportFindWindow::reject);
    // a criteria grid has no size of its own: the window gives it room, and the scheme list its room
    // beside it; fields alone take what they need
    const QSize roomy(panel_->schemes() ? 1000 : 760, 460);
    if (find_.resizable) {
        setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
        resize(find_.size.isValid() ? find_.size : roomy);
    } else {
        kv::makeFixedDialog(*this, find_.size.isValid() ? find_.size : panel_->grid() ? roomy : QSize());
    }
}

ReportFindWindow::~ReportFindWindow() = default;

ReportResultWindow* ReportFindWindow::resultWindow() {
    if (!result_) {
        result_ = new ReportResultWindow(env_, report_, this);
        result_->onRefresh = [this] { refresh(); };
        result_->onFilter = [this] {
            standOverReport();
            if (find_.filterModal)
                exec();
            else
                show();
        };
        connect(result_, &ReportResultWindow::closed, this, &ReportFindWindow::unload);
    }
    return result_;
}

bool ReportFindWindow::run(const Criteria& c, const QStringList& headings) {
    ReportResultWindow* w = resultWindow();
    // the window prints with the run's report id whatever the run gives
    const int reportId = report_.reportIdFor ? report_.reportIdFor(c) : report_.reportId;
    w->context().reportId = reportId;
    if (!report_.query) return false;
    const auto query = report_.query;
    const QueryOutcome out = QueryRunner::run(
        this, connectionFactory(env_),
        [query, c](kv::Database& db, const CancelFlag& cancel) { return query(db, c, cancel); });
    if (!out.ok) {
        if (!out.cancelled) kv::msgBox(out.error, QMessageBox::Critical);
        return false;
    }
    if (!out.result.refusal.isEmpty()) {
        kv::msgBox(out.result.refusal, QMessageBox::Warning);
        return false;
    }
    w->setRunShape(reportId, report_.hiddenFor ? report_.hiddenFor(c) : QList<int>{});
    w->context().keepRun(c, headings);
    w->setResult(out.result);
    if (find_.headingLine) w->headingLine()->setText(find_.headingLine(c, headings));
    return true;
}

bool ReportFindWindow::runQuery() {
    const Criteria c = panel_->criteria();
    if (find_.validate) {
        const QString refusal = find_.validate(c);
        if (!refusal.isEmpty()) {
            kv::msgBox(refusal, find_.refusalIcon);
            return false;
        }
    }
    return run(c, panel_->headings());
}

bool ReportFindWindow::refresh() { return runQuery(); }

void ReportFindWindow::onOk() {
    setCursor(Qt::WaitCursor);
    const bool ok = runQuery();
    unsetCursor();
    if (!ok) return;
    hide();
    ReportResultWindow* w = resultWindow();
    if (pick_) {
        w->setPickMode(true);
        w->exec();
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void ReportFindWindow::reject() {
    if (resultShown()) {
        hide();
        return;
    }
    QDialog::reject();
}

void ReportFindWindow::standOverReport() {
    // Shown again from its report, the window belongs to the report, not to the window both were
    // opened from (the launch pad), so the window system keeps it over the report; and the window a
    // modal one belongs to comes up with it, which is then the report, never the launch pad. The
    // report belongs to the launch pad instead of to this window: no two windows belong to each other.
    winId();
    result_->winId();
    QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    result_->windowHandle()->setTransientParent(opener ? opener->windowHandle() : nullptr);
    windowHandle()->setTransientParent(result_->windowHandle());
}

void ReportFindWindow::setVisible(bool visible) {
    // each showing, the first one and 过滤's alike, starts in the first field, where Enter goes on
    if (visible && !isVisible())
        if (QWidget* first = panel_->firstField()) first->setFocus(Qt::OtherFocusReason);
    QDialog::setVisible(visible);
    if (visible) return;
    // however the window went (确定, 取消, Esc), the report it leaves open stays in front, not the
    // window this one was opened from
    if (!unloading_ && resultShown()) {
        result_->raise();
        result_->activateWindow();
    }
    // Qt forgets, when a window hides, the pending repaints of every widget beneath it, the widgets
    // of its child windows included, though those windows stay on screen: the result window would
    // keep showing what it showed before the run that just filled it (the criteria line above
    // all). Those widgets are marked again, so that they paint what they hold now.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->isVisible()) child->update();
}

void ReportFindWindow::unload() {
    if (unloading_) return;
    unloading_ = true;
    panel_->saveLastCriteria();
    if (find_.onUnload) find_.onUnload(*panel_);
    hide();
    deleteLater();
}

QString ReportFindWindow::headingFor(const Criteria& c) const {
    return find_.headingLine ? find_.headingLine(c, panel_->headingsOf(c)) : QString();
}

QString headingOf(const ReportEnv& env, const FindDef& find, const Criteria& c) {
    if (!find.headingLine) return {};
    CriteriaPanel panel(env);
    if (find.build) find.build(panel);
    return find.headingLine(c, panel.headingsOf(c));
}

void ReportFindWindow::showModal(ReportFindWindow* w) {
    // a result closed meanwhile (the picking mode) has already sent the window away
    QPointer<ReportFindWindow> guard(w);
    w->exec();
    if (guard && !guard->resultShown()) guard->unload();
}

}  // namespace reportframe
