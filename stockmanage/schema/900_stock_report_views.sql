-- Views of the stock report library. Current stock per stock line with the names of its warehouse,
-- storage location, item, colour, moisture and quality grade: vDBTimeStock for finished goods
-- (item type 1), vYCLTimeStock for raw materials (item type 2) with the quantity in the item's unit
-- (vTimeStockQty).
-- Every column a query field of list 3000 or 3001 names is a column of its view.

CREATE VIEW vDBTimeStock AS
SELECT t.fitemid, t.fstockid, t.fstockplaceid, t.fbatchno AS fBatchno,
       s.fNumber AS fStockIdNumber, s.fName AS fstockidname,
       p.fNumber AS fstockplaceidNumber, p.fName AS fstockplaceidname,
       i.fNumber AS fItemIdNumber, i.fName AS fItemIdName,
       c.fModel AS fmodel, c.fA, c.fUnit, c.fMinQty, c.fMaxQty,
       sb.fName AS fsbname, sf.fName AS fsfname, dj.fName AS fdjname,
       t.fqty, t.fzs, t.fweight, t.famount, t.fqty2
FROM tblTimeStock t
JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblItem i ON i.fitemid = t.fitemid
LEFT JOIN tblItem s ON s.fitemid = t.fstockid
LEFT JOIN tblItem p ON p.fitemid = t.fstockplaceid
LEFT JOIN tblItem sb ON sb.fitemid = t.fsb
LEFT JOIN tblItem sf ON sf.fitemid = t.fsf
LEFT JOIN tblItem dj ON dj.fitemid = t.fdj
WHERE c.ftype = 1;

-- Current stock with its quantity in the item's default unit. A stock line holds its quantity in
-- the base unit (the unit of factor 1; funitid 0) or, when it was written before stock was kept so, in
-- a unit of its own: fQtyUnit is that quantity times the factor of the row's unit over the factor of
-- the item's default unit (no unit: factor 1), NULL when a factor it needs is missing or 0. fUnitName
-- names the unit of the figure: the default unit, else the item's own unit text.
CREATE VIEW vTimeStockQty AS
SELECT t.fstockid, t.fitemid, t.fstockplaceid, t.fbatchno, t.fsb, t.fsf, t.fdj,
       coalesce(t.funitid, 0) AS funitid, coalesce(c.fUnitId, 0) AS fItemUnitId, c.ftype,
       t.fqty, t.fqty2, t.fzs, t.fweight, t.famount,
       CASE WHEN coalesce(t.funitid, 0) = coalesce(c.fUnitId, 0) THEN t.fqty2
            ELSE round(t.fqty2 * 1.0
                       * (CASE WHEN coalesce(t.funitid, 0) = 0 THEN 1 WHEN ur.fXS > 0 THEN ur.fXS END)
                       / (CASE WHEN coalesce(c.fUnitId, 0) = 0 THEN 1 WHEN ui.fXS > 0 THEN ui.fXS END), 6)
       END AS fQtyUnit,
       coalesce(ui.fName, c.fUnit) AS fUnitName
FROM tblTimeStock t
JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblMeasureUnit ur ON ur.fitemid = t.funitid
LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId;

CREATE VIEW vYCLTimeStock AS
SELECT t.fitemid, t.fstockid, t.fstockplaceid, t.fbatchno AS fBatchno,
       s.fNumber AS fStockIdNumber, s.fName AS fstockidname,
       p.fNumber AS fstockplaceidNumber, p.fName AS fstockplaceidname,
       i.fNumber AS fItemIdNumber, i.fName AS fItemIdName,
       c.fModel AS fmodel, c.fA, t.fUnitName AS fUnit, c.fMinQty, c.fMaxQty,
       t.fQtyUnit AS fQty2, t.famount, t.fqty, t.fzs, t.fweight
FROM vTimeStockQty t
JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblItem i ON i.fitemid = t.fitemid
LEFT JOIN tblItem s ON s.fitemid = t.fstockid
LEFT JOIN tblItem p ON p.fitemid = t.fstockplaceid
WHERE t.ftype = 2;
