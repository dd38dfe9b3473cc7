-- The lines of the product sales summaries: one row per line of a sales issue (kind 3) that is not
-- void, with the customer's and the item's codes and names (empty, never NULL, when the bill names
-- no customer), the line's one quantity, its stored amount (its cost once issue costing has run) and
-- its amount including tax. The one quantity is the pieces of finished goods; for other items the
-- quantity fqty2 in the item's own unit (a line in that unit as it is; else times the line unit's
-- factor over the item unit's factor, 1 for a line or an item without a unit), NULL when a factor it
-- needs is missing or 0, which the reports refuse by name with the line's unit funitid. A drill
-- joins the bill lines by (finterid, fentryid), so it lists exactly the lines a summary row sums.
CREATE VIEW vgproductout AS
SELECT a.finterid, b.fentryid, a.fdate, coalesce(a.fstatus, 0) AS fstatus,
       coalesce(a.fcancellation, 0) AS fcancellation,
       coalesce(cu.fNumber, '') AS fcustomeridnumber, coalesce(cu.fName, '') AS fcustomeridname,
       b.fitemid, coalesce(i.fNumber, '') AS fitemidnumber, coalesce(i.fName, '') AS fitemidname,
       coalesce(c.fModel, '') AS fmodel, coalesce(b.funitid, 0) AS funitid,
       CASE WHEN c.ftype = 1 THEN coalesce(b.fzs, 0)
            WHEN coalesce(b.funitid, 0) = coalesce(c.fUnitId, 0) THEN coalesce(b.fqty2, 0)
            ELSE round(coalesce(b.fqty2, 0) * 1.0
                       * (CASE WHEN coalesce(b.funitid, 0) = 0 THEN 1 WHEN ur.fXS > 0 THEN ur.fXS END)
                       / (CASE WHEN coalesce(c.fUnitId, 0) = 0 THEN 1 WHEN ui.fXS > 0 THEN ui.fXS END), 6) END AS fqty,
       coalesce(b.famount, 0) AS famount, coalesce(b.famountTax, 0) AS famounttax
FROM icstockbill a
JOIN icstockbillentry b ON b.finterid = a.finterid
JOIN tblItem i ON i.fitemid = b.fitemid
LEFT JOIN ICItem c ON c.fitemid = b.fitemid
LEFT JOIN tblItem cu ON cu.fitemid = a.fcustomerid AND cu.fitemclassid = 1
LEFT JOIN tblMeasureUnit ur ON ur.fitemid = b.funitid
LEFT JOIN tblMeasureUnit ui ON ui.fitemid = c.fUnitId
WHERE a.ftrantype IN ({kinds:sold}) AND coalesce(a.fcancellation, 0) = 0;
