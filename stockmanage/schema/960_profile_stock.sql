-- Current stock of the profile edition: profiles and raw profiles (finished goods, pieces and
-- weight) in vXCTimeStock, billets (raw materials, the quantity in the item's unit as the weight, as
-- vTimeStockQty gives it) in vLBTimeStock. A stock line has no customer; 型号 is the item's model,
-- 壁厚 its field B. fprice (amount ÷ weight) is shown by the reports at the session's price decimals.

CREATE VIEW vXCTimeStock AS
SELECT t.fitemid, t.fstockid, t.fstockplaceid, t.fsb, t.fsf, t.fdj, t.fbatchno AS fBatchno,
       0 AS fcustid, CAST('' AS VARCHAR(80)) AS fcustidname,
       s.fNumber AS fStockIdNumber, s.fName AS fstockidname,
       i.fNumber AS fItemIdNumber, i.fName AS fItemIdName,
       c.fModel AS fnumber1, c.fB AS fmodel, c.fUnit,
       sb.fNumber AS fsbNumber, sb.fName AS fsbname,
       t.fzs AS fqty, t.fweight, t.famount,
       CASE WHEN t.fweight <> 0 THEN round(t.famount / t.fweight, 6) END AS fprice
FROM tblTimeStock t
JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblItem i ON i.fitemid = t.fitemid
LEFT JOIN tblItem s ON s.fitemid = t.fstockid
LEFT JOIN tblItem sb ON sb.fitemid = t.fsb
WHERE c.ftype = 1;

CREATE VIEW vLBTimeStock AS
SELECT t.fitemid, t.fstockid, t.fstockplaceid, t.fsb, t.fsf, t.fdj, t.fbatchno AS fBatchno,
       0 AS fcustid, CAST('' AS VARCHAR(80)) AS fcustidname,
       s.fNumber AS fStockIdNumber, s.fName AS fstockidname,
       i.fNumber AS fItemIdNumber, i.fName AS fItemIdName,
       c.fModel AS fmodel, t.fUnitName AS fUnit,
       sb.fNumber AS fsbNumber, sb.fName AS fsbname,
       t.fzs AS fqty, t.fQtyUnit AS fweight, t.famount,
       CASE WHEN t.fQtyUnit <> 0 THEN round(t.famount * 1.0 / t.fQtyUnit, 6) END AS fprice
FROM vTimeStockQty t
JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblItem i ON i.fitemid = t.fitemid
LEFT JOIN tblItem s ON s.fitemid = t.fstockid
LEFT JOIN tblItem sb ON sb.fitemid = t.fsb
WHERE t.ftype = 2;

-- The stock lines a user pushed down from the profile current stock, for the bill that asked.
CREATE TABLE tbltimedown (
    fuserid INTEGER NOT NULL,
    fitemid INTEGER NOT NULL,
    fsb INTEGER DEFAULT 0,
    fbz INTEGER DEFAULT 0,
    fgy INTEGER DEFAULT 0,
    flength NUMERIC(18,6) DEFAULT 0,
    fbatchno VARCHAR(100) DEFAULT '',
    fprice NUMERIC(18,6) DEFAULT 0
);
CREATE INDEX ix_tbltimedown_user ON tbltimedown (fuserid);
