-- Delivery notices (kind 13) and sales invoices (kind 16): a header table and a line table each.
-- A notice line keeps the sales-order line it was taken from and what sales issues shipped against
-- it; an invoice keeps no link to its sources, only their numbers as text. The layout designer adds
-- user fields as further columns.

CREATE TABLE ICNoticeBill (
    finterid INTEGER NOT NULL PRIMARY KEY,
    fbillno VARCHAR(50),
    -- sequence part of the number as text with its leading zeros
    fBillNumber VARCHAR(20),
    fdate DATE,
    -- the period whose tblPeriod range holds fdate (else the current one); notices are bound to no period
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
    fsupplyid INTEGER DEFAULT 0,
    fcustomerid INTEGER DEFAULT 0,
    fdeptid INTEGER DEFAULT 0,
    fempid INTEGER DEFAULT 0,
    fstockid1 INTEGER DEFAULT 0,
    fmemory VARCHAR(255),
    -- the audit opinion, emptied when the audit is undone
    fCheckNote TEXT
);
-- numbers are unique over all notices, as the save's duplicate check
CREATE UNIQUE INDEX ux_ICNoticeBill_billno ON ICNoticeBill (fbillno);
CREATE INDEX ix_ICNoticeBill_kind ON ICNoticeBill (ftrantype, fdate);

CREATE TABLE ICNoticeBillentry (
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
    -- amount including tax
    famountTax NUMERIC(18,6) DEFAULT 0,
    fdate1 DATE,
    fmemory VARCHAR(255),
    -- the sales-order line the notice line was taken from (0 none)
    fAInterId INTEGER DEFAULT 0,
    fAEntryId INTEGER DEFAULT 0,
    -- issued against the line by sales issues (NULL reads 0)
    fOutQty NUMERIC(18,6) DEFAULT 0,
    PRIMARY KEY (finterid, fentryid)
);
CREATE INDEX ix_ICNoticeBillentry_item ON ICNoticeBillentry (fitemid);
CREATE INDEX ix_ICNoticeBillentry_source ON ICNoticeBillentry (fAInterId, fAEntryId);

CREATE TABLE ICSale (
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
    fcustomerid INTEGER DEFAULT 0,
    fdeptid INTEGER DEFAULT 0,
    fempid INTEGER DEFAULT 0,
    fmemory VARCHAR(255)
);
-- numbers are unique over all invoices, as the save's duplicate check
CREATE UNIQUE INDEX ux_ICSale_billno ON ICSale (fbillno);
CREATE INDEX ix_ICSale_kind ON ICSale (ftrantype, fdate);

CREATE TABLE ICSaleentry (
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
    -- the numbers of the sales order and the delivery notice the line was taken from, as text
    fAInterIdBillNo VARCHAR(50) DEFAULT '',
    fBInterIdBillNo VARCHAR(50) DEFAULT '',
    fmemory VARCHAR(255),
    PRIMARY KEY (finterid, fentryid)
);
CREATE INDEX ix_ICSaleentry_item ON ICSaleentry (fitemid);
