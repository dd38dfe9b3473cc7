#pragma once

#include <QBuffer>
#include <QImage>

#include "reports/trade/tests/profilefixture.h"

// The profile edition's base data (no bills) with three dies, entered through the base data:
//
//   M1 P1  D01 took it 2024-02-01, out (出库), maker S01, location A区
//   M2 P2  D02 took it 01-10, returned 01-25 (归还入库)
//   M3 P1  D01 took it 01-05, returned 02-09, scrapped (报废) "模孔磨损"
//
// mounted: M1 by D01 02-05 1200 m / 300 kg and 02-20 800/200, M2 by D02 01-15 500/150, M3 by D01
// 02-08 100/30; nitriding of M1 02-10 and 02-25, a repair of M3 02-09, a trial of M1 01-28; a
// 40 × 30 drawing of P1.
namespace reporttest {

class DieFixture : public ProfileFixture {
protected:
    int m1 = 0, m2 = 0, m3 = 0, a01 = 0;

    void SetUp() override {
        openAccountSet();
        makeProfileBaseData();
        makeDies();
    }

    int die(const char* code, const char* name, const kv::basedata::FieldValues& values) {
        return kv::basedata::BaseDataStore(db).addDetail(15, QString::fromLatin1(code),
                                                         QString::fromUtf8(name), values);
    }

    void makeDies() {
        kv::basedata::BaseDataStore store(db);
        a01 = store.addDetail(10, QStringLiteral("A01"), QStringLiteral("A区"));
        using V = QVariant;
        m1 = die("M1", "窗框模",
                 {{"fModel", V(QStringLiteral("Φ250"))},
                  {"fDeptId", V(d01)},
                  {"fDate", V(QDate(2024, 2, 1))},
                  {"fLYStatus", V(1)},
                  {"fProductId", V(p1)},
                  {"fStatus", V(4)},
                  {"fSupplyId", V(s01)},
                  {"fStockPlaceId", V(a01)}});
        m2 = die("M2", "门框模",
                 {{"fModel", V(QStringLiteral("Φ300"))},
                  {"fDeptId", V(d02)},
                  {"fDate", V(QDate(2024, 1, 10))},
                  {"fBackDate", V(QDate(2024, 1, 25))},
                  {"fLYStatus", V(0)},
                  {"fProductId", V(p2)},
                  {"fStatus", V(3)}});
        m3 = die("M3", "窗框旧模",
                 {{"fModel", V(QStringLiteral("Φ250"))},
                  {"fDeptId", V(d01)},
                  {"fDate", V(QDate(2024, 1, 5))},
                  {"fBackDate", V(QDate(2024, 2, 9))},
                  {"fProductId", V(p1)},
                  {"fStatus", V(5)},
                  {"fMemory", V(QStringLiteral("模孔磨损"))}});
        use(m1, d01, {2024, 2, 5}, "1200", "300");
        use(m1, d01, {2024, 2, 20}, "800", "200");
        use(m2, d02, {2024, 1, 15}, "500", "150");
        use(m3, d01, {2024, 2, 8}, "100", "30");
        record(1, 1, 4, "DH1", {2024, 2, 10}, m1, 1);
        record(2, 1, 4, "DH2", {2024, 2, 25}, m1, 0);
        record(3, 1, 5, "WX1", {2024, 2, 9}, m3, 1);
        record(4, 1, 3, "SM1", {2024, 1, 28}, m1, 1);
        db.exec("INSERT INTO ICItemPhoto (fItemId, fPhoto) VALUES (?, ?)", {p1, QVariant(drawing(40, 30))});
    }

    void use(int dieId, int team, const QDate& day, const char* length, const char* weight) {
        db.exec("INSERT INTO tblMJUse (fitemid, fdeptid, fdate, flength, fweight) VALUES (?, ?, ?, ?, ?)",
                {dieId, team, day, kv::Decimal::parse(QString::fromLatin1(length)),
                 kv::Decimal::parse(QString::fromLatin1(weight))});
    }

    void record(int bill, int line, int type, const char* billNo, const QDate& day, int dieId, int status,
                const QString& memory = QString()) {
        db.exec(
            "INSERT INTO tblMJRecord (finterid, fentryid, ftype, fbillno, fdate, fstatus, forderid, fitemid, "
            "fdeptid, fmemory) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {bill, line, type, QString::fromLatin1(billNo), day, status, line, dieId, d01, memory});
    }

    // A PNG of the given size.
    static QByteArray drawing(int width, int height) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    }
};

}  // namespace reporttest
