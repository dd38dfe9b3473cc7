-- The lines of the product sales summaries: one row per line of a sales issue (kind 3) that is not
-- void, with the customer's and the item's codes and names (empty, never NULL, when the bill names
-- no customer), the line's one quantity (pieces of finished goods, the quantity fqty2 otherwise), its
-- stored amount (its cost once issue costing has run) and its amount including tax. A drill joins
-- the bill lines by (finterid, fentryid), so it lists exactly the lines a summary row sums.
CREATE VIEW vgproductout AS
SELECT a.finterid, b.fentryid, a.fdate, coalesce(a.fstatus, 0) AS fstatus,
       coalesce(a.fcancellation, 0) AS fcancellation,
       coalesce(cu.fNumber, '') AS fcustomeridnumber, coalesce(cu.fName, '') AS fcustomeridname,
       b.fitemid, coalesce(i.fNumber, '') AS fitemidnumber, coalesce(i.fName, '') AS fitemidname,
       coalesce(c.fModel, '') AS fmodel,
       CASE WHEN c.ftype = 1 THEN coalesce(b.fzs, 0) ELSE coalesce(b.fqty2, 0) END AS fqty,
       coalesce(b.famount, 0) AS famount, coalesce(b.famountTax, 0) AS famounttax
FROM icstockbill a
JOIN icstockbillentry b ON b.finterid = a.finterid
JOIN tblItem i ON i.fitemid = b.fitemid
LEFT JOIN ICItem c ON c.fitemid = b.fitemid
LEFT JOIN tblItem cu ON cu.fitemid = a.fcustomerid AND cu.fitemclassid = 1
WHERE a.ftrantype = 3 AND coalesce(a.fcancellation, 0) = 0;
