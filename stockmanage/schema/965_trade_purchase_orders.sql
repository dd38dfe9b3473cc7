-- Purchase orders of the profile edition for the purchase-order reports: one row per line of a
-- non-void purchase order with the codes and names the reports group and narrow by (empty when the
-- order names none; the supplier in fcustomerIdNumber/fcustomeridname, the salesman the order's),
-- pieces (fqty), weight (finished goods: the line's weight; raw materials: the quantity in the
-- item's own unit), amount, the price per weight and what receipts took of the line (fInQty).
CREATE VIEW vGXCPurOrderLine AS
SELECT l.*, CASE WHEN l.fweight <> 0 THEN round(l.famount * 1.0 / l.fweight, 6) END AS fprice
FROM (
    SELECT a.finterid, b.fentryid, a.fbillno, a.fdate, a.fstatus, a.fcancellation, b.fitemid,
           coalesce(i.fNumber, '') AS fItemIdNumber, coalesce(i.fName, '') AS fItemIdName,
           coalesce(c.fModel, '') AS fnumber1, coalesce(c.fB, '') AS fmodel,
           coalesce(s.fNumber, '') AS fcustomerIdNumber, coalesce(s.fName, '') AS fcustomeridname,
           coalesce(e.fNumber, '') AS fEmperIdNumber, coalesce(e.fName, '') AS fEmperIdName,
           coalesce(sb.fNumber, '') AS fSBNumber, coalesce(sb.fName, '') AS fsbname,
           coalesce(b.fzs, 0) AS fqty,
           CASE WHEN c.ftype = 1 THEN coalesce(b.fweight, 0)
                WHEN coalesce(b.funitid, 0) = coalesce(c.fUnitId, 0) THEN coalesce(b.fqty2, 0)
                ELSE coalesce(round(b.fqty2 * 1.0
                  * (CASE WHEN coalesce(b.funitid, 0) = 0 THEN 1 WHEN ur.fXS > 0 THEN ur.fXS END)
                      / (CASE WHEN coalesce(c.fUnitId, 0) = 0 THEN 1 WHEN ui.fXS > 0 THEN ui.fXS END), 6), coalesce(b.fqty2, 0)) END AS fweight,
           coalesce(b.famount, 0) AS famount, coalesce(b.fInQty, 0) AS fInQty
    FROM icorderbill a
    JOIN icorderbillentry b ON b.finterid = a.finterid
    JOIN ICItem c ON c.fitemid = b.fitemid
    LEFT JOIN tblItem i ON i.fitemid = b.fitemid
    LEFT JOIN tblItem s ON s.fitemid = a.fsupplyid AND s.fitemclassid = 2
    LEFT JOIN tblItem e ON e.fitemid = a.fempid AND e.fitemclassid = 9
    LEFT JOIN tblItem sb ON sb.fitemid = b.fsb AND sb.fitemclassid = 11
    LEFT JOIN tblMeasureUnit ur ON ur.fitemid = b.funitid
    LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId
    WHERE a.ftrantype IN ({kinds:supplierOrder}) AND a.fcancellation = 0
) l;
