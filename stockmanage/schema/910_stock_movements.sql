-- The stock movements the reports read (the view vGoodsInOutDetail is created by the program from
-- each kind's stock effect). An item's lines of the bills of a date range are found by bill and
-- item at once, so a report over a period does not read the item's whole history.
CREATE INDEX ix_icstockbillentry_item_bill ON icstockbillentry (fitemid, finterid);
