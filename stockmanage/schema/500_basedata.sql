-- Base data: the classes, the tree of every tree class, the class tables,
-- the list-class records, units, the fields of each class, and the
-- buffer of items picked several at a time.

-- fItemType '0' tree class (records in tblItem + class table), '1' list class (tblSubType)
CREATE TABLE tblItemClass (
    fitemclassid INTEGER NOT NULL PRIMARY KEY,
    fItemName VARCHAR(50) NOT NULL,
    fItemTable VARCHAR(50),
    fItemType VARCHAR(50) NOT NULL DEFAULT '0',
    fviewname VARCHAR(100)
);

-- Groups (fisDetail 0) and details (fisDetail 1) of every tree class.
-- fitemid comes from the tblMaxNum counter 'tblItem' and is unique over all classes.
CREATE TABLE tblItem (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fNumber VARCHAR(100) NOT NULL,
    fName VARCHAR(100) NOT NULL,
    fitemclassid INTEGER NOT NULL,
    fParentid INTEGER NOT NULL DEFAULT 0,
    fisDetail INTEGER NOT NULL DEFAULT 1,
    fDepth INTEGER NOT NULL DEFAULT 1,
    fIsLock INTEGER NOT NULL DEFAULT 0,
    fNBNumber VARCHAR(255),
    fShortNumber VARCHAR(100),
    fFullName VARCHAR(200),
    fStatus INTEGER DEFAULT 0,
    fCheckerId INTEGER DEFAULT 0,
    fLockerId INTEGER DEFAULT 0,
    fNumberKey VARCHAR(100)
);
-- at most one detail and one group per code within a class
CREATE UNIQUE INDEX ux_tblItem_number ON tblItem (fitemclassid, fisDetail, fNumber);
-- fNumberKey: the code with the case of its letters folded, as the program compares codes (written
-- with the code; rows a script writes get theirs when the account set is built or signed in to)
CREATE INDEX ix_tblItem_numberkey ON tblItem (fNumberKey);
CREATE INDEX ix_tblItem_parent ON tblItem (fitemclassid, fParentid);
CREATE INDEX ix_tblItem_name ON tblItem (fitemclassid, fName);

-- Customers (class 1). famount is the running receivable, fInitAmount the opening one.
CREATE TABLE tblOrganization (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL,
    famount NUMERIC(18,6) NOT NULL DEFAULT 0,
    fInitAmount NUMERIC(18,6) NOT NULL DEFAULT 0,
    fAddress VARCHAR(100),
    fPost VARCHAR(100),
    fLinker VARCHAR(100),
    fPhone VARCHAR(100),
    fFax VARCHAR(100),
    fHomePage VARCHAR(100),
    fEmail VARCHAR(100),
    fBank VARCHAR(100),
    fBankAccount VARCHAR(100),
    fTaxNumber VARCHAR(100),
    fXYED NUMERIC(18,6) DEFAULT 0,
    Fxyqx NUMERIC(18,6) DEFAULT 0
);

-- Suppliers (class 2). famount is the running payable, fInitAmount the opening one.
CREATE TABLE tblSupply (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL,
    famount NUMERIC(18,6) NOT NULL DEFAULT 0,
    fInitAmount NUMERIC(18,6) NOT NULL DEFAULT 0,
    fAddress VARCHAR(100),
    fPost VARCHAR(100),
    fLinker VARCHAR(100),
    fPhone VARCHAR(100),
    fFax VARCHAR(100),
    fHomePage VARCHAR(100),
    fEmail VARCHAR(100),
    fBank VARCHAR(100),
    fBankAccount VARCHAR(100),
    fTaxNumber VARCHAR(100)
);

-- Items (class 3). ftype is required: 1 finished goods (boxes, pieces, square metres),
-- 2 raw material (plain quantity). fzsper pieces per box, fzlper square metres per piece.
CREATE TABLE ICItem (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL,
    ftype INTEGER NOT NULL CHECK (ftype IN (1, 2)),
    fModel VARCHAR(100),
    fUnit VARCHAR(50),
    fUnitId INTEGER DEFAULT 0,
    fzsper NUMERIC(18,6) DEFAULT 0,
    fzlper NUMERIC(18,6) DEFAULT 0,
    fInPrice NUMERIC(18,6) DEFAULT 0,
    fOutPrice NUMERIC(18,6) DEFAULT 0,
    fMinQty NUMERIC(18,6) DEFAULT 0,
    fMaxQty NUMERIC(18,6) DEFAULT 0,
    fA VARCHAR(200),
    fB VARCHAR(200),
    fC VARCHAR(200),
    fD NUMERIC(18,6) DEFAULT 0,
    fE NUMERIC(18,6) DEFAULT 0,
    fF DATE,
    fG DATE,
    -- another base-data record (tblItem.fitemid), 0 when none
    fH INTEGER DEFAULT 0,
    fUnitId1 INTEGER DEFAULT 0,
    fUnitId2 INTEGER DEFAULT 0,
    fStockId INTEGER DEFAULT 0,
    fUnitParentId INTEGER DEFAULT 0,
    fHSItemId INTEGER DEFAULT 0,
    fAccount1 INTEGER DEFAULT 0,
    fAccount2 INTEGER DEFAULT 0,
    fAccount3 INTEGER DEFAULT 0,
    fItemType INTEGER DEFAULT 0,
    fPriceNotice NUMERIC(18,6) DEFAULT 0,
    fDays NUMERIC(18,6) DEFAULT 0,
    fTax NUMERIC(18,6) DEFAULT 0,
    fItemTax NUMERIC(18,6) DEFAULT 0
);
CREATE INDEX ix_ICItem_type ON ICItem (ftype);

-- Warehouses (class 4).
CREATE TABLE tblStock (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL
);

-- Departments (class 5).
CREATE TABLE tblDepartment (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL,
    fAccountId INTEGER DEFAULT 0
);

-- Employees (class 9).
CREATE TABLE tblEmp (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL
);

-- Storage locations (class 10).
CREATE TABLE tblStockPlace (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL,
    fStockId INTEGER DEFAULT 0
);

-- Colours (class 11), moisture grades (12), quality grades (13).
CREATE TABLE tblSB (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL
);

CREATE TABLE tblWater (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL
);

CREATE TABLE tblLevel (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fnumber VARCHAR(100) NOT NULL,
    fname VARCHAR(100) NOT NULL
);

-- Records of the list classes (fItemType '1'); ids from the counter 'tblSubType'.
CREATE TABLE tblSubType (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fNumber VARCHAR(50) NOT NULL,
    fName VARCHAR(50) NOT NULL,
    fitemclassid INTEGER NOT NULL,
    fNumberKey VARCHAR(50)
);
CREATE UNIQUE INDEX ux_tblSubType_number ON tblSubType (fitemclassid, fNumber);
CREATE INDEX ix_tblSubType_numberkey ON tblSubType (fNumberKey);
CREATE UNIQUE INDEX ux_tblSubType_name ON tblSubType (fitemclassid, fName);

-- Measuring units: fXS is how many of the base unit one unit holds, so a quantity q in unit A is
-- q * fXS(A) / fXS(B) in unit B.
CREATE TABLE tblMeasureUnit (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fNumber VARCHAR(50) NOT NULL,
    fName VARCHAR(50) NOT NULL,
    fXS NUMERIC(18,6) NOT NULL DEFAULT 1,
    fisDefault INTEGER DEFAULT 0
);

-- The fields of each class. The first two visible fields (leaving out fShortNumber)
-- are the code and the name. fFieldType: '0' date, '12' decimal, '13' integer, '200' text.
-- fItemType: '0' link to a tree-class record, '1' to a tblSubType row, '' plain.
CREATE TABLE tblTableInfo (
    finterid INTEGER NOT NULL,
    fItemClassId INTEGER NOT NULL,
    fName VARCHAR(50) NOT NULL,
    fFieldName VARCHAR(50) NOT NULL,
    fFieldType VARCHAR(50) NOT NULL DEFAULT '200',
    fItemType VARCHAR(50) DEFAULT '',
    fValueItemId VARCHAR(50) DEFAULT '',
    fisNull VARCHAR(50) DEFAULT '0',
    fisvisible INTEGER NOT NULL DEFAULT 1,
    FNumberDec VARCHAR(50),
    FMaxNumber VARCHAR(50),
    FMinNumber VARCHAR(50),
    FDefaultValue VARCHAR(50)
);
CREATE UNIQUE INDEX ux_tblTableInfo_field ON tblTableInfo (fItemClassId, fFieldName);

-- Items picked several at a time for a bill line. Keyed by the picking session so two
-- sessions of one user never read each other's rows; fuserid is the login user.
CREATE TABLE tblItemInput (
    fsessionid VARCHAR(64) NOT NULL,
    fuserid INTEGER NOT NULL,
    fEntryId INTEGER NOT NULL,
    fitemid INTEGER NOT NULL,
    fqty NUMERIC(18,6) NOT NULL DEFAULT 0,
    fZS NUMERIC(18,6) NOT NULL DEFAULT 0,
    fWeight NUMERIC(18,6) NOT NULL DEFAULT 0,
    fstockid INTEGER NOT NULL DEFAULT 0,
    funitid INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_tblItemInput ON tblItemInput (fsessionid, fEntryId);
CREATE INDEX ix_tblItemInput_user ON tblItemInput (fuserid);

-- Item look-up view of the bill windows: one row per item detail.
CREATE VIEW vICItem AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fParentid, t.fIsLock AS fislock,
       c.fModel, c.fUnit, c.fUnitId, c.ftype, c.fMinQty, c.fMaxQty
FROM tblItem t
LEFT JOIN ICItem c ON c.fitemid = t.fitemid
WHERE t.fitemclassid = 3 AND t.fisDetail = 1;

-- Class views: one row per detail, a column per field of tblTableInfo,
-- a Name column per linked field.
CREATE VIEW vCustomer AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock,
       c.fAddress, c.fPost, c.fLinker, c.fPhone, c.fFax, c.fHomePage, c.fEmail, c.fBank,
       c.fBankAccount, c.fTaxNumber, c.famount, c.fInitAmount
FROM tblItem t
LEFT JOIN tblOrganization c ON c.fitemid = t.fitemid
WHERE t.fitemclassid = 1 AND t.fisDetail = 1;

CREATE VIEW vSupplier AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock,
       c.fAddress, c.fPost, c.fLinker, c.fPhone, c.fFax, c.fHomePage, c.fEmail, c.fBank,
       c.fBankAccount, c.fTaxNumber, c.famount, c.fInitAmount
FROM tblItem t
LEFT JOIN tblSupply c ON c.fitemid = t.fitemid
WHERE t.fitemclassid = 2 AND t.fisDetail = 1;

CREATE VIEW vItem AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock,
       c.ftype, c.fModel, c.fUnit, c.fUnitId, c.fzsper, c.fzlper, c.fInPrice, c.fOutPrice,
       c.fMinQty, c.fMaxQty, c.fA, c.fB, c.fC, c.fD, c.fE, c.fF, c.fG, c.fH, h.fName AS fHName,
       u.fNumber AS fUnitIdNumber, u.fName AS fUnitIdName
FROM tblItem t
LEFT JOIN ICItem c ON c.fitemid = t.fitemid
LEFT JOIN tblItem h ON h.fitemid = c.fH
LEFT JOIN tblMeasureUnit u ON u.fitemid = c.fUnitId
WHERE t.fitemclassid = 3 AND t.fisDetail = 1;

CREATE VIEW vStock AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock
FROM tblItem t
WHERE t.fitemclassid = 4 AND t.fisDetail = 1;

CREATE VIEW vDepartment AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock
FROM tblItem t
WHERE t.fitemclassid = 5 AND t.fisDetail = 1;

CREATE VIEW vEmp AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock
FROM tblItem t
WHERE t.fitemclassid = 9 AND t.fisDetail = 1;

CREATE VIEW vStockPlace AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock,
       c.fStockId, s.fName AS fStockIdName
FROM tblItem t
LEFT JOIN tblStockPlace c ON c.fitemid = t.fitemid
LEFT JOIN tblItem s ON s.fitemid = c.fStockId
WHERE t.fitemclassid = 10 AND t.fisDetail = 1;

CREATE VIEW vSB AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock
FROM tblItem t
WHERE t.fitemclassid = 11 AND t.fisDetail = 1;

CREATE VIEW vWater AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock
FROM tblItem t
WHERE t.fitemclassid = 12 AND t.fisDetail = 1;

CREATE VIEW vLevel AS
SELECT t.fitemid, t.fNumber, t.fName, t.fShortNumber, t.fFullName, t.fIsLock AS fislock
FROM tblItem t
WHERE t.fitemclassid = 13 AND t.fisDetail = 1;
