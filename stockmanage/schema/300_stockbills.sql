-- Stock bills of every stock kind (0 opening data, 1-9, 17): one header table and one line table.
-- Layout columns that the designers declare per kind are added to these tables by their own scripts.
-- Stock-line key columns may be NULL when a layout leaves them out; readers count NULL as 0 or ''.

CREATE TABLE icstockbill (
    finterid INTEGER NOT NULL PRIMARY KEY,
    fbillno VARCHAR(50),
    -- sequence part of the number as text with its leading zeros
    fBillNumber VARCHAR(20),
    fdate DATE,
    -- the period whose tblPeriod range holds fdate, read inside the save
    fyear INTEGER,
    fperiod INTEGER,
    ftrantype INTEGER NOT NULL,
    -- 0 blue, 1 red (red lines are stored negative)
    frob INTEGER NOT NULL DEFAULT 0,
    fstatus INTEGER NOT NULL DEFAULT 0,
    -- auditor: NULL until the first audit, 0 after an audit is undone
    fchecker INTEGER,
    fcancellation INTEGER NOT NULL DEFAULT 0,
    fOperator INTEGER,
    fAllAmount NUMERIC(18,6) DEFAULT 0,
    -- warehouse of the stock lines; a transfer raises stock here
    fstockid1 INTEGER DEFAULT 0,
    -- a transfer's issuing warehouse
    fstockid2 INTEGER DEFAULT 0,
    fsupplyid INTEGER DEFAULT 0,
    fcustomerid INTEGER DEFAULT 0,
    -- the sales issue's department and salesman
    fdeptid INTEGER DEFAULT 0,
    femperid INTEGER DEFAULT 0
);
-- numbers are unique over all stock kinds, as the save's duplicate check
CREATE UNIQUE INDEX ux_icstockbill_billno ON icstockbill (fbillno);
CREATE INDEX ix_icstockbill_date ON icstockbill (fdate, ftrantype);
CREATE INDEX ix_icstockbill_kind ON icstockbill (ftrantype, fdate);

CREATE TABLE icstockbillentry (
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
    -- amount including tax, its tax, the discount factor (1 none) and the discounted amount with tax
    famountTax NUMERIC(18,6) DEFAULT 0,
    fTax NUMERIC(18,6) DEFAULT 0,
    fdiscount NUMERIC(18,6) DEFAULT 0,
    famountTaxZK NUMERIC(18,6) DEFAULT 0,
    -- source order line and source delivery-notice line (0 none)
    fAInterId INTEGER DEFAULT 0,
    fAEntryId INTEGER DEFAULT 0,
    fBInterId INTEGER DEFAULT 0,
    fBEntryId INTEGER DEFAULT 0,
    fmemory VARCHAR(255),
    PRIMARY KEY (finterid, fentryid)
);
CREATE INDEX ix_icstockbillentry_item ON icstockbillentry (fitemid);
CREATE INDEX ix_icstockbillentry_source ON icstockbillentry (fAInterId, fAEntryId);
