-- Current stock per stock line in one quantity: pieces of finished goods; for other items the
-- quantity in the item's own unit (a line without a unit, or in that unit, as it is; else times the
-- line unit's factor over the item unit's factor, 1 when the item has no unit). NULL when a factor it
-- needs is missing or 0: the reports refuse such a line by name instead of summing it.
CREATE VIEW vGNoticeStock AS
SELECT t.fitemid, t.fstockid, coalesce(t.fbatchno, '') AS fBatchno, coalesce(t.funitid, 0) AS funitid,
       coalesce(c.fUnitId, 0) AS fItemUnitId,
       CASE WHEN c.ftype = 1 THEN t.fzs
            WHEN coalesce(t.funitid, 0) = 0 OR t.funitid = coalesce(c.fUnitId, 0) THEN t.fqty2
            WHEN ur.fXS IS NULL OR ur.fXS = 0 THEN NULL
            WHEN coalesce(c.fUnitId, 0) = 0 THEN round(t.fqty2 * ur.fXS, 6)
            WHEN ui.fXS IS NULL OR ui.fXS = 0 THEN NULL
            ELSE round(t.fqty2 * ur.fXS * 1.0 / ui.fXS, 6) END AS fQty
FROM tblTimeStock t
JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblMeasureUnit ur ON ur.fitemid = t.funitid
LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId;

-- Stock against the item's limits, one row per item that holds stock or has a limit (an item
-- without stock is short by its whole minimum).
CREATE VIEW vGNotice AS
SELECT c.fitemid, i.fNumber AS fItemNumber, i.fName AS fItemName, c.fModel AS fmodel,
       c.fMinQty, c.fMaxQty, coalesce(s.fQty, 0) AS fQty,
       CASE WHEN c.ftype = 1 THEN '片' ELSE coalesce(u.fName, c.fUnit) END AS fUnit
FROM ICItem c
JOIN tblItem i ON i.fitemid = c.fitemid
LEFT JOIN (SELECT fitemid, round(sum(fQty), 6) AS fQty FROM vGNoticeStock GROUP BY fitemid) s
       ON s.fitemid = c.fitemid
LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId
WHERE s.fitemid IS NOT NULL OR coalesce(c.fMinQty, 0) <> 0 OR coalesce(c.fMaxQty, 0) <> 0;

-- The same per item and batch number; each batch against the item's own limits.
CREATE VIEW vGNoticeBatchno AS
SELECT c.fitemid, i.fNumber AS fItemNumber, i.fName AS fItemName, c.fModel AS fmodel, s.fBatchno,
       c.fMinQty, c.fMaxQty, s.fQty,
       CASE WHEN c.ftype = 1 THEN '片' ELSE coalesce(u.fName, c.fUnit) END AS fUnit
FROM (SELECT fitemid, fBatchno, round(sum(fQty), 6) AS fQty FROM vGNoticeStock GROUP BY fitemid, fBatchno) s
JOIN ICItem c ON c.fitemid = s.fitemid
JOIN tblItem i ON i.fitemid = c.fitemid
LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId;
