-- Sales orders of the profile edition for the delivery status: one row per line of a non-void sales
-- order, its due day (fenddate, the line's 交货日期), the ordered pieces and weight, and what the
-- non-void sales issues linked to the line took (audited or not, as the issue keeps fOutQty).
-- No bill links a receipt into stock to a sales order and nothing closes one: received is 0 and
-- fisclose 0. Weight is the line's weight for finished goods and the quantity in the item's own
-- unit for raw materials.
CREATE VIEW vGXCSaleOrder AS
SELECT a.finterid, b.fentryid, a.fbillno, a.fdate, b.fdate1 AS fenddate, a.fstatus, a.fcancellation,
       0 AS fisclose, a.fcustomerid, u.fNumber AS fcustomeridnumber, u.fName AS fcustomeridname,
       b.fitemid, b.fzs AS fqty,
       CASE WHEN c.ftype = 1 THEN b.fweight
            WHEN coalesce(b.funitid, 0) = coalesce(c.fUnitId, 0) THEN b.fqty2
            ELSE coalesce(round(b.fqty2 * 1.0
                  * (CASE WHEN coalesce(b.funitid, 0) = 0 THEN 1 WHEN ur.fXS > 0 THEN ur.fXS END)
                  / (CASE WHEN coalesce(c.fUnitId, 0) = 0 THEN 1 WHEN ui.fXS > 0 THEN ui.fXS END), 6), b.fqty2) END AS fweight,
       0 AS fQty1, 0 AS fweight1,
       coalesce(o.fzs, 0) AS fqty2, coalesce(o.fweight, 0) AS fweight2
FROM icorderbill a
JOIN icorderbillentry b ON b.finterid = a.finterid
JOIN ICItem c ON c.fitemid = b.fitemid
LEFT JOIN tblItem u ON u.fitemid = a.fcustomerid AND u.fitemclassid = 1
LEFT JOIN tblMeasureUnit ur ON ur.fitemid = b.funitid
LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId
LEFT JOIN (
    SELECT e.fAInterId, e.fAEntryId, sum(e.fzs) AS fzs,
           sum(CASE WHEN ic.ftype = 1 THEN e.fweight
                    WHEN coalesce(e.funitid, 0) = coalesce(ic.fUnitId, 0) THEN e.fqty2
                    ELSE coalesce(round(e.fqty2 * 1.0
                          * (CASE WHEN coalesce(e.funitid, 0) = 0 THEN 1 WHEN er.fXS > 0 THEN er.fXS END)
                          / (CASE WHEN coalesce(ic.fUnitId, 0) = 0 THEN 1 WHEN ei.fXS > 0 THEN ei.fXS END), 6),
                          e.fqty2) END) AS fweight
    FROM icstockbillentry e
    JOIN icstockbill h ON h.finterid = e.finterid
    JOIN ICItem ic ON ic.fitemid = e.fitemid
    LEFT JOIN tblMeasureUnit er ON er.fitemid = e.funitid
    LEFT JOIN tblMeasureUnit ei ON ei.fitemid = ic.fUnitId
    WHERE h.ftrantype IN ({kinds:sold}) AND h.fcancellation = 0 AND e.fAInterId <> 0
    GROUP BY e.fAInterId, e.fAEntryId
) o ON o.fAInterId = b.finterid AND o.fAEntryId = b.fentryid
WHERE a.ftrantype IN ({kinds:customerOrder}) AND a.fcancellation = 0;

-- Sales issues of the profile edition for the sales reports: one row per line of a non-void sales
-- issue with the codes and names the reports group and narrow by (empty when the bill names none),
-- pieces (fqty), weight and amount as stored (a red bill's negative). The salesman is the bill's.
CREATE VIEW vGXCSaleLine AS
SELECT a.finterid, b.fentryid, a.fbillno, a.fdate, a.fstatus, a.fcancellation, b.fitemid,
       coalesce(i.fNumber, '') AS fItemIdNumber, coalesce(i.fName, '') AS fItemIdName,
       coalesce(c.fModel, '') AS fnumber1, coalesce(c.fB, '') AS fmodel,
       coalesce(u.fNumber, '') AS fcustomerIdNumber, coalesce(u.fName, '') AS fcustomeridname,
       coalesce(e.fNumber, '') AS fEmperIdNumber, coalesce(e.fName, '') AS fEmperIdName,
       coalesce(sb.fNumber, '') AS fSBNumber, coalesce(sb.fName, '') AS fsbname,
       coalesce(b.fzs, 0) AS fqty,
       CASE WHEN c.ftype = 1 THEN coalesce(b.fweight, 0)
            WHEN coalesce(b.funitid, 0) = coalesce(c.fUnitId, 0) THEN coalesce(b.fqty2, 0)
            ELSE coalesce(round(b.fqty2 * 1.0
                  * (CASE WHEN coalesce(b.funitid, 0) = 0 THEN 1 WHEN ur.fXS > 0 THEN ur.fXS END)
                  / (CASE WHEN coalesce(c.fUnitId, 0) = 0 THEN 1 WHEN ui.fXS > 0 THEN ui.fXS END), 6), coalesce(b.fqty2, 0)) END AS fweight,
       coalesce(b.famount, 0) AS famount
FROM icstockbill a
JOIN icstockbillentry b ON b.finterid = a.finterid
JOIN ICItem c ON c.fitemid = b.fitemid
LEFT JOIN tblItem i ON i.fitemid = b.fitemid
LEFT JOIN tblItem u ON u.fitemid = a.fcustomerid AND u.fitemclassid = 1
LEFT JOIN tblItem e ON e.fitemid = a.femperid AND e.fitemclassid = 9
LEFT JOIN tblItem sb ON sb.fitemid = b.fsb AND sb.fitemclassid = 11
LEFT JOIN tblMeasureUnit ur ON ur.fitemid = b.funitid
LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId
WHERE a.ftrantype IN ({kinds:sold}) AND a.fcancellation = 0;
