#include "filedialogs.h"

#include <QFileDialog>

namespace kvreport {

namespace {
FileDialogScript* gScript = nullptr;
const QString kFilter = QStringLiteral("单据打印模板文件(*.grf)");
}  // namespace

FileDialogScript::FileDialogScript() : previous_(gScript) { gScript = this; }
FileDialogScript::~FileDialogScript() { gScript = previous_; }

QString answerDialog(const QString& suggested, bool* scripted) {
    *scripted = gScript != nullptr;
    if (!gScript) return {};
    ++gScript->asked_;
    gScript->suggested_ = suggested;
    return gScript->answers_.isEmpty() ? QString() : gScript->answers_.takeFirst();
}

QString chooseTemplateSaveFile(QWidget* parent, const QString& suggested) {
    bool scripted = false;
    const QString a = answerDialog(suggested, &scripted);
    if (scripted) return a;
    // the dialog asks before it overwrites an existing file
    return QFileDialog::getSaveFileName(parent, QString(), suggested, kFilter);
}

QString chooseTemplateOpenFile(QWidget* parent, const QString& suggested) {
    bool scripted = false;
    const QString a = answerDialog(suggested, &scripted);
    if (scripted) return a;
    return QFileDialog::getOpenFileName(parent, QString(), suggested, kFilter);
}

}  // namespace kvreport
