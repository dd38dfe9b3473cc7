#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "basedata/basedatastore.h"
#include "common/appsettings.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "common/testsupport/fixeddialog.h"
#include "common/testsupport/kvtest.h"
#include "reportengine/filedialogs.h"
#include "setup/clsostrelsetup.h"
#include "setup/frmerrormessage.h"
#include "setup/frminoutport.h"
#include "ui/testsupport/waitwatch.h"
#include "ui/waitwindow.h"

using namespace kv::basedata;
using namespace vusksetup;

namespace {

// Runs `fn` on the modal window named `name` once it is shown.
void whenModal(const QString& name, std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, fn] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

QStringList column(QTableWidget* g, int c) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return out;
}

class WizardTest : public kvtest::DbTest {
protected:
    void SetUp() override {
        kvtest::DbTest::SetUp();
        kv::session().isAdmin = true;
        BaseDataStore s(db);
        s.addGroup(kCustomers, "01", "华东");
        customer = s.addDetail(kCustomers, "01.001", "甲公司", {{"fAddress", "上海"}});
        s.addDetail(kCustomers, "01.002", "乙公司");
        db.exec("UPDATE tblOrganization SET famount = 500, fInitAmount = 300 WHERE fitemid = ?", {customer});
        w = std::make_unique<FrmInOutport>(&db);
        w->show();
    }
    void TearDown() override {
        w.reset();
        kvtest::DbTest::TearDown();
    }
    void next() { QTest::mouseClick(w->button(QWizard::NextButton), Qt::LeftButton); }
    // A key as the user presses it: to the widget with the focus, shortcuts first.
    void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : w.get(), k, m);
    }
    void activate() {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    int customers() { return db.scalar("SELECT count(*) FROM tblItem WHERE fitemclassid = 1").toInt(); }
    // Alt+F: 完成 (a button pressed by its key clicks a moment later, as on screen).
    void finish() {
        const int page = w->currentId();
        const qsizetype told = script.texts().size();
        press(Qt::Key_F, Qt::AltModifier);
        for (int i = 0; i < 100 && w->currentId() == page && script.texts().size() == told; ++i)
            QTest::qWait(10);
    }
    void back() { QTest::mouseClick(w->button(QWizard::BackButton), Qt::LeftButton); }
    void select(QComboBox* list, const QString& caption) {
        const int i = list->findText(caption);
        ASSERT_GE(i, 0) << caption.toStdString();
        list->setCurrentIndex(i);
    }
    QString file(const char* name) { return kvtest::scratchDir() + u'/' + QLatin1String(name); }
    // From the start to the mapping page of an import of `path` into `caption`.
    void toMapping(const QString& caption, const QString& path, bool overwrite) {
        next();
        w->optIn->setChecked(true);
        next();
        ASSERT_EQ(w->currentId(), FrmInOutport::WP4);
        select(w->PC1, caption);
        w->txtInFileName->setText(path);
        (overwrite ? w->OptImportMode2 : w->OptImportMode1)->setChecked(true);
        next();
        ASSERT_EQ(w->currentId(), FrmInOutport::WP5);
        // the file was read behind the wait window: the wizard is active again once that window went
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    int customer = 0;
    std::unique_ptr<FrmInOutport> w;
    kv::MsgBoxScript script;
};

}  // namespace

TEST_F(WizardTest, OpensWithBothClassListsAndTheWelcomePage) {
    EXPECT_EQ(w->windowTitle(), "基础数据导入导出向导");
    EXPECT_EQ(w->currentId(), FrmInOutport::WP1);
    EXPECT_EQ(w->findChild<QLabel*>("lblWelcome")->text(), "欢迎使用Tovrel软件 基础数据导入导出向导");
    EXPECT_EQ(w->buttonText(QWizard::NextButton), "下一步");
    EXPECT_EQ(w->buttonText(QWizard::BackButton), "上一步");
    EXPECT_EQ(w->buttonText(QWizard::CancelButton), "取消(&C)");
    EXPECT_EQ(w->buttonText(QWizard::FinishButton), "关闭");
    EXPECT_FALSE(w->button(QWizard::HelpButton)->isVisible());
    for (QComboBox* list : {w->PC0, w->PC1}) {
        QStringList captions;
        for (int i = 0; i < list->count(); ++i)
            captions << list->itemText(i) + u'=' + list->itemData(i).toString();
        EXPECT_EQ(captions,
                  (QStringList{"客户=1", "供应商=2", "仓库=4", "部门=5", "职员=9", "库位=10", "色别=11",
                               "水份=12", "等级=13", "模具=15", "物料(原材料)=9001", "物料(产成品)=9002"}));
        EXPECT_EQ(list->currentIndex(), 0);
    }
    EXPECT_TRUE(w->optOut->isChecked());
    EXPECT_TRUE(w->OptImportMode1->isChecked());
}

// The customers of the finished wizard: exported, one address changed in the file, imported
// back in overwrite mode.
TEST_F(WizardTest, ExportsAndImportsTheCustomersBack) {
    next();
    EXPECT_EQ(w->currentId(), FrmInOutport::WP2);
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP3);
    next();  // no file yet
    EXPECT_EQ(script.texts(), QStringList{"请输入引出文件名称!"});
    EXPECT_EQ(w->currentId(), FrmInOutport::WP3);
    const QString out = file("customers.xlsx");
    QFile::remove(out);
    w->txtOutFileName->setText(out);
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), "导出完成,共导出3条数据");
    const auto wb = kv::Workbook::open(out);
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->sheetNames(), QStringList{"Sheet1"});
    kv::Sheet sheet = *wb->sheet(0);
    EXPECT_EQ(sheet.rows[0].mid(0, 4), (QStringList{"代码", "名称", "是否为分类", "地址"}));
    EXPECT_EQ(sheet.rows[1], (QStringList{"01", "华东", "是"}));
    back();
    EXPECT_EQ(w->currentId(), FrmInOutport::WP3);

    // the address changed in the file
    kv::SheetTable t{sheet.rows[0], sheet.rows.mid(1)};
    t.rows[1][3] = QStringLiteral("杭州");
    const QString in = file("customers-new.xlsx");
    ASSERT_EQ(kv::exportXlsx(t, in), "");
    const int counterBefore =
        db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tblitem'").toInt();
    back();
    w->optIn->setChecked(true);
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP4);
    script.clear();
    next();  // no file yet
    EXPECT_EQ(script.texts(), QStringList{"请输入引入文件的名称！"});
    EXPECT_EQ(w->currentId(), FrmInOutport::WP4);
    w->txtInFileName->setText(in);
    w->OptImportMode2->setChecked(true);
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP5);
    EXPECT_EQ(w->intImportMode, 0);
    EXPECT_EQ(w->PC2->count(), 1);
    EXPECT_EQ(w->lblFields->text(), "客户的字段");
    EXPECT_EQ(column(w->fps3, 0).mid(0, 4), (QStringList{"代码", "名称", "是否为分类", "地址"}));
    EXPECT_EQ(column(w->fps3, 1).mid(0, 4), (QStringList{"是", "是", "否", "否"}));
    EXPECT_EQ(column(w->fps2, 1), t.header);
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), "导入完成，其中3条正确，0条失败");
    EXPECT_FALSE(w->cmdError->isVisible());
    EXPECT_EQ(column(w->fps3, 2).mid(0, 4), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(db.scalar("SELECT fAddress FROM tblOrganization WHERE fitemid = ?", {customer}).toString(),
              "杭州");
    EXPECT_EQ(db.scalarDecimal("SELECT famount FROM tblOrganization WHERE fitemid = ?", {customer}),
              kv::Decimal(500));
    EXPECT_EQ(db.scalarDecimal("SELECT fInitAmount FROM tblOrganization WHERE fitemid = ?", {customer}),
              kv::Decimal(300));
    EXPECT_EQ(db.scalar("SELECT fitemid FROM tblItem WHERE fNumber = '01.001'").toInt(), customer);
    EXPECT_EQ(db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tblitem'").toInt(),
              counterBefore);
    back();
    EXPECT_EQ(w->currentId(), FrmInOutport::WP5);
}

TEST_F(WizardTest, AFailedExportIsReportedAsSuch) {
    next();
    next();
    w->txtOutFileName->setText(file("no/such/folder/x.xlsx"));
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_TRUE(w->Label7->text().startsWith(QStringLiteral("导出失败：")))
        << w->Label7->text().toStdString();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].text, w->Label7->text());
    EXPECT_EQ(script.shown()[0].icon, QMessageBox::Critical);
}

// The export runs behind the wait window; 取消 there writes nothing, keeps the file it would replace
// and the last page says the export was stopped; 上一步 leads back to the export.
TEST_F(WizardTest, TheExportRunsBehindTheWaitWindowAndACancelLeavesNoFile) {
    const QString out = file("cancelled/customers.xlsx");
    QDir().mkpath(QFileInfo(out).absolutePath());
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    next();
    next();
    w->txtOutFileName->setText(out);
    {
        kvuitest::WaitWindowWatch watch(true);
        next();
        EXPECT_EQ(watch.shown, 1);
    }
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), QStringLiteral("导出已取消"));
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files), QStringList{"customers.xlsx"});
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    kept.close();

    back();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP3);
    kvuitest::WaitWindowWatch watch(false);
    next();
    EXPECT_EQ(watch.visible, 1);
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), "导出完成,共导出3条数据");
    EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files), QStringList{"customers.xlsx"});
    EXPECT_TRUE(kv::Workbook::open(out));
}

// 取消 while the rows are written stops the export there and returns: the rows go without a file being
// made, so nothing is left at the target or beside it (the file of that name stays as it was), and the
// last page says the export was stopped.
TEST_F(WizardTest, ACancelWhileTheRowsAreWrittenLeavesNoFileAndSaysSo) {
    db.exec(QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid) "
                           "SELECT 100000 + i, 'C' || i, t, 1 FROM (%1) g")
                .arg(kvtest::generatedRows(3000, 8, QStringLiteral("i"), QStringLiteral("t"))));
    if (kvtest::onPostgres()) db.exec(QStringLiteral("ANALYZE tblItem"));  // planned for its rows
    const QString out = file("stopped/customers.xlsx");
    QDir().mkpath(QFileInfo(out).absolutePath());
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    next();
    next();
    w->txtOutFileName->setText(out);
    {
        kvuitest::WaitWindowWatch watch(false);
        watch.pressCancelAt(1000);
        next();
        EXPECT_EQ(watch.pressedAt, 1000);  // of the 3003 rows
    }
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), QStringLiteral("导出已取消"));
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList(QDir::Files), QStringList{"customers.xlsx"});
    QFile kept(out);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
}

// The export's dialog suggests the class as the file's name, first in the user's documents folder,
// then in the folder of the last export; a bare name typed in the box goes to that folder too.
TEST_F(WizardTest, TheExportFileIsSuggestedInTheLastFolderAndMayBeTyped) {
    kv::saveAppSetting(QStringLiteral("Vusk"), QStringLiteral("Paths"), QStringLiteral("ExportFolder"),
                       QString());
    next();
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP3);
    kvreport::FileDialogScript dialog;
    const QString chosen = file("exports/first.xlsx");
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    dialog.answer(chosen);
    QTest::mouseClick(w->cmdOutFile, Qt::LeftButton);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString start = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    EXPECT_EQ(dialog.lastSuggested(), QDir(start).filePath(QStringLiteral("客户.xlsx")));
    EXPECT_EQ(dialog.lastFilter(), QStringLiteral("Excel文件(*.xlsx)"));
    EXPECT_EQ(w->txtOutFileName->text(), chosen);

    w->txtOutFileName->clear();
    w->txtOutFileName->setFocus();
    QTest::keyClicks(w->txtOutFileName, QStringLiteral("typed"));
    EXPECT_EQ(w->txtOutFileName->text(), QStringLiteral("typed"));
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(w->Label7->text(), "导出完成,共导出3条数据");
    EXPECT_TRUE(kv::Workbook::open(QFileInfo(chosen).absoluteDir().filePath(QStringLiteral("typed.xlsx"))));

    back();
    select(w->PC0, QStringLiteral("供应商"));
    dialog.answer(QString());
    QTest::mouseClick(w->cmdOutFile, Qt::LeftButton);
    EXPECT_EQ(dialog.lastSuggested(),
              QFileInfo(chosen).absoluteDir().filePath(QStringLiteral("供应商.xlsx")));
    EXPECT_EQ(w->txtOutFileName->text(), QStringLiteral("typed"));  // a cancelled dialog changes nothing
}

TEST_F(WizardTest, AnUnreadableFileKeepsTheImportPageAndClearsTheOldSheet) {
    const QString good = file("good.txt");
    ASSERT_EQ(kv::exportText({{"代码", "名称", "是否为分类"}, {{"09", "丙", ""}}}, good), "");
    toMapping("客户", good, false);
    EXPECT_EQ(w->fps2->rowCount(), 3);
    back();
    QFile bad(file("bad.xls"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no workbook");
    bad.close();
    w->txtInFileName->setText(bad.fileName());
    script.clear();
    next();
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].startsWith(QStringLiteral("无法读取文件") + bad.fileName()))
        << script.texts()[0].toStdString();
    EXPECT_EQ(w->currentId(), FrmInOutport::WP4);
    EXPECT_EQ(w->fps2->rowCount(), 0);
    EXPECT_EQ(w->PC2->count(), 0);
    EXPECT_EQ(w->loadedSheet().rowCount(), 0);
}

// The file is read behind the wait window, the window's thread free meanwhile: 取消 there keeps the
// import page, with nothing of the file loaded and nothing to tell; read again, the mapping page lists
// its columns.
TEST_F(WizardTest, TheFileIsReadBehindTheWaitWindowAndACancelKeepsTheImportPage) {
    const QString path = QStringLiteral(KV_SHEET_FIXTURES "/items.xlsx");
    next();
    w->optIn->setChecked(true);
    next();
    select(w->PC1, "物料(原材料)");
    w->txtInFileName->setText(path);
    {
        kvuitest::WaitWindowWatch watch(true);
        next();
        EXPECT_EQ(watch.shown, 1);
        EXPECT_EQ(watch.lastText, "正在进行操作,请稍候...");
    }
    EXPECT_EQ(w->currentId(), FrmInOutport::WP4);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(w->PC2->count(), 0);
    EXPECT_EQ(w->fps2->rowCount(), 0);
    EXPECT_EQ(w->loadedSheet().rowCount(), 0);

    kvuitest::WaitWindowWatch watch(false);
    next();
    EXPECT_EQ(watch.visible, 1);
    ASSERT_EQ(w->currentId(), FrmInOutport::WP5);
    EXPECT_EQ(w->PC2->count(), 2);
    EXPECT_EQ(column(w->fps2, 1).mid(0, 3), (QStringList{"代码", "名称", "是否为分类"}));
    EXPECT_EQ(w->loadedSheet().rowCount(), 6);
}

// Another sheet chosen is read behind the wait window too; 取消 there keeps the sheet shown before, its
// columns and its name in the list.
TEST_F(WizardTest, ACancelledSheetChoiceKeepsTheSheetShown) {
    toMapping("物料(原材料)", QStringLiteral(KV_SHEET_FIXTURES "/items.xlsx"), false);
    ASSERT_EQ(w->fps2->rowCount(), 8);
    {
        kvuitest::WaitWindowWatch watch(true);
        w->PC2->setCurrentIndex(1);
        emit w->PC2->activated(1);  // as the user picks it
        EXPECT_EQ(watch.shown, 1);
    }
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(w->PC2->currentIndex(), 0);
    EXPECT_EQ(w->fps2->rowCount(), 8);
    EXPECT_EQ(w->loadedSheet().name, "基础资料");
    EXPECT_EQ(w->loadedSheet().rowCount(), 6);

    kvuitest::WaitWindowWatch watch(false);
    w->PC2->setCurrentIndex(1);
    emit w->PC2->activated(1);
    EXPECT_EQ(watch.visible, 1);
    EXPECT_EQ(w->loadedSheet().name, "Sheet2");
    EXPECT_EQ(w->fps2->rowCount(), 0);
}

// Only captioned columns are listed, with their numbers; 上移/下移 line them up with the fields;
// the import needs code, name and group flag mapped.
TEST_F(WizardTest, ColumnsAreLinedUpWithTheFields) {
    const QString path = file("gaps.txt");
    ASSERT_EQ(kv::exportText({{"名称", "代码", "", "是否为分类", "地址"},
                              {{"丁公司", "02", "备注", "", "广州"}, {"", "", "", "", "无名"}}},
                             path),
              "");
    toMapping("客户", path, false);
    EXPECT_EQ(column(w->fps2, 1), (QStringList{"名称", "代码", "是否为分类", "地址"}));
    EXPECT_EQ(column(w->fps2, 2), (QStringList{"1", "2", "4", "5"}));

    w->fps2->setCurrentCell(0, 1);
    w->moveColumnUp();  // the first row stays
    EXPECT_EQ(column(w->fps2, 1).first(), "名称");
    w->fps2->setCurrentCell(3, 1);
    w->moveColumnDown();  // the last row stays
    EXPECT_EQ(column(w->fps2, 1).last(), "地址");
    w->fps2->setCurrentCell(0, 1);
    QTest::mouseClick(w->cmdDown, Qt::LeftButton);
    EXPECT_EQ(column(w->fps2, 1), (QStringList{"代码", "名称", "是否为分类", "地址"}));
    EXPECT_EQ(w->fps2->currentRow(), 1);
    QTest::mouseClick(w->cmdUp, Qt::LeftButton);
    QTest::mouseClick(w->cmdDown, Qt::LeftButton);
    EXPECT_EQ(column(w->fps2, 2), (QStringList{"2", "1", "4", "5"}));

    // unmarked columns take no part: one left is not enough
    for (int r = 1; r <= 3; ++r) w->fps2->item(r, 0)->setCheckState(Qt::Unchecked);
    script.clear();
    next();
    EXPECT_EQ(script.texts(), QStringList{"请指定代码和名称对应的列!"});
    EXPECT_EQ(w->currentId(), FrmInOutport::WP5);
    w->fps2->item(1, 0)->setCheckState(Qt::Checked);
    w->fps2->item(2, 0)->setCheckState(Qt::Checked);
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    // the row without code and name is listed, not passed over
    EXPECT_EQ(w->Label7->text(), "导入完成，其中1条正确，1条失败");
    EXPECT_EQ(w->errorWindow()->lines(), QStringList{"行号：3  代码不能为空！"});
    EXPECT_EQ(db.scalar("SELECT fName FROM tblItem WHERE fNumber = '02' AND fitemclassid = 1").toString(),
              "丁公司");
    EXPECT_EQ(db.scalar("SELECT fAddress FROM tblOrganization WHERE fnumber = '02'").toString(), "");
}

// Refused rows are listed in the error log; a second run adds its lines below.
TEST_F(WizardTest, RefusedRowsGoToTheErrorLog) {
    const QString path = file("items.txt");
    ASSERT_EQ(kv::exportText(
                  {{"代码", "名称", "是否为分类"}, {{"02.001", "基材板", ""}, {"02", "原材料", "是"}}}, path),
              "");
    toMapping("物料(原材料)", path, false);
    EXPECT_EQ(w->lblFields->text(), "物料(原材料)的字段");
    EXPECT_FALSE(column(w->fps3, 0).contains("类型"));
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), "导入完成，其中1条正确，1条失败");
    EXPECT_TRUE(w->cmdError->isVisible());
    EXPECT_EQ(w->errorWindow()->lines(), QStringList{"行号：2  02结点不存在!"});
    EXPECT_EQ(w->errorWindow()->windowTitle(), "错误日志");
    EXPECT_EQ(w->errorWindow()->fps1->horizontalHeaderItem(0)->text(), "错误描述");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblItem WHERE fitemclassid = 3").toInt(), 1);  // the group

    // the log keeps its lines when closed; the next run adds below them
    whenModal("frmErrorMessage", [](QWidget* log) {
        QTest::mouseClick(log->findChild<QPushButton*>("cmdXPClose"), Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdError, Qt::LeftButton);
    EXPECT_FALSE(w->errorWindow()->isVisible());
    back();
    next();
    EXPECT_EQ(w->errorWindow()->lines(), (QStringList{"行号：2  02结点不存在!", "行号：3  02已经存在"}));
    EXPECT_EQ(w->Label7->text(), "导入完成，其中1条正确，1条失败");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblItem WHERE fitemclassid = 3").toInt(), 2);
}

// The refused rows of a sheet of several sets join the error log in the sheet's order, one line each.
TEST_F(WizardTest, ALargeSheetsRefusedRowsAreLoggedInOrder) {
    QList<QStringList> rows;
    QStringList expected;
    for (int r = 2; r <= 1301; ++r) {
        // every 97th row repeats the code of the row before it
        const int code = r % 97 == 0 ? r - 1 : r;
        rows << QStringList{QStringLiteral("C%1").arg(code, 4, 10, QChar(u'0')),
                            QStringLiteral("客户%1").arg(r), ""};
        if (code != r)
            expected << QStringLiteral("行号：%1  C%2代码已经存在").arg(r).arg(code, 4, 10, QChar(u'0'));
    }
    const QString path = file("repeated.txt");
    ASSERT_EQ(kv::exportText({{"代码", "名称", "是否为分类"}, rows}, path), "");
    toMapping("客户", path, false);
    finish();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(
        w->Label7->text(),
        QStringLiteral("导入完成，其中%1条正确，%2条失败").arg(1300 - expected.size()).arg(expected.size()));
    EXPECT_EQ(w->errorWindow()->lines(), expected);
    EXPECT_TRUE(w->cmdError->isVisible());
}

// The wizard is a fixed dialog of its designed size, larger only where what its pages hold needs
// more, centred on the screen each time it opens; the mapping of a wide sheet keeps that size, and
// each page it passes has the room its controls need.
TEST_F(WizardTest, IsAFixedDialogCentredEachTime) {
    w->hide();
    kvtest::expectFixedDialog(*w, QSize(482, 306));
    w->show();
    const QSize fixed = w->size();
    const auto roomy = [&] {
        const QWizardPage* page = w->currentPage();
        EXPECT_GE(page->width(), page->minimumSizeHint().width()) << w->currentId();
        EXPECT_GE(page->height(), page->minimumSizeHint().height()) << w->currentId();
        // and it stands whole inside the window
        EXPECT_TRUE(w->rect().contains(QRect(page->mapTo(w.get(), QPoint()), page->size())))
            << w->currentId();
    };
    roomy();
    next();
    roomy();
    w->optIn->setChecked(true);
    next();
    roomy();
    const QString path = file("wide.txt");
    ASSERT_EQ(kv::exportText({{"代码", "名称", "是否为分类", "地址"}, {{"09", "丙", "", "北京"}}}, path), "");
    w->back();
    w->back();
    toMapping("客户", path, false);
    EXPECT_EQ(w->size(), fixed);
    roomy();
}

// A sheet that names cells outside the format's limits is refused as no valid sheet; the wizard
// stays on the import page.
TEST_F(WizardTest, ASheetBeyondTheLimitsIsRefused) {
    next();
    w->optIn->setChecked(true);
    next();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP4);
    w->txtInFileName->setText(QStringLiteral(KV_SHEET_FIXTURES "/hostile/far-row.xlsx"));
    script.clear();
    next();
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_TRUE(script.texts()[0].contains(QStringLiteral("不是有效的工作表")))
        << script.texts()[0].toStdString();
    EXPECT_EQ(w->currentId(), FrmInOutport::WP4);
    EXPECT_EQ(w->fps2->rowCount(), 0);
}

// The user lines the sheet's columns up with the fields by keys and sees the pairing beside the
// fields as it changes; Enter in the grids starts nothing; 完成 (Alt+F) imports with that pairing.
TEST_F(WizardTest, PairingShowsBesideTheFieldsAndOnlyFinishStartsTheImport) {
    const QString path = file("contacts.txt");
    ASSERT_EQ(kv::exportText({{"代码", "名称", "是否为分类", "地址", "联系人", "邮编"},
                              {{"02", "丁公司", "", "广州", "王五", "510000"}}},
                             path),
              "");
    activate();
    toMapping("客户", path, false);
    EXPECT_EQ(w->button(QWizard::NextButton)->text(), "完成(&F)");
    // before anything is written, each field shows the sheet column that feeds it
    EXPECT_EQ(column(w->fps3, 0).mid(0, 6),
              (QStringList{"代码", "名称", "是否为分类", "地址", "邮编", "联系人"}));
    EXPECT_EQ(column(w->fps3, 2).mid(0, 7), (QStringList{"1", "2", "3", "4", "5", "6", ""}));
    EXPECT_EQ(column(w->fps3, 3).mid(0, 6),
              (QStringList{"代码", "名称", "是否为分类", "地址", "联系人", "邮编"}));
    ASSERT_EQ(QApplication::focusWidget(), w->fps2);
    // the pairing is seen whole as the window opens, and the sheet's columns beside it
    QApplication::processEvents();
    EXPECT_FALSE(w->fps3->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(w->fps2->horizontalScrollBar()->isVisible());

    // Enter anywhere on the page starts nothing
    for (QWidget* where :
         {static_cast<QWidget*>(w->fps2), static_cast<QWidget*>(w->fps3), static_cast<QWidget*>(w->PC2)}) {
        where->setFocus();
        press(Qt::Key_Return);
        press(Qt::Key_Enter);
        EXPECT_EQ(w->currentId(), FrmInOutport::WP5);
    }
    EXPECT_EQ(customers(), 3);

    // 邮编 moved up above 联系人 by keys: the pairing follows at once
    w->fps2->setFocus();
    for (int i = 0; i < 5; ++i) press(Qt::Key_Down);
    EXPECT_EQ(w->fps2->currentRow(), 5);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(column(w->fps2, 1), (QStringList{"代码", "名称", "是否为分类", "地址", "邮编", "联系人"}));
    EXPECT_EQ(w->fps2->currentRow(), 4);
    EXPECT_EQ(column(w->fps3, 2).mid(0, 6), (QStringList{"1", "2", "3", "4", "6", "5"}));
    EXPECT_EQ(column(w->fps3, 3).mid(3, 3), (QStringList{"地址", "邮编", "联系人"}));
    // Space unmarks a column, which then feeds nothing
    press(Qt::Key_Up);
    press(Qt::Key_Space);
    EXPECT_EQ(w->fps2->item(3, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(column(w->fps3, 3).mid(3, 3), (QStringList{"邮编", "联系人", ""}));
    press(Qt::Key_Space);
    EXPECT_EQ(column(w->fps3, 3).mid(3, 3), (QStringList{"地址", "邮编", "联系人"}));
    EXPECT_EQ(customers(), 3);

    finish();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), "导入完成，其中1条正确，0条失败");
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(QApplication::focusWidget(), w->button(QWizard::FinishButton));  // Enter closes
    kv::Rows q = db.exec("SELECT fAddress, fPost, fLinker FROM tblOrganization WHERE fnumber = '02'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "广州");
    EXPECT_EQ(q.value(1).toString(), "510000");
    EXPECT_EQ(q.value(2).toString(), "王五");
}

// "是否为分类" is not required, and a sheet without it imports every row as a detail; the code and
// the name are required and the import says so before it starts.
// The pairing grid beside the fields shows its columns whole without a scroll bar across, whether the
// sheet's columns are numbered with one digit, two or three; so does the grid of the fields.
TEST_F(WizardTest, ThePairingGridsNeedNoScrollBarAcross) {
    activate();
    for (const int count : {6, 12, 103}) {
        SCOPED_TRACE(count);
        QStringList header = {"代码", "名称", "是否为分类"};
        while (header.size() < count) header << QStringLiteral("列%1").arg(header.size() + 1);
        const QString path = file("wide.txt");
        kv::SheetTable t;
        t.header = header;
        t.rows = {QStringList(count, QStringLiteral("x"))};
        ASSERT_EQ(kv::exportText(t, path), "");
        toMapping("客户", path, false);
        ASSERT_EQ(w->fps2->rowCount(), count);
        QApplication::processEvents();
        for (QTableWidget* g : {w->fps2, w->fps3}) {
            SCOPED_TRACE(g->objectName().toStdString());
            EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
            EXPECT_LE(g->horizontalHeader()->length(), g->viewport()->width());
        }
        back();
        back();
        back();
        ASSERT_EQ(w->currentId(), FrmInOutport::WP1);
    }
}

TEST_F(WizardTest, TheGroupFlagMayBeLeftOut) {
    const QString path = file("plain.txt");
    ASSERT_EQ(kv::exportText({{"代码", "名称"}, {{"03", "戊公司"}, {"04", "己公司"}}}, path), "");
    activate();
    toMapping("客户", path, false);
    EXPECT_EQ(column(w->fps3, 1).mid(0, 3), (QStringList{"是", "是", "否"}));
    EXPECT_EQ(column(w->fps3, 2).mid(0, 3), (QStringList{"1", "2", ""}));
    w->fps2->setFocus();
    press(Qt::Key_Down);
    press(Qt::Key_Space);  // the name unmarked: the code alone is not enough
    finish();
    EXPECT_EQ(script.texts(), QStringList{"请指定代码和名称对应的列!"});
    EXPECT_EQ(w->currentId(), FrmInOutport::WP5);
    EXPECT_EQ(customers(), 3);
    press(Qt::Key_Space);
    finish();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(w->Label7->text(), "导入完成，其中2条正确，0条失败");
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM tblItem WHERE fitemclassid = 1 AND fisDetail = 1 AND fNumber IN "
                  "('03', '04')")
            .toInt(),
        2);
}

// The file box takes a typed path, and Enter there goes on to the mapping page.
TEST_F(WizardTest, TheFileBoxTakesATypedPath) {
    const QString path = file("typed.txt");
    ASSERT_EQ(kv::exportText({{"代码", "名称", "是否为分类"}, {{"05", "庚公司", ""}}}, path), "");
    activate();
    press(Qt::Key_Return);
    ASSERT_EQ(w->currentId(), FrmInOutport::WP2);
    w->optOut->setFocus();
    press(Qt::Key_Down);
    EXPECT_TRUE(w->optIn->isChecked());
    press(Qt::Key_Return);
    ASSERT_EQ(w->currentId(), FrmInOutport::WP4);
    w->txtInFileName->setFocus();
    QTest::keyClicks(w->txtInFileName, path);
    EXPECT_EQ(w->txtInFileName->text(), path);
    press(Qt::Key_Return);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'\n').toStdString();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP5);
    EXPECT_EQ(column(w->fps2, 1), (QStringList{"代码", "名称", "是否为分类"}));
}

// A long import runs under the wait window with its rows done of rows; 取消 (or Escape) stops it
// between two sets of rows and the outcome page says how far it came.
TEST_F(WizardTest, TheWaitWindowShowsRowsDoneAndCancels) {
    QList<QStringList> rows;
    for (int i = 1; i <= 1500; ++i)
        rows << QStringList{QStringLiteral("C%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("客户%1").arg(i),
                            ""};
    const QString path = file("many.txt");
    ASSERT_EQ(kv::exportText({{"代码", "名称", "是否为分类"}, rows}, path), "");
    activate();
    toMapping("客户", path, false);
    kvuitest::WaitWindowWatch watch(false);
    QStringList shown;
    bool pressed = false;
    // each count the import makes: the window's thread shows it, and Escape is pressed there once the
    // first rows are in, the import waiting meanwhile
    kvui::LongJob::onProgress() = [&](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            w.get(),
            [&, done, total] {
                kvui::WaitWindow* wait = watch.window();
                ASSERT_TRUE(wait && wait->isVisible());
                EXPECT_EQ(wait->findChild<QLabel*>("Text1")->text(), "正在进行操作,请稍候...");
                const QString count = QStringLiteral("%1/%2").arg(done).arg(total);
                for (int i = 0; i < 500 && wait->progressBar()->text() != count; ++i) QTest::qWait(10);
                shown << wait->progressBar()->text();
                EXPECT_TRUE(wait->rect().contains(wait->progressBar()->geometry()))
                    << "the rows done show whole";
                EXPECT_GE(wait->progressBar()->width(), 300);
                if (done > 0 && !pressed) {
                    pressed = true;
                    QTest::keyClick(wait, Qt::Key_Escape);
                }
            },
            Qt::BlockingQueuedConnection);
    };
    finish();
    ASSERT_EQ(w->currentId(), FrmInOutport::WP6);
    EXPECT_EQ(watch.visible, 1);
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.first(), "0/1500");
    const int done = shown[1].section(u'/', 0, 0).toInt();
    EXPECT_GT(done, 0);
    EXPECT_LT(done, 1500);
    EXPECT_EQ(w->Label7->text(), QStringLiteral("导入已取消，其中%1条正确，0条失败，从第%2行起的%3条未导入")
                                     .arg(done)
                                     .arg(done + 2)
                                     .arg(1500 - done));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblItem WHERE fNumber LIKE 'C%'").toInt(), done);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblOrganization WHERE fnumber LIKE 'C%'").toInt(), done);
    EXPECT_FALSE(w->findChild<kvui::WaitWindow*>() && w->findChild<kvui::WaitWindow*>()->isVisible());
    EXPECT_TRUE(w->button(QWizard::BackButton)->isEnabled());
}

TEST(SetupEntry, ImportExportOpensForAdministratorsOnly) {
    kvtest::AccountSet set;
    kv::Database db = set.open();
    clsOSTRELSetup lib(&db);
    kv::MsgBoxScript script;
    bool shown = false;
    kv::session().isAdmin = false;
    EXPECT_FALSE(lib.imExportData(QString::fromLatin1(kImportExportCode)));
    EXPECT_EQ(script.texts(), QStringList{"请用系统管理员用户登陆进行设置!"});
    kv::session().isAdmin = true;
    script.clear();
    EXPECT_FALSE(lib.imExportData(QString::fromLatin1(kImportExportCode).toUpper()));
    EXPECT_FALSE(lib.imExportData(QString::fromLatin1(vusk::access::kResultSetup)));
    EXPECT_TRUE(script.texts().isEmpty());
    whenModal("frmInOutport", [&](QWidget* wizard) {
        shown = true;
        QTest::mouseClick(static_cast<QWizard*>(wizard)->button(QWizard::CancelButton), Qt::LeftButton);
    });
    EXPECT_FALSE(lib.imExportData(QString::fromLatin1(kImportExportCode)));
    EXPECT_TRUE(shown);
}
