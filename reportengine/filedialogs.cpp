#include "reportengine/filedialogs.h"

#include <QFileDialog>

namespace kvreport {

namespace {
FileDialogScript* gScript = nullptr;
}  // namespace

QString billTemplateFilter() { return QStringLiteral("单据打印模板文件(*.grf)"); }
QString reportTemplateFilter() { return QStringLiteral("打印模板文件(*.grf)"); }

FileDialogScript::FileDialogScript() : previous_(gScript) { gScript = this; }
FileDialogScript::~FileDialogScript() { gScript = previous_; }

QString answerDialog(const QString& suggested, const QString& filter, bool* scripted) {
    *scripted = gScript != nullptr;
    if (!gScript) return {};
    ++gScript->asked_;
    gScript->suggested_ = suggested;
    gScript->filter_ = filter;
    return gScript->answers_.isEmpty() ? QString() : gScript->answers_.takeFirst();
}

QString chooseTemplateSaveFile(QWidget* parent, const QString& suggested, const QString& filter) {
    bool scripted = false;
    const QString a = answerDialog(suggested, filter, &scripted);
    if (scripted) return a;
    // the dialog asks before it overwrites an existing file
    return QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
}

QString chooseTemplateOpenFile(QWidget* parent, const QString& suggested, const QString& filter) {
    bool scripted = false;
    const QString a = answerDialog(suggested, filter, &scripted);
    if (scripted) return a;
    return QFileDialog::getOpenFileName(parent, QString(), suggested, filter);
}

}  // namespace kvreport
