-- Money bills of both money kinds (14 payment, 15 money receipt): a header only, told apart by
-- ftrantype. A bill lowers its partner's balance by famount (a red one raises it); the layout
-- designer adds user header fields as further columns.

CREATE TABLE tblMoney (
    finterid INTEGER NOT NULL PRIMARY KEY,
    fbillno VARCHAR(50),
    -- sequence part of the number as text with its leading zeros
    fBillNumber VARCHAR(20),
    fdate DATE,
    -- the period whose tblPeriod range holds fdate, read inside the save
    fyear INTEGER,
    fperiod INTEGER,
    -- 14 payment, 15 money receipt
    ftrantype INTEGER NOT NULL,
    -- 0 blue, 1 red; the amount keeps the sign typed
    frob INTEGER NOT NULL DEFAULT 0,
    fstatus INTEGER NOT NULL DEFAULT 0,
    -- auditor: NULL until the first audit, 0 after an audit is undone
    fchecker INTEGER,
    fcancellation INTEGER NOT NULL DEFAULT 0,
    fOperator INTEGER,
    -- the partner: customers (tblOrganization) on receipts, suppliers (tblSupply) on payments
    fcustomerid INTEGER DEFAULT 0,
    fsupplyid INTEGER DEFAULT 0,
    famount NUMERIC(18,6) DEFAULT 0,
    -- receipts: 1 paid by acceptance bill, with its date
    fcd INTEGER DEFAULT 0,
    fcddate DATE,
    fMemory VARCHAR(255)
);
-- numbers are unique over receipts and payments together, as the save's duplicate check
CREATE UNIQUE INDEX ux_tblMoney_billno ON tblMoney (fbillno);
CREATE INDEX ix_tblMoney_kind ON tblMoney (ftrantype, fdate);
CREATE INDEX ix_tblMoney_customer ON tblMoney (fcustomerid);
CREATE INDEX ix_tblMoney_supplier ON tblMoney (fsupplyid);
