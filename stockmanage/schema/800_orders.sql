-- Order bills of both order kinds (11 purchase order, 12 sales order): one header table and one
-- line table. Orders move no stock and no balance; other bills keep the fulfilment totals of their
-- lines (fInQty/fInZS by purchase receipts, fNoticeQty by delivery notices, fOutQty by sales issues).
-- Layout columns that the designers declare per kind are added to these tables by their own scripts.

CREATE TABLE icorderbill (
    finterid INTEGER NOT NULL PRIMARY KEY,
    fbillno VARCHAR(50),
    -- sequence part of the number as text with its leading zeros
    fBillNumber VARCHAR(20),
    fdate DATE,
    -- the period whose tblPeriod range holds fdate (else the current one); orders are bound to no period
    fyear INTEGER,
    fperiod INTEGER,
    -- 11 purchase order, 12 sales order
    ftrantype INTEGER NOT NULL,
    -- 0 blue, 1 red (red lines are stored negative)
    frob INTEGER NOT NULL DEFAULT 0,
    fstatus INTEGER NOT NULL DEFAULT 0,
    -- auditor: NULL until the first audit, 0 after an audit is undone
    fchecker INTEGER,
    fcancellation INTEGER NOT NULL DEFAULT 0,
    fOperator INTEGER,
    -- purchase orders: the supplier; sales orders: the customer
    fsupplyid INTEGER DEFAULT 0,
    fcustomerid INTEGER DEFAULT 0,
    fdeptid INTEGER DEFAULT 0,
    fempid INTEGER DEFAULT 0,
    fstockid1 INTEGER DEFAULT 0,
    fmemory VARCHAR(255)
);
-- numbers are unique over both order kinds, as the save's duplicate check
CREATE UNIQUE INDEX ux_icorderbill_billno ON icorderbill (fbillno);
CREATE INDEX ix_icorderbill_kind ON icorderbill (ftrantype, fdate);

CREATE TABLE icorderbillentry (
    finterid INTEGER NOT NULL,
    fentryid INTEGER NOT NULL,
    forderid INTEGER,
    fitemid INTEGER NOT NULL,
    fstockplaceid INTEGER DEFAULT 0,
    fbatchno VARCHAR(100) DEFAULT '',
    fsb INTEGER DEFAULT 0,
    fsf INTEGER DEFAULT 0,
    fdj INTEGER DEFAULT 0,
    funitid INTEGER DEFAULT 0,
    -- boxes
    fqty NUMERIC(18,6) DEFAULT 0,
    -- quantity
    fqty2 NUMERIC(18,6) DEFAULT 0,
    -- pieces
    fzs NUMERIC(18,6) DEFAULT 0,
    -- square metres
    fweight NUMERIC(18,6) DEFAULT 0,
    fprice NUMERIC(18,6) DEFAULT 0,
    -- unit price including tax, and the tax rate as a fraction (0.17)
    fTaxPrice NUMERIC(18,6) DEFAULT 0,
    fTaxRate NUMERIC(18,6) DEFAULT 0,
    famount NUMERIC(18,6) DEFAULT 0,
    -- amount including tax, and the tax (amount including tax less amount) where the layout keeps it
    famountTax NUMERIC(18,6) DEFAULT 0,
    fTax NUMERIC(18,6) DEFAULT 0,
    fdate1 DATE,
    fmemory VARCHAR(255),
    -- fulfilment totals, never written by the order's own save (NULL reads 0)
    fInQty NUMERIC(18,6) DEFAULT 0,
    fInZS NUMERIC(18,6) DEFAULT 0,
    fNoticeQty NUMERIC(18,6) DEFAULT 0,
    fOutQty NUMERIC(18,6) DEFAULT 0,
    PRIMARY KEY (finterid, fentryid)
);
CREATE INDEX ix_icorderbillentry_item ON icorderbillentry (fitemid);
