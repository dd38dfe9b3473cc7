-- Purchase receipts of the profile edition for the purchase summary: one row per line of a non-void
-- purchase receipt, profiles (finished goods: pieces and weight) and billets (raw materials: the
-- quantity in the item's own unit is the weight). The supplier stands in fdeptidnumber/fdeptidname,
-- where the summary reads it; famounttax is the line's amount with tax where the layout keeps one,
-- else its amount. 型号 is the item's model (fnumber1), 壁厚 its field B (fmodel).
CREATE VIEW vGXCWGIn AS
SELECT a.finterid, b.fentryid, a.fbillno, a.fdate, a.fstatus, a.fcancellation, a.frob,
       b.fitemid, i.fNumber AS fitemidnumber, i.fName AS fitemidname,
       c.fModel AS fnumber1, c.fB AS fmodel, c.ftype,
       a.fsupplyid, s.fNumber AS fdeptidnumber, s.fName AS fdeptidname,
       b.fsb, sb.fNumber AS fsbnumber, sb.fName AS fsbname,
       b.fzs AS fqty,
       CASE WHEN c.ftype = 1 THEN b.fweight
            WHEN coalesce(b.funitid, 0) = coalesce(c.fUnitId, 0) THEN b.fqty2
            ELSE coalesce(round(b.fqty2 * 1.0
                  * (CASE WHEN coalesce(b.funitid, 0) = 0 THEN 1 WHEN ur.fXS > 0 THEN ur.fXS END)
                  / (CASE WHEN coalesce(c.fUnitId, 0) = 0 THEN 1 WHEN ui.fXS > 0 THEN ui.fXS END), 6), b.fqty2) END AS fweight,
       b.famount,
       CASE WHEN coalesce(b.famountTax, 0) <> 0 THEN b.famountTax ELSE b.famount END AS famounttax
FROM icstockbill a
JOIN icstockbillentry b ON b.finterid = a.finterid
JOIN ICItem c ON c.fitemid = b.fitemid
LEFT JOIN tblItem i ON i.fitemid = b.fitemid
LEFT JOIN tblItem s ON s.fitemid = a.fsupplyid AND s.fitemclassid = 2
LEFT JOIN tblItem sb ON sb.fitemid = b.fsb AND sb.fitemclassid = 11
LEFT JOIN tblMeasureUnit ur ON ur.fitemid = b.funitid
LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId
WHERE a.ftrantype IN ({kinds:fromSupplier}) AND a.fcancellation = 0;
