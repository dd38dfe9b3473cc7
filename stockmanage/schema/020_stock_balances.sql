-- Current stock, period balances of stock, and per-period partner balances.
-- Key columns of a stock line are NOT NULL with neutral defaults so that the
-- unique indexes hold (NULLs would slip past them) and NULL never means 0.

CREATE TABLE tblTimeStock (
    fstockid INTEGER NOT NULL DEFAULT 0,
    fitemid INTEGER NOT NULL,
    fstockplaceid INTEGER NOT NULL DEFAULT 0,
    fbatchno VARCHAR(100) NOT NULL DEFAULT '',
    fsb INTEGER NOT NULL DEFAULT 0,
    fsf INTEGER NOT NULL DEFAULT 0,
    fdj INTEGER NOT NULL DEFAULT 0,
    funitid INTEGER DEFAULT 0,
    fqty NUMERIC(18,6) NOT NULL DEFAULT 0,
    fqty2 NUMERIC(18,6) NOT NULL DEFAULT 0,
    fzs NUMERIC(18,6) NOT NULL DEFAULT 0,
    fweight NUMERIC(18,6) NOT NULL DEFAULT 0,
    famount NUMERIC(18,6) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_tblTimeStock_line ON tblTimeStock
    (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj);
CREATE INDEX ix_tblTimeStock_item ON tblTimeStock (fitemid);

-- fTypeId 1 opening balance of the period, 2 closing balance.
CREATE TABLE tblStockBal (
    fyear INTEGER NOT NULL,
    fperiod INTEGER NOT NULL,
    fTypeId INTEGER NOT NULL,
    fstockid INTEGER NOT NULL DEFAULT 0,
    fitemid INTEGER NOT NULL,
    fstockplaceid INTEGER NOT NULL DEFAULT 0,
    fbatchno VARCHAR(100) NOT NULL DEFAULT '',
    fsb INTEGER NOT NULL DEFAULT 0,
    fsf INTEGER NOT NULL DEFAULT 0,
    fdj INTEGER NOT NULL DEFAULT 0,
    funitid INTEGER DEFAULT 0,
    fqty NUMERIC(18,6) NOT NULL DEFAULT 0,
    fqty2 NUMERIC(18,6) NOT NULL DEFAULT 0,
    fzs NUMERIC(18,6) NOT NULL DEFAULT 0,
    fweight NUMERIC(18,6) NOT NULL DEFAULT 0,
    famount NUMERIC(18,6) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_tblStockBal_line ON tblStockBal
    (fyear, fperiod, fTypeId, fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj);
CREATE INDEX ix_tblStockBal_item ON tblStockBal (fitemid, fyear, fperiod);

-- Opening receivables per customer and period (rewritten whole on each save).
CREATE TABLE tblcustbal (
    fyear INTEGER NOT NULL,
    fperiod INTEGER NOT NULL,
    fcustid INTEGER NOT NULL,
    famount NUMERIC(18,6) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_tblcustbal ON tblcustbal (fyear, fperiod, fcustid);

-- Opening payables per supplier and period.
CREATE TABLE tblsuppbal (
    fyear INTEGER NOT NULL,
    fperiod INTEGER NOT NULL,
    fsupplyid INTEGER NOT NULL,
    famount NUMERIC(18,6) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_tblsuppbal ON tblsuppbal (fyear, fperiod, fsupplyid);
