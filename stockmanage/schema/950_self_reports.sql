-- User-defined reports and the keys their statements name. The report library runs this same
-- script on an account set that lacks the tables when it first opens it.

-- A report's right is RSelf<noid> (fitemid 6000 + noid) under group 6000.
CREATE TABLE tblSelfReport (
    noid INTEGER NOT NULL PRIMARY KEY,
    fReportName VARCHAR(200),
    fReportType INTEGER,
    fModuleName BLOB,
    -- query report: one SELECT or WITH statement; procedure report: its parameter list
    fSQL TEXT,
    -- 1 query, 2 procedure (NULL reads as 1)
    fType INTEGER,
    fProcName VARCHAR(100),
    -- procedure report: the one query statement it runs, parameters :strSql0, :strSql1, ...
    fProcContent TEXT
);

CREATE TABLE tblReportKey (
    noid INTEGER NOT NULL PRIMARY KEY,
    fKey VARCHAR(60),
    fKeyName VARCHAR(120),
    -- 0 typed, 1 accounting item class, 2 other-data class
    fTypeId INTEGER,
    fitemclassid INTEGER,
    -- 1 number, 3 text, 6 date
    fFieldType INTEGER,
    -- 0 typed; 1 the picked code, 2 the picked name
    fNumberName INTEGER
);
-- keys are matched in report statements as typed, so two keys differing in letter case only would
-- be confusing: one key text, whatever its case
CREATE UNIQUE INDEX ux_tblReportKey_key ON tblReportKey (lower(fKey));
