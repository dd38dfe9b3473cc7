#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kvreport {

// The template file dialogs, by default with the filter "单据打印模板文件(*.grf)". An empty result means
// cancelled.
QString billTemplateFilter();    // "单据打印模板文件(*.grf)"
QString reportTemplateFilter();  // "打印模板文件(*.grf)", the report designers'
QString chooseTemplateSaveFile(QWidget* parent, const QString& suggested,
                               const QString& filter = billTemplateFilter());
QString chooseTemplateOpenFile(QWidget* parent, const QString& suggested,
                               const QString& filter = billTemplateFilter());

// The file an export is written to: the dialog suggests `title` as the file's name, with the
// filter's extension, in the folder of the last export or, before the first, the user's documents
// folder (the home folder without one); the folder of the file chosen is kept in the per-user settings. A
// name chosen without an extension gets the filter's (withExportExtension). Empty when cancelled.
QString chooseExportFile(QWidget* parent, const QString& title, const QString& filter);
// The path that dialog suggests.
QString suggestedExportPath(const QString& title, const QString& filter);
// The export file as given: a name without an extension (typed bare in the dialog or in a box) gets
// the filter's first one.
QString withExportExtension(const QString& path, const QString& filter);

// Tests install a script: each dialog takes the next answer (empty = cancel) without showing.
class FileDialogScript {
public:
    FileDialogScript();
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;
    void answer(const QString& path) { answers_ << path; }
    int asked() const { return asked_; }
    QString lastSuggested() const { return suggested_; }
    QString lastFilter() const { return filter_; }

private:
    friend QString answerDialog(const QString& suggested, const QString& filter, bool* scripted);
    QStringList answers_;
    int asked_ = 0;
    QString suggested_;
    QString filter_;
    FileDialogScript* previous_;
};

}  // namespace kvreport
