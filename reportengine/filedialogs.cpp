#include "reportengine/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "common/appsettings.h"

namespace kvreport {

namespace {
FileDialogScript* gScript = nullptr;

const QString kExportApp = QStringLiteral("Vusk");
const QString kExportSection = QStringLiteral("Paths");
const QString kExportKey = QStringLiteral("ExportFolder");

QString exportFolder() {
    const QString kept = kv::getAppSetting(kExportApp, kExportSection, kExportKey);
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    // a folder that is not there would leave the dialog in the program's working folder
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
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

QString suggestedExportPath(const QString& title, const QString& filter) {
    // a title may hold what a file name cannot
    QString name = title.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty()) name = QStringLiteral("导出");
    const QRegularExpressionMatch ext = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    if (ext.hasMatch()) name += u'.' + ext.captured(1);
    return QDir(exportFolder()).filePath(name);
}

QString chooseExportFile(QWidget* parent, const QString& title, const QString& filter) {
    const QString suggested = suggestedExportPath(title, filter);
    bool scripted = false;
    QString path = answerDialog(suggested, filter, &scripted);
    if (!scripted) path = QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
    if (!path.isEmpty())
        kv::saveAppSetting(kExportApp, kExportSection, kExportKey, QFileInfo(path).absolutePath());
    return path;
}

}  // namespace kvreport
