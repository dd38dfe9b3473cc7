-- Extrusion dies of the aluminium-profile edition: the base-data class 15 (tblItem + icitem2, class
-- view vMJ), their mountings on the presses (tblMJUse), their records (tblMJRecord: trials,
-- nitriding, repairs as bill lines) and the drawings of the products (ICItemPhoto).

-- One row per die. fdeptid holds the die (class 5), fdate taken, fbackdate returned (NULL: not
-- yet), fLYStatus 1 while it is out; fProductId the product it makes (class 3), fSupplyId its maker
-- (class 2), fStockPlaceId where it is kept (class 10), fMemory why it was scrapped.
-- fStatus: -1 返修, 0 开模申请, 1 试模, 2 入库, 3 归还入库, 4 出库, 5 报废, 6 收货, 7 开模 (-2 has no name).
CREATE TABLE icitem2 (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL,
    fModel VARCHAR(100),
    fDeptId INTEGER DEFAULT 0,
    fDate DATE,
    fBackDate DATE,
    fLYStatus INTEGER DEFAULT 0,
    fProductId INTEGER DEFAULT 0,
    fStatus INTEGER DEFAULT 0,
    fSupplyId INTEGER DEFAULT 0,
    fStockPlaceId INTEGER DEFAULT 0,
    fMemory VARCHAR(255)
);
CREATE INDEX ix_icitem2_product ON icitem2 (fProductId);

-- One row per mounting of a die: the team that used it (a department), the day, and the length
-- (m) and weight (kg) extruded.
CREATE TABLE tblMJUse (
    fitemid INTEGER NOT NULL,
    fdeptid INTEGER NOT NULL DEFAULT 0,
    fdate DATE NOT NULL,
    flength NUMERIC(18,6) NOT NULL DEFAULT 0,
    fweight NUMERIC(18,6) NOT NULL DEFAULT 0
);
CREATE INDEX ix_tblMJUse_item ON tblMJUse (fitemid, fdate);
CREATE INDEX ix_tblMJUse_date ON tblMJUse (fdate);

-- Die records as bill lines: ftype 3 trial, 4 nitriding, 5 repair; fitemid the die.
CREATE TABLE tblMJRecord (
    finterid INTEGER NOT NULL,
    fentryid INTEGER NOT NULL,
    ftype INTEGER NOT NULL CHECK (ftype IN (3, 4, 5)),
    fbillno VARCHAR(50) NOT NULL DEFAULT '',
    fdate DATE,
    fstatus INTEGER DEFAULT 0,
    forderid INTEGER NOT NULL DEFAULT 0,
    fitemid INTEGER NOT NULL,
    fdeptid INTEGER DEFAULT 0,
    fmemory VARCHAR(255),
    PRIMARY KEY (finterid, fentryid)
);
CREATE INDEX ix_tblMJRecord_item ON tblMJRecord (fitemid, ftype);

-- Pictures by item (the drawings of the products): the picture file's bytes.
CREATE TABLE ICItemPhoto (
    fItemId INTEGER NOT NULL,
    fPhoto BLOB
);
CREATE INDEX ix_ICItemPhoto_item ON ICItemPhoto (fItemId);

-- The class view: one row per die, a column per field, a Name column per linked field; the
-- product's code and the status's name besides.
CREATE VIEW vMJ AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock,
       c.fModel, c.fDeptId, dp.fName AS fDeptIdName, c.fDate, c.fBackDate, c.fLYStatus,
       c.fProductId, p.fNumber AS fProductIdNumber, p.fName AS fProductIdName,
       c.fStatus,
       CASE c.fStatus WHEN -1 THEN '返修' WHEN 0 THEN '开模申请' WHEN 1 THEN '试模' WHEN 2 THEN '入库'
            WHEN 3 THEN '归还入库' WHEN 4 THEN '出库' WHEN 5 THEN '报废' WHEN 6 THEN '收货'
            WHEN 7 THEN '开模' ELSE '' END AS fStatusName,
       c.fSupplyId, sp.fName AS fSupplyIdName, c.fStockPlaceId, pl.fName AS fStockPlaceIdName,
       c.fMemory
FROM tblItem t
LEFT JOIN icitem2 c ON c.fitemid = t.fitemid
LEFT JOIN tblItem dp ON dp.fitemid = c.fDeptId
LEFT JOIN tblItem p ON p.fitemid = c.fProductId
LEFT JOIN tblItem sp ON sp.fitemid = c.fSupplyId
LEFT JOIN tblItem pl ON pl.fitemid = c.fStockPlaceId
WHERE t.fitemclassid = 15 AND t.fisDetail = 1;

-- The records of one type, each line with its die, its department's name and its bill.
CREATE VIEW vMJ3 AS
SELECT r.fitemid, r.finterid, r.fentryid, r.fbillno, r.forderid, r.fstatus, r.fdate, r.fdeptid,
       d.fName AS fdeptidname, r.fmemory
FROM tblMJRecord r
LEFT JOIN tblItem d ON d.fitemid = r.fdeptid
WHERE r.ftype = 3;

CREATE VIEW vMJ4 AS
SELECT r.fitemid, r.finterid, r.fentryid, r.fbillno, r.forderid, r.fstatus, r.fdate, r.fdeptid,
       d.fName AS fdeptidname, r.fmemory
FROM tblMJRecord r
LEFT JOIN tblItem d ON d.fitemid = r.fdeptid
WHERE r.ftype = 4;

CREATE VIEW vMJ5 AS
SELECT r.fitemid, r.finterid, r.fentryid, r.fbillno, r.forderid, r.fstatus, r.fdate, r.fdeptid,
       d.fName AS fdeptidname, r.fmemory
FROM tblMJRecord r
LEFT JOIN tblItem d ON d.fitemid = r.fdeptid
WHERE r.ftype = 5;
