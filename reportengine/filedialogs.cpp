/*
 * Gets file paths for templates and exports from Qt's file dialogs or, while a script object is
 * alive, from its queued answers. Each chooser asks answerDialog first and opens a dialog only
 * when no script is installed. An export also starts in the folder kept in the settings and writes
 * the folder of the chosen file back for the next one. The script pointer is a plain global
 * without locking, so scripts and choosers belong on one thread.
 */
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

// A kept folder that has since been deleted fails isDir() and is passed over, but the setting
// stays until the next export overwrites it.
QString exportFolder() {
    const QString kept = kv::getAppSetting(kExportApp, kExportSection, kExportKey);
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    // a folder that is not there would leave the dialog in the program's working folder
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}
// ".xlsx" of "Excel文件(*.xlsx)": the first extension a filter names; empty when it names none.
QString filterExtension(const QString& filter) {
    // \w+ stops at the first other character: "*.tar.gz" gives ".tar", and "*.*" matches nothing,
    // so the result is empty.
    const QRegularExpressionMatch ext = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    return ext.hasMatch() ? u'.' + ext.captured(1) : QString();
}
}  // namespace

QString billTemplateFilter() { return QStringLiteral("单据打印模板文件(*.grf)"); }
QString reportTemplateFilter() { return QStringLiteral("打印模板文件(*.grf)"); }

// Scripts nest: each remembers the one it covers and puts it back on destruction, so they must be
// destroyed in reverse order of creation.
FileDialogScript::FileDialogScript() : previous_(gScript) { gScript = this; }
FileDialogScript::~FileDialogScript() { gScript = previous_; }

// An empty answer means cancel, so `scripted` is what tells the caller a cancel from "no script,
// show the dialog". A script that has run out of answers cancels too.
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
    return QDir(exportFolder()).filePath(name + filterExtension(filter));
}

QString withExportExtension(const QString& path, const QString& filter) {
    // Whatever follows the last dot counts as an extension: "sales.v2" stays as it is, while
    // "sales" becomes "sales.xlsx" under an Excel filter.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + filterExtension(filter);
}

QString chooseExportFile(QWidget* parent, const QString& title, const QString& filter) {
    const QString suggested = suggestedExportPath(title, filter);
    bool scripted = false;
    QString path = answerDialog(suggested, filter, &scripted);
    if (!scripted) {
        QFileDialog d(parent);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setNameFilter(filter);
        // the dialog adds the extension to a bare name before it asks whether to overwrite that file
        d.setDefaultSuffix(filterExtension(filter).mid(1));
        d.setDirectory(QFileInfo(suggested).absolutePath());
        d.selectFile(QFileInfo(suggested).fileName());
        path = d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                             : QString();
    }
    // Scripted answers pass through here as well. An empty path comes back empty, so a cancel
    // leaves the kept folder alone.
    path = withExportExtension(path, filter);
    if (!path.isEmpty())
        kv::saveAppSetting(kExportApp, kExportSection, kExportKey, QFileInfo(path).absolutePath());
    return path;
}

}  // namespace kvreport
