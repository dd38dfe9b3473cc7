-- Window layouts, result-list columns, query fields, saved criteria schemes and saved
-- grid column widths. Every table is keyed by the bill kind (or report / 6000 + class id);
-- writers replace a kind's rows in one transaction, readers order by the position number.

-- Header fields of a kind's bill window, fIndex 1..n.
CREATE TABLE tblBillInfo (
    fTypeId INTEGER NOT NULL,
    fIndex INTEGER NOT NULL,
    FCaption VARCHAR(100),
    fFieldName VARCHAR(60),
    FCanNull INTEGER DEFAULT 0,
    -- look-up kind: 0 none, 1 tree class, 2 list class (tblSubType); 5 record stored by name
    FFieldType INTEGER DEFAULT 0,
    fItemClassId INTEGER DEFAULT 0,
    -- twips
    fLeft INTEGER DEFAULT 0,
    fTop INTEGER DEFAULT 0,
    fWidth INTEGER DEFAULT 0,
    fTabIndex INTEGER DEFAULT 0,
    fSystemType INTEGER DEFAULT 0,
    fIsInsert INTEGER DEFAULT 0,
    fIsVisible INTEGER DEFAULT 1
);
CREATE INDEX ix_tblBillInfo_kind ON tblBillInfo (fTypeId, fIndex);

-- Line columns of a kind's line grid, fCol 1..n.
CREATE TABLE tblBillInfoEntry (
    fTypeId INTEGER NOT NULL,
    fCol INTEGER NOT NULL,
    FCaption VARCHAR(100),
    FFieldName VARCHAR(60),
    -- 1 integer, 2 decimal, 3 text, 4 currency, 6 date, 7 percent
    fType INTEGER DEFAULT 3,
    fNumberDec INTEGER DEFAULT 0,
    fIsMultiRows INTEGER DEFAULT 0,
    FFormula VARCHAR(100),
    fIsSum INTEGER DEFAULT 0,
    fIsRed INTEGER DEFAULT 0,
    FFieldType INTEGER DEFAULT 0,
    fColId INTEGER DEFAULT 0,
    fCanNull INTEGER DEFAULT 1,
    fIsLock INTEGER DEFAULT 0,
    fWidth NUMERIC(18,6) DEFAULT 0,
    fSystemType INTEGER DEFAULT 0,
    -- the column's role in the line arithmetic (item, boxes, price, amount, ...)
    fSystemTypeId INTEGER DEFAULT 0,
    -- 1: stored in the line table
    fIsInsert INTEGER DEFAULT 0,
    fIsVisible INTEGER DEFAULT 1
);
CREATE INDEX ix_tblBillInfoEntry_kind ON tblBillInfoEntry (fTypeId, fCol);

-- Descriptions of the columns of a kind's view.
CREATE TABLE tblViewDesc (
    fTypeId INTEGER NOT NULL,
    fFieldName VARCHAR(60) NOT NULL,
    FFieldDesc VARCHAR(100),
    -- 1 a stored number line column without look-up class, else 0
    fFieldType INTEGER DEFAULT 0
);
CREATE INDEX ix_tblViewDesc_kind ON tblViewDesc (fTypeId);

-- The view and name of each bill kind or report that has a result list.
CREATE TABLE tblFindInfo (
    fTypeId INTEGER NOT NULL,
    fView VARCHAR(50),
    fBillName VARCHAR(50)
);
CREATE UNIQUE INDEX ux_tblFindInfo_kind ON tblFindInfo (fTypeId);

-- Result-list columns of a kind, fEntryid 1..n; bill-level (fIsMerge) columns first.
CREATE TABLE tblFindInfoEntry (
    ftypeid INTEGER NOT NULL,
    fEntryid INTEGER NOT NULL,
    fFieldName VARCHAR(50),
    fTitleName VARCHAR(50),
    -- '1' left, '4' centre, '7' right
    fAlign VARCHAR(50) DEFAULT '1',
    fDataFormat VARCHAR(50) DEFAULT '',
    fIsShow INTEGER DEFAULT 1,
    fIsSum INTEGER DEFAULT 0,
    fIsMerge INTEGER DEFAULT 0,
    fIsDefault INTEGER DEFAULT 0,
    fWidth INTEGER DEFAULT 0
);
CREATE INDEX ix_tblFindInfoEntry_kind ON tblFindInfoEntry (ftypeid, fEntryid);

-- Query fields a kind's query window offers, fEntryId 1..n.
CREATE TABLE tblFindInfoEntry2 (
    fTypeId INTEGER,
    fEntryId INTEGER,
    fFieldName VARCHAR(50),
    fTitleName VARCHAR(50),
    -- 1 number, 2 text, 3 date
    fNumType INTEGER,
    fItemClassId INTEGER DEFAULT 0,
    -- 0 the picked record's code, 1 its name
    fNumberName INTEGER DEFAULT 0,
    fIsDefault INTEGER DEFAULT 0
);
CREATE INDEX ix_tblFindInfoEntry2_kind ON tblFindInfoEntry2 (fTypeId, fEntryId);

-- Named criteria schemes of a kind (ftype = kind as text), shared by all users.
-- finterid comes from the tblMaxNum counter 'tblproject'.
CREATE TABLE tblproject (
    finterid INTEGER NOT NULL PRIMARY KEY,
    fname VARCHAR(60),
    ftype VARCHAR(60) NOT NULL,
    fitemclassid INTEGER DEFAULT 1,
    fisDefault INTEGER DEFAULT 0
);
CREATE INDEX ix_tblproject_type ON tblproject (ftype);

-- Criteria rows of a scheme: the eight kept cells of criteria row fline.
CREATE TABLE tblprojectEntry (
    finterid INTEGER NOT NULL,
    ftype VARCHAR(60),
    fline VARCHAR(10),
    f1col VARCHAR(50),
    f2col VARCHAR(50),
    f3col VARCHAR(50),
    f4col VARCHAR(50),
    f5col VARCHAR(50),
    f6col VARCHAR(50),
    f7col VARCHAR(50),
    f8col VARCHAR(50),
    fisDefault INTEGER
);
CREATE INDEX ix_tblprojectEntry_id ON tblprojectEntry (finterid, ftype);

-- Saved grid column widths (twips) per window key; ftype 0 preset, 1 a user's widths.
CREATE TABLE t_QT_tableinfo (
    ftablename VARCHAR(100) NOT NULL,
    fsequence INTEGER NOT NULL,
    fwidth INTEGER DEFAULT 0,
    ftype INTEGER DEFAULT 0
);
CREATE INDEX ix_t_QT_tableinfo_name ON t_QT_tableinfo (ftablename, ftype, fsequence);
