-- Views of the stock report library. Current stock per stock line with the names of its warehouse,
-- storage location, item, colour, moisture and quality grade: vDBTimeStock for finished goods
-- (item type 1), vYCLTimeStock for raw materials (item type 2) with the quantity in the item's unit.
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

-- The stock line's quantity is kept in the unit of its first posting; it is shown in the item's
-- own unit when both units have a factor.
CREATE VIEW vYCLTimeStock AS
SELECT t.fitemid, t.fstockid, t.fstockplaceid, t.fbatchno AS fBatchno,
       s.fNumber AS fStockIdNumber, s.fName AS fstockidname,
       p.fNumber AS fstockplaceidNumber, p.fName AS fstockplaceidname,
       i.fNumber AS fItemIdNumber, i.fName AS fItemIdName,
       c.fModel AS fmodel, c.fA, c.fUnit, c.fMinQty, c.fMaxQty,
       CASE WHEN ur.fXS > 0 AND ui.fXS > 0 AND t.funitid <> c.fUnitId
            THEN round(t.fqty2 * ur.fXS * 1.0 / ui.fXS, 6) ELSE t.fqty2 END AS fQty2,
       t.famount, t.fqty, t.fzs, t.fweight
FROM tblTimeStock t
JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblItem i ON i.fitemid = t.fitemid
LEFT JOIN tblItem s ON s.fitemid = t.fstockid
LEFT JOIN tblItem p ON p.fitemid = t.fstockplaceid
LEFT JOIN tblMeasureUnit ur ON ur.fitemid = t.funitid
LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId
WHERE c.ftype = 2;
