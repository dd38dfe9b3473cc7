#pragma once

#include <QWizard>
#include <functional>
#include <optional>

#include "common/database.h"
#include "common/spreadsheet/spreadsheet.h"
#include "setup/basedatatransfer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vusksetup {

class FrmErrorMessage;

// The base-data import and export wizard: direction, class and file, then for an import the
// sheet and which of its columns feed which field; the last page shows the outcome.
class FrmInOutport : public QWizard {
    Q_OBJECT
public:
    enum Page { WP1 = 1, WP2, WP3, WP4, WP5, WP6 };

    // `db`: a connection to use for every operation (tests); null: the shared connection,
    // opened for each operation and closed after it.
    explicit FrmInOutport(kv::Database* db = nullptr, QWidget* parent = nullptr);
    ~FrmInOutport() override;

    int nextId() const override;
    bool validateCurrentPage() override;
    // What its pages and buttons need, which its fixed size keeps to.
    QSize minimumSizeHint() const override;

    // Writes the class's records into the export file behind the wait window, its rows written of
    // rows shown; the outcome goes into Label7. 取消 leaves no file (a file of that name as it was),
    // and Label7 says the export was stopped.
    bool exportBasicInfo(int classId);
    // Imports the loaded sheet into the import class, the sheet columns paired with the fields
    // in order (code, name, group flag, then the fields), on a connection of its own behind the wait
    // window with its rows done and 取消; the outcome goes into Label7.
    void importBasicInfo(const QList<int>& columns);
    // The marked sheet columns (0-based) in the order the column grid lists them: the k-th feeds
    // the k-th row of the field grid.
    QList<int> pairedColumns() const;
    // Loads a sheet of the open workbook behind the wait window and lists its captioned columns; false
    // (and told) when the sheet cannot be read. 取消 keeps the sheet loaded before.
    bool chooseSheet(int index);
    void moveColumnUp();
    void moveColumnDown();

    // The error log, created at first use and dropped with the wizard.
    FrmErrorMessage* errorWindow();
    const kv::Sheet& loadedSheet() const { return sheet_; }

    // The file dialogs: `save` for the export file. Tests replace it.
    std::function<QString(bool save)> chooseFile;

    QRadioButton* optOut = nullptr;
    QRadioButton* optIn = nullptr;
    QComboBox* PC0 = nullptr;  // export class
    QComboBox* PC1 = nullptr;  // import class
    QComboBox* PC2 = nullptr;  // sheets of the import file
    QLineEdit* txtOutFileName = nullptr;
    QLineEdit* txtInFileName = nullptr;
    QPushButton* cmdOutFile = nullptr;
    QPushButton* cmdInFile = nullptr;
    QRadioButton* OptImportMode1 = nullptr;  // 追加
    QRadioButton* OptImportMode2 = nullptr;  // 覆盖
    QTableWidget* fps2 = nullptr;            // sheet columns: mark, caption, column number
    QTableWidget* fps3 = nullptr;            // fields: caption, required, column number and caption
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QLabel* lblFields = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* cmdError = nullptr;
    int intImportMode = 1;  // 1 append, 0 overwrite

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The steps of building the wizard, page by page.
    void setUpWizard();
    void addWelcomePage();
    void addKindPage();
    void addExportPage();
    void addImportPage();
    void addMappingPage();
    void addOutcomePage();
    void connectCommands();
    void fillClassLists();
    // Writes beside each field the sheet column that feeds it, as the column grid stands.
    void showPairing();
    // Reads the import file's sheets and its first sheet behind the wait window; false when it cannot
    // be read (and told) or 取消 stopped the read.
    bool openImportFile();
    // Reads sheet `index` of `*book` (opening the workbook at `path` first when empty) behind the
    // wait window. The sheet loaded before goes on the worker, but after 取消 when `keepShown`.
    // False when 取消 stopped the read.
    bool readSheet(const QString& path, std::optional<kv::Workbook>* book, int index,
                   std::optional<kv::Sheet>* sheet, QString* why, bool keepShown);
    void showSheet(kv::Sheet sheet);
    void fillFieldGrid();
    void swapColumnRows(int a, int b);
    void setRunning(bool running);
    template <class F>
    auto withDb(F&& fn);

    kv::Database* db_;
    std::optional<kv::Workbook> workbook_;
    kv::Sheet sheet_;
    int shownSheet_ = -1;  // the index of sheet_ in PC2
    FrmErrorMessage* errors_ = nullptr;
    QList<bool> enabledBefore_;
};

}  // namespace vusksetup
