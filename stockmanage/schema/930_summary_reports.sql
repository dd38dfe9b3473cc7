-- Current stock per stock line in one quantity: pieces of finished goods; for other items the
-- quantity in the item's own unit (vTimeStockQty), NULL when a factor it needs is missing or 0: the
-- reports refuse such a line by name instead of summing it.
CREATE VIEW vGNoticeStock AS
SELECT t.fitemid, t.fstockid, coalesce(t.fbatchno, '') AS fBatchno, t.funitid, t.fItemUnitId,
       CASE WHEN t.ftype = 1 THEN t.fzs ELSE t.fQtyUnit END AS fQty
FROM vTimeStockQty t;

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
